/*
 * Checks the table of achievements against its enumeration, then the figures and lists derived
 * from it: rewards by level, the share completed and the goals to show next. The last two tests
 * filter the table with Available and pass the result through ToShow, which reduces rows to
 * enumeration values so that they can be compared by name.
 */
#include "shared/protocol/achievements/achievement_list.hpp"

#include <gmock/gmock.h>

#include "shared/foundation/collections/sequences.hpp"

namespace quorvel {
namespace {

using namespace AchievementList;
using namespace SharedUtility;
using enum AchievementEnum;
using testing::ElementsAre;

// The list is taken by value and moved on, so a caller that passes a variable keeps its own rows
// and can go on trimming them.
std::vector<AchievementEnum> ToShow(std::vector<Achievement> unearned, bool showQuorc) {
    return Select(UnearnedAchievementsToShow(std::move(unearned), showQuorc), &Achievement::Enum);
}

std::vector<Achievement> Available(bool invited) {
    return Where(All(), [&](const Achievement& row) { return ShowAvailableAchievement(row, invited); });
}

TEST(AchievementList, HasOneRowForEachAchievement) {
    ASSERT_EQ(All().size(), 345U);
    // The numbers run past the 345 rows on purpose: at least 27 of the 372 have no row, and those
    // gaps are tested too.
    for (int number = 0; number < 372; ++number) {
        const std::string name = ToString(AchievementEnum(number));
        const Achievement* row = TryFromEnum(AchievementEnum(number));
        // ToString gives bare digits for a number without a name, so a row must exist exactly when
        // the text is something other than the number.
        ASSERT_EQ(row != nullptr, name != std::to_string(number)) << name;
        if (row) {
            EXPECT_EQ(row->IsClientSide, name.starts_with("Kelv") || name.ends_with("Artifact")) << name;
            EXPECT_EQ(row->IsTrophy(), row->Name.starts_with("Trophy: ")) << name;
        }
    }
    EXPECT_EQ(All().front().Enum, WonCoinLeaderboard);
    EXPECT_EQ(All()[117].Name, "Defeat a level 5 player");
    EXPECT_EQ(All().back().Enum, KelvAllOreRewards);
}

TEST(AchievementList, SeriesFollowTheLevels) {
    using enum AchievementReward;
    const auto reward = [](AchievementEnum achievement) { return TryFromEnum(achievement)->RewardCategory; };
    // The reward changes at levels 20 and 40: 19 is still Low, 20 to 39 are Normal and 40 is High.
    EXPECT_THAT(Select(std::array{DefeatLevel19, DefeatLevel20, DefeatLevel39, DefeatLevel40}, reward),
                ElementsAre(Low, Normal, Normal, High));
    EXPECT_EQ(LevelEnums().back(), std::pair(AchievementEnum(169), 68));
    EXPECT_EQ(TryFromEnum(AchievementEnum(328))->Name, "Defeat the Idle level Hardened Europe Huge");
    EXPECT_EQ(TryFromEnum(AchievementEnum(364))->Name, "Acquire all techs in the Idle level Hex Earth");
    EXPECT_EQ(KelvLevelAchievements::All()[1].LevelID, KelvLevelIDType(10005));
}

TEST(AchievementList, CompletionCountsOnlyWhatCanBeEarned) {
    // All 345 rows give exactly 1 although the total used below is 326, so rows that do not count
    // are left out of both sides of the division.
    EXPECT_EQ(AchievementsPercentage(All(), true), 1);
    const std::array earned{*TryFromEnum(MasterApprentice), *TryFromEnum(Win1Game), *TryFromEnum(BeautifulMap),
                            *TryFromEnum(ReverseLevel1)};
    // Of these four, two count with the flag set and one without it, and the total drops by one as
    // well, from 326 to 325.
    EXPECT_EQ(AchievementsPercentage(earned, true), 2.0 / 326);
    EXPECT_EQ(AchievementsPercentage(earned, false), 1.0 / 325);
}

TEST(AchievementList, TheMainGameSharesItsGoalsWithIdle) {
    // Fifteen goals are shown, seven of the main game followed by eight whose names start with
    // Kelv.
    EXPECT_THAT(ToShow(Available(false), true),
                ElementsAre(PlayedFromTwoPlatforms, PlayedFromThreePlatforms, SanctioningPlayerHigherThanYou,
                            DiplomacyOpponents, StackOf100, Armies100, DefeatLevel5, KelvLevel5Victory,
                            KelvLevel5AllTech, KelvConquerTerritory1M, KelvConquerTerritory10M,
                            KelvConquerTerritory100M, KelvCraftItemWorth1M, KelvCraftItemWorth10M, KelvBattleFinish));
}

TEST(AchievementList, IdleKeepsItsGoalsToItselfWhileItHasEnough) {
    const auto isIdle = [](AchievementEnum achievement) { return ToString(achievement).starts_with("Kelv"); };
    auto unearned = Available(false);
    EXPECT_EQ(CountWhere(ToShow(unearned, false), isIdle), 15);

    // Only one Idle goal is left, so the other fourteen places are filled from the main game.
    std::erase_if(unearned, [&](const Achievement& row) { return isIdle(row.Enum) && row.Enum != KelvLevel9Victory; });
    const auto shown = ToShow(unearned, false);
    EXPECT_EQ(shown.size(), 15U);
    EXPECT_THAT(Where(shown, isIdle), ElementsAre(KelvLevel9Victory));

    // Fourteen rows are one short of the fifteen places, so the list comes back whole and in its
    // own order.
    unearned.resize(14);
    EXPECT_EQ(ToShow(unearned, true), Select(unearned, &Achievement::Enum));
}

}  // namespace
}  // namespace quorvel
