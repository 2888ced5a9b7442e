#include "shared/protocol/levels/level_replies.hpp"

#include "shared/foundation/binary/binary_io.hpp"

namespace quorvel {}  // namespace quorvel
