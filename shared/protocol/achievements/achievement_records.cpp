#include "shared/protocol/achievements/achievement_records.hpp"

#include "shared/foundation/binary/binary_io.hpp"

namespace quorvel {}  // namespace quorvel
