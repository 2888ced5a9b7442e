/*
 * Checks the order of the levels, which of them are open, their gold-star turns and the tally
 * text, with player results built in memory.
 */
#include "shared/singleplayer/levels/level_progression.hpp"

#include <gtest/gtest.h>

#include "shared/protocol/levels/level_results.hpp"

namespace quorvel {
namespace {

using namespace LevelProgression;
using ID = TemplateIDType;

TEST(LevelProgression, LeadsThroughTheCampaignToTheCommunityLevels) {
    EXPECT_EQ(Levels().size(), 157);
    // Ids do not follow the path: 64 leads to 85, and 85 back to 65. Level 83 crosses from the
    // campaign to the community levels.
    for (const auto& [level, next] : {std::pair{21, 50}, {64, 85}, {85, 65}, {83, 1230996}, {1234692, 1234693}}) {
        EXPECT_EQ(NextLevel(ID(level)), ID(next));
    }
    EXPECT_EQ(NextLevel(ID(1234693)), std::nullopt);
    EXPECT_EQ(NextLevel(ID(84)), std::nullopt);
}

TEST(LevelProgression, ALevelOpensOnceItOrTheOneBeforeIsDone) {
    SPEData data;
    // A loss does not count as done, so 51 stays shut, while the skip at 53 opens 54 and the win
    // at 83 opens 1230996.
    data.GetOrCreateLevelResults(ID(50)).Record(RecordSPEType::Loss, 3);
    data.GetOrCreateLevelResults(ID(53)).Skipped = true;
    data.GetOrCreateLevelResults(ID(83)).Record(RecordSPEType::Win, 30);
    for (const int level : {21, 50, 53, 54, 83, 1230996, 84, 1}) {
        EXPECT_TRUE(IsUnlocked(ID(level), data)) << level;
    }
    for (const int level : {51, 52, 55, 1234642}) {
        EXPECT_FALSE(IsUnlocked(ID(level), data)) << level;
    }
}

TEST(LevelProgression, GoldStarsComeFromEitherTable) {
    // Having no gold star is reported as 0 turns, also for an id such as 90000, and not as an
    // error.
    for (const auto& [level, turns] : {std::pair{50, 7}, {1230996, 22}, {21, 0}, {0, 0}, {90000, 0}}) {
        EXPECT_EQ(GoldStar(ID(level)), turns) << level;
    }
}

TEST(LevelProgression, TheTallyCountsOnlyLevelsOfThePath) {
    SPEData data;
    EXPECT_EQ(TallyText(data), "0 levels won, 0 gold stars");
    data.GetOrCreateLevelResults(ID(50)).Record(RecordSPEType::Win, 7);
    // Level 12 is off the path, so this win leaves the tally at one.
    data.GetOrCreateLevelResults(ID(12)).Record(RecordSPEType::Win, 1);
    EXPECT_EQ(TallyText(data), "1 level won, 1 gold star");
    data.GetOrCreateLevelResults(ID(51)).Record(RecordSPEType::Win, 12);
    // Won and skipped counts as won only, so the one skip in the text is 52.
    data.GetOrCreateLevelResults(ID(51)).Skipped = true;
    data.GetOrCreateLevelResults(ID(52)).Skipped = true;
    EXPECT_EQ(TallyText(data), "2 levels won, 1 gold star, 1 level skipped");
}

}  // namespace
}  // namespace quorvel
