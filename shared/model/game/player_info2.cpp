#include "shared/model/game/player_info2.hpp"

#include "shared/foundation/binary/binary_io.hpp"

namespace quorvel {}  // namespace quorvel
