#include "shared/protocol/maps/map_info.hpp"

#include <fmt/format.h>

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/protocol/players/player.hpp"

namespace quorvel {

bool MapInfo::IsNew() const {
    constexpr int kLastRealYear = 3999;
    return DateMadePublic.Year() <= kLastRealYear && DateMadePublic >= TimeZk::Now() - TimeSpan::FromDays(30);
}

std::string MapInfo::ToString() const {
    return fmt::format("{} {}", MapID, Name);
}

bool HasMapPermission(int mapUnlockLevel, const Player* playerOpt) {
    return mapUnlockLevel < 2 || (playerOpt && playerOpt->LevelForMapUnlocks >= mapUnlockLevel);
}

}  // namespace quorvel
