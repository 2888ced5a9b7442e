/*
 * Decides which achievements count for a player and which unearned ones to offer next. The
 * percentage puts the earned rows and the full table through one filter, so rows that don't apply
 * affect neither side. The offer comes from a shortlist that ranks its pool once and then moves
 * rows out of it step by step, so a row can't be chosen twice, and the order of the steps settles
 * who gets scarce places.
 */
#include "shared/protocol/achievements/achievement_list.hpp"

#include <algorithm>
#include <limits>
#include <ranges>

#include "shared/foundation/collections/sequences.hpp"

namespace quorvel::AchievementList {
namespace {

using namespace SharedUtility;
using enum AchievementEnum;

bool IsIdle(const Achievement& achievement) {
    return ToString(achievement.Enum).starts_with("Kelv");
}

/// The smallest rewards come first. The long series come last, or they would crowd everything else out.
int RankingKey(const Achievement& achievement) {
    constexpr int kLast = std::numeric_limits<int>::max();
    constexpr int kCategoryStep = 1000;

    const std::string name = ToString(achievement.Enum);
    if (name.starts_with("KelvLevel") || name.starts_with("DefeatLevel")) {
        return kLast;
    }
    if (achievement.Enum == KelvAllLevelsWonTwice || achievement.Enum == KelvAllLevelsWonThrice) {
        return kLast - kCategoryStep;
    }
    // One category step outweighs any gap below 1000 between enum values: value 40 in category 2
    // gives 40 - 2000 = -1960, ahead of value 10 in category 1 with -990.
    return static_cast<int>(achievement.Enum) - kCategoryStep * static_cast<int>(achievement.RewardCategory);
}

/// Deals achievements out of a ranked pool.
class Shortlist {
public:
    explicit Shortlist(std::vector<Achievement> pool) : _pool(std::move(pool)) { SortBy(_pool, RankingKey); }

    int PlacesLeft() const { return NumUnearnedToShow - Count(_chosen); }

    /// The first step of a series that is still open.
    void TakeNextOf(auto&& series) {
        for (const AchievementEnum step : series) {
            if (TakeFirst([&](const Achievement& row) { return row.Enum == step; })) {
                return;
            }
        }
    }

    void TakeBest(int count, auto match) {
        while (count > 0 && TakeFirst(match)) {
            --count;
        }
    }

    std::vector<Achievement> Chosen() const { return OrderBy(_chosen, &Achievement::Enum); }

private:
    bool TakeFirst(auto match) {
        const auto row = std::ranges::find_if(_pool, match);
        if (row == _pool.end()) {
            return false;
        }
        // The row is moved out first because the erase invalidates the iterator. Erasing keeps the
        // rest in rank order.
        _chosen.push_back(std::move(*row));
        _pool.erase(row);
        return true;
    }

    std::vector<Achievement> _pool;
    std::vector<Achievement> _chosen;
};

}  // namespace

bool AchievementApplies(AchievementEnum achievement, bool invitedByHasValue) {
    switch (achievement) {
        case WinEuropeChallenge:
        case WinCrazyChallenge:
        case WinInsaneChallenge:
        case WinRealTimeLadderGame:
        case WonAutoGameFFA:
        case WonAutoGame2v2:
        case ReverseLevel1: return false;
        case MasterApprentice: return invitedByHasValue;
        default: return true;
    }
}

bool ShowAvailableAchievement(const Achievement& achievement, bool invitedByHasValue) {
    return !achievement.IsTrophy() && AchievementApplies(achievement.Enum, invitedByHasValue);
}

double AchievementsPercentage(std::span<const Achievement> earned, bool invitedByHasValue) {
    const auto counts = [&](const Achievement& row) { return ShowAvailableAchievement(row, invitedByHasValue); };
    // The cast comes first so that the division isn't done on whole numbers.
    return static_cast<double>(CountWhere(earned, counts)) / CountWhere(All(), counts);
}

std::vector<Achievement> UnearnedAchievementsToShow(std::vector<Achievement> unearned, bool showQuorc) {
    // Fewer than 15 rows come back in the order they came in. Exactly 15 still pass through the
    // shortlist, which takes them all and sorts them by enum.
    if (Count(unearned) < NumUnearnedToShow) {
        return unearned;
    }

    Shortlist list(std::move(unearned));
    const auto idleLevels = KelvLevelAchievements::All();
    list.TakeNextOf(Select(idleLevels, &KelvLevelAchievements::AllTechsAchievement));
    if (showQuorc) {
        const auto playerLevels = LevelEnums();
        list.TakeNextOf(Select(idleLevels, &KelvLevelAchievements::DefeatAchievement));
        list.TakeNextOf(std::views::keys(playerLevels));
    }

    // With three series steps taken, 12 places are left and 6 are held for the main game. If just
    // 2 Idle rows remain, the last call fills the 4 places they leave open.
    const int mainGamePlaces = showQuorc ? list.PlacesLeft() / 2 : 0;
    list.TakeBest(list.PlacesLeft() - mainGamePlaces, IsIdle);
    list.TakeBest(mainGamePlaces, [](const Achievement& row) { return !IsIdle(row); });
    list.TakeBest(list.PlacesLeft(), [](const Achievement&) { return true; });
    return list.Chosen();
}

}  // namespace quorvel::AchievementList
