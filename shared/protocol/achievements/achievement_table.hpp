#pragma once

#include <span>
#include <string>
#include <vector>

#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/protocol/achievements/achievement_enum.hpp"

namespace quorvel {

/// From the biggest reward to the smallest.
enum class AchievementReward { Trophy, VeryHigh, High, Normal, Low };

/// What is shown of an achievement.
struct Achievement {
    AchievementEnum Enum{};
    std::string Name;
    std::string Description;  ///< Empty when the name says it all.
    AchievementReward RewardCategory{};
    /// The client reports those of the Idle mode; the server awards the rest.
    bool IsClientSide = false;

    /// Trophies are never offered as goals and do not count towards completion.
    bool IsTrophy() const { return RewardCategory == AchievementReward::Trophy; }
};

namespace AchievementList {

std::span<const Achievement> All();
/// Null for a number that only a newer server knows.
const Achievement* TryFromEnum(AchievementEnum achievement);

/// The achievements for defeating a player of some level, each with that level, rising.
KeyValueList<AchievementEnum, int> LevelEnums();

/// The two achievements of an Idle level. The first four levels have none.
struct KelvLevelAchievements {
    KelvLevelIDType LevelID;
    AchievementEnum DefeatAchievement{};
    AchievementEnum AllTechsAchievement{};

    static std::vector<KelvLevelAchievements> All();
};

}  // namespace AchievementList
}  // namespace quorvel
