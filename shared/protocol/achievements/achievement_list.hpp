#pragma once

#include <span>
#include <vector>

#include "shared/protocol/achievements/achievement_table.hpp"

// `invitedByHasValue` tells that somebody invited the player to the game.

namespace quorvel::AchievementList {

inline constexpr int NumUnearnedToShow = 15;

/// False for what the player has no way of earning.
bool AchievementApplies(AchievementEnum achievement, bool invitedByHasValue);
bool ShowAvailableAchievement(const Achievement& achievement, bool invitedByHasValue);
/// How much of what can be earned has been, from 0 to 1.
double AchievementsPercentage(std::span<const Achievement> earned, bool invitedByHasValue);

/// Picks the goals to offer next, easiest first. The main game (`showQuorc`) shares the places between its own
/// achievements and the Idle mode's; the Idle mode keeps them for itself as far as it can fill them.
std::vector<Achievement> UnearnedAchievementsToShow(std::vector<Achievement> unearned, bool showQuorc);

}  // namespace quorvel::AchievementList
