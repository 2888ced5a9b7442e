/*
 * Checks how one row of the level statistics dialog turns a level and the player's record of it
 * into labels. Each test fills the record first and then builds the row through ShowRow, because
 * the row is created from the player as it stands at that moment. Lines without data are expected
 * to be hidden, which is tested apart from their text.
 */
#include <gmock/gmock.h>

#include "client/idle/dialogs/level_stats/kelv_level_stats_dialog.hpp"
#include "client/ui/screen_kit.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/idle/levels/kelv_level_info.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/powers/kelv_power.hpp"
#include "tests/client/idle/tabs/tabs_fixture.hpp"

namespace quorvel::test {
namespace {

using namespace engine;

// Adds to the tab fixture a player of its own, so that a test can write level records without
// touching the player of the running session.
struct LevelStatsRows : IdleTabs {
    // Builds the row inside a pushed panel screen. The handle carries the row out of the builder,
    // so Push has to have run the builder before the handle is read.
    KelvLevelStatsDialogRow& ShowRow(const KelvLevelInfo& level) {
        Handle<KelvLevelStatsDialogRow> made;
        Client.Push<PanelScreen>([&] {
            KelvLevelStatsDialogRow& row = CreateView<KelvLevelStatsDialogRow>(nullptr, level, Player);
            made = row;
            return Node(row);
        });
        return *made;
    }

    static bool Shown(const LabelRef& label) { return label->Owner().IsActiveSelf(); }

    // Has to be declared before Player: members are initialised in this order, and Player refers
    // to the object owned here.
    std::unique_ptr<KelvPlayer> Owned = KelvPlayer::Create(std::nullopt);
    KelvPlayer& Player = *Owned;
    // Takes the second level listed; at() throws if there are fewer than two.
    const KelvLevelInfo Level = KelvLevelInfo::List(false).at(1);
};

TEST_F(LevelStatsRows, ALevelNeverPlayedShowsOnlyItsNameAndBaseReward) {
    const KelvLevelStatsDialogRow& row = ShowRow(Level);
    EXPECT_EQ(row.NameLabel->Text(), RichTextUtility::Literal(Level.Name));
    EXPECT_EQ(row.APLabel->Text(), "Base AP reward: " + ZkUtility::FormatFloat(Level.BaseAPValue, 2));
    for (const LabelRef* hidden : {&row.DateFirstPlayedLabel, &row.TimesPlayedLabel, &row.TimesWonLabel,
                                   &row.APEarnedLabel, &row.PowersEarnedLabel, &row.FastestWinLabel}) {
        EXPECT_FALSE(Shown(*hidden)) << (*hidden)->Text();
    }
}

TEST_F(LevelStatsRows, APlayedLevelShowsItsRecordWithPowersInTheOrderTheyWereFirstEarned) {
    // Indexing creates the record, which is what sets this level apart from one never played.
    KelvPlayerLevel& record = Player.Levels[Level.ID];
    record.TimesStarted = 3;
    record.TimesWon = 2;
    record.TotalAPEarned = 10;
    record.TotalAPAdded = 2.5;
    record.APCannibalized = 1.25;
    // The fog power goes in first and has to be named first, whatever the counts are.
    record.PowersEarned.insert_or_assign(KelvPowerType::RemoveFog25, 1);
    record.PowersEarned.insert_or_assign(KelvPowerType::AdvanceTimeHour, 2);
    // 3725 seconds are 1 hour, 2 minutes and 5 seconds, and 61 are 1 minute and 1 second; the two
    // lines share one label.
    record.FastestWinByTime = 3725;
    record.FastestWinByAge = 61;

    const KelvLevelStatsDialogRow& row = ShowRow(Level);
    EXPECT_EQ(row.TimesPlayedLabel->Text(), "Times played: 3");
    EXPECT_EQ(row.TimesWonLabel->Text(), "Times won: 2");
    // Earned and added AP are summed, 10 + 2.5; the 1.25 cannibalized are not taken off but appear
    // beside the base reward.
    EXPECT_EQ(row.APEarnedLabel->Text(), "Total AP earned: 12.50");
    EXPECT_EQ(row.APLabel->Text(),
              "Base AP reward: " + ZkUtility::FormatFloat(Level.BaseAPValue, 2) + " (1.25 cannibalized)");
    EXPECT_EQ(row.PowersEarnedLabel->Text(), "Powers earned: 1x " + KelvPower::Name(KelvPowerType::RemoveFog25) +
                                                 ", 2x " + KelvPower::Name(KelvPowerType::AdvanceTimeHour));
    EXPECT_THAT(row.FastestWinLabel->Text(), testing::StartsWith("Fastest win by time: 1 hour"));
    EXPECT_THAT(row.FastestWinLabel->Text(), testing::HasSubstr("\nFastest win by session age: 1 minute"));
    EXPECT_TRUE(Shown(row.FastestWinLabel));
}

TEST_F(LevelStatsRows, AWinTimedOnlyByTheClockHidesTheFastestWinLine) {
    KelvPlayerLevel& record = Player.Levels[Level.ID];
    record.TimesStarted = 1;
    // FastestWinByAge stays unset, and one of the two times is not enough to show the line.
    record.FastestWinByTime = 100;

    const KelvLevelStatsDialogRow& row = ShowRow(Level);
    EXPECT_FALSE(Shown(row.FastestWinLabel));
    EXPECT_EQ(row.PowersEarnedLabel->Text(), "Powers earned: ");
    EXPECT_TRUE(Shown(row.TimesPlayedLabel));
}

}  // namespace
}  // namespace quorvel::test
