#pragma once

#include <vector>

#include "shared/protocol/achievements/achievement_enum.hpp"

/// Tells the server of achievements that only the device sees being earned. Those that could not be delivered are
/// kept with the player's data until they can.
namespace quorvel::ClientSideAchievementVM {

/// Skips those that the player has, and does nothing when nobody is signed in.
void Award(const std::vector<AchievementEnum>& achievements);
void Award(AchievementEnum achievement);

/// Once a minute.
void CheckRetryLaters();

}  // namespace quorvel::ClientSideAchievementVM
