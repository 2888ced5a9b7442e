#pragma once

#include <initializer_list>
#include <vector>

#include "shared/protocol/achievements/achievement_enum.hpp"

/// Tells the server of achievements that only the device sees being earned. Those that could not be delivered are
/// kept with the player's data until they can.
namespace quorvel::ClientSideAchievementVM {

/// Skips those that the player has, and does nothing when nobody is signed in.
void Award(const std::vector<AchievementEnum>& achievements);
void Award(AchievementEnum achievement);

/// One achievement of a ladder: earned once the figure reaches `AtLeast`.
struct Rung {
    int AtLeast;
    AchievementEnum Achievement;
};

/// Awards, in the ladder's order, every rung that the figure has reached.
void AwardReached(int figure, std::initializer_list<Rung> ladder);

/// Once a minute.
void CheckRetryLaters();

}  // namespace quorvel::ClientSideAchievementVM
