#include "shared/protocol/games/game_details.hpp"

#include "shared/foundation/binary/binary_io.hpp"

namespace quorvel {}  // namespace quorvel
