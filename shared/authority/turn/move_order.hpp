#pragma once

#include <vector>

#include "shared/foundation/core/ids.hpp"

namespace quorvel {

struct ServerGameRecord;

/// Who goes first in the coming turn, or in the picks. A cycling game's base order is fixed by the first call.
std::vector<PlayerIDType> DetermineMoveOrder(ServerGameRecord& game);

}  // namespace quorvel
