#include "shared/protocol/idle/kelv_clan_request.hpp"

#include "shared/foundation/binary/binary_io.hpp"

namespace quorvel {}  // namespace quorvel
