#include "shared/protocol/players/player_summaries.hpp"

#include <fmt/format.h>

#include "shared/foundation/binary/binary_io.hpp"

namespace quorvel {

std::string PlayerInfo::ToString() const {
    return fmt::format("PlayerID={}, Name={}", PlayerID, Name);
}

}  // namespace quorvel
