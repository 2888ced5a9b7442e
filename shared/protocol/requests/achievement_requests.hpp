#pragma once

#include <optional>
#include <vector>

#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/messages/achievement_message_types.hpp"
#include "shared/protocol/achievements/achievement_enum.hpp"
#include "shared/protocol/achievements/achievement_records.hpp"
#include "shared/protocol/messaging/auth.hpp"
#include "shared/protocol/messaging/request.hpp"

namespace quorvel::Message {

inline constexpr Request<std::optional<GetAchievementsReturn>(PlayerIDType)> GetAchievementsAsync{
    MessageTypes::GetAchievements};

/// Reports the Idle mode's achievements, which only the client sees being earned.
inline constexpr Request<std::optional<ClientSideAchievementReturn>(Auth, std::vector<AchievementEnum> achievements)>
    ClientSideAchievementAsync{MessageTypes::ClientSideAchievement};

}  // namespace quorvel::Message
