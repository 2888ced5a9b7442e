/*
 * Follows the daily bonus from its button in the level through the choice of a door to the claim.
 * Opening a door draws a power and at once records the bonus on the player, while the power itself
 * is handed over only by the claim button, which adds it or, when the player holds the most of it,
 * passes it to UsePowerHook. These tests play a level numbered 7, since the first level never
 * offers the bonus. The plain tests at the end check the waiting time and the streak without an
 * app.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/idle/dialogs/daily_bonus/kelv_daily_bonus_dialog.hpp"
#include "client/idle/session/kelv_session_scene.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "client/ui/navigation/shell_hooks.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/scene/object.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/powers/kelv_power.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/idle/session/kelv_session_player.hpp"
#include "tests/client/idle/dialogs/later_level.hpp"
#include "tests/support/driver/driver.hpp"

namespace quorvel {
namespace {

using namespace engine;

struct ADailyBonusTaker : testing::Test, test::IdleLevelOpener {
    // Hides the base's method of the same name, so the base has to be named in the call.
    KelvSessionScene& OpenLaterLevel() { return IdleLevelOpener::OpenLaterLevel(7); }
};

TEST_F(ADailyBonusTaker, OpensADoorAndClaimsThePowerBehindIt) {
    KelvSessionScene& scene = OpenLaterLevel();
    KelvPlayer& player = KelvPlayerVM::Current();
    // A player who has taken no bonus yet has no date here, which is what lets the button show.
    ASSERT_FALSE(player.LastDailyBonus);
    ASSERT_TRUE(scene.DailyBonusBtn->Owner().IsActiveInHierarchy());
    Click(scene.DailyBonusBtn);
    KelvDailyBonusDialog& dialog = Shown<KelvDailyBonusDialog>();
    int ticks = 0;
    // Added after the dialog has opened, so the tick of the button that opened it is not counted.
    Shell().ButtonTick.Add([&] { ++ticks; });
    Click(dialog.Door2);
    EXPECT_EQ(ticks, 0) << "the door plays its own sound, not a button's";
    ASSERT_TRUE(dialog.Drawn());
    // The test does not choose the power, so what follows is worded in terms of whichever one was
    // drawn.
    const KelvPowerType power = *dialog.Drawn();
    EXPECT_FALSE(dialog.Door2->Owner().IsActiveSelf());
    EXPECT_FALSE(dialog.Door1->IsInteractable());
    EXPECT_FALSE(dialog.CloseBtn->Owner().IsActiveInHierarchy()) << "only the claim closes it now";
    ASSERT_TRUE(player.LastDailyBonus) << "the claim counts from the door";
    ASSERT_EQ(player.DailyBonusLog.size(), 1u);
    // An entry ends in the power's number, as in "1700000000000 P4". StreakLength reads the time
    // in front of it.
    EXPECT_THAT(player.DailyBonusLog.back(), testing::EndsWith(" P" + std::to_string(static_cast<int>(power))));
    EXPECT_TRUE(KelvDailyBonusDialog::Draws(scene).size() < 8) << "no mine, market or camp of mercenaries here";
    for (const auto& [drawable, weight] : KelvDailyBonusDialog::Draws(scene)) {
        EXPECT_NE(drawable, KelvPowerType::SuperchargeMine5m);
        EXPECT_NE(drawable, KelvPowerType::MarketRaid50);
        EXPECT_NE(drawable, KelvPowerType::InspireMercenaries);
    }

    // Read after the door and before the claim, so the check for one more shows what the claim
    // alone adds.
    const int held = player.Powers[power];
    ASSERT_EQ(dialog.ClaimBtn->Text(), "Claim");
    Click(dialog.ClaimBtn);
    EXPECT_EQ(player.Powers[power], held + 1);
    EXPECT_EQ(Showing<KelvDailyBonusDialog>(), nullptr);
    Advance(500);
    EXPECT_FALSE(scene.DailyBonusBtn->Owner().IsActiveInHierarchy()) << "the next bonus waits 20 hours";
}

TEST_F(ADailyBonusTaker, HoldingTheMostOfAPowerIsOfferedToApplyIt) {
    KelvSessionScene& scene = OpenLaterLevel();
    KelvPlayer& player = KelvPlayerVM::Current();
    // Fills every power to its limit, because the door's draw is not known beforehand.
    for (const KelvPowerType power : KelvPower::All()) {
        player.Powers[power] = player.MaxPowersCanHold;
    }
    bool used = false;
    // Takes the place of the real use and reports back at once through `done`, so the dialog can
    // finish and close.
    KelvDailyBonusDialog::UsePowerHook() = [&](KelvSessionScene&, KelvPowerType, std::function<void()> done) {
        used = true;
        done();
    };
    Click(scene.DailyBonusBtn);
    KelvDailyBonusDialog& dialog = Shown<KelvDailyBonusDialog>();
    Click(dialog.Door1);
    const KelvPowerType power = *dialog.Drawn();
    EXPECT_EQ(dialog.ClaimBtn->Text(), "Apply");
    Click(dialog.ClaimBtn);
    // The hook is shared and the function in it refers to a local of this test, so it must be
    // cleared before the test returns.
    KelvDailyBonusDialog::UsePowerHook() = nullptr;
    EXPECT_TRUE(used);
    EXPECT_EQ(player.Powers[power], player.MaxPowersCanHold) << "used at once, not added";
    EXPECT_EQ(Showing<KelvDailyBonusDialog>(), nullptr);
}

TEST_F(ADailyBonusTaker, NeverSeesItInTheFirstLevel) {
    KelvSessionScene& scene = OpenLevelOne();
    Advance(500);
    EXPECT_FALSE(KelvDailyBonusDialog::IsAvailable(scene));
    EXPECT_FALSE(scene.DailyBonusBtn->Owner().IsActiveInHierarchy());
}

TEST_F(ADailyBonusTaker, NeverSeesItInARecording) {
    KelvSessionScene& scene = OpenLaterLevel();
    // The button has to be there first, or its absence below would say nothing about the
    // recording.
    ASSERT_TRUE(scene.DailyBonusBtn->Owner().IsActiveInHierarchy());
    scene.SetUpForRecording();
    Advance(500);
    EXPECT_FALSE(scene.DailyBonusBtn->Owner().IsActiveInHierarchy());
}

/// At the desktop's size and the phone's.
struct ADailyBonusTakerAtEachSize : testing::TestWithParam<ScreenInfo>, test::IdleLevelOpener {
    // The size is set before a level opens, so its screens are laid out for that size from the
    // start.
    ADailyBonusTakerAtEachSize() {
        Ui.Resize(GetParam());
        Settle();
    }
};

// Once a door is open its power is already counted against the day: the back key neither closes the dialog nor
// leaves the level under it, and the power is still there to claim.
TEST_P(ADailyBonusTakerAtEachSize, KeepsTheOpenedDoorThroughTheBackKey) {
    KelvSessionScene& scene = OpenLaterLevel(7);
    Click(scene.DailyBonusBtn);
    KelvDailyBonusDialog& dialog = Shown<KelvDailyBonusDialog>();
    Click(dialog.Door3);
    ASSERT_TRUE(dialog.Drawn());
    const KelvPowerType power = *dialog.Drawn();
    const int held = KelvPlayerVM::Current().Powers[power];

    Press(KeyCode::Escape);
    Settle();
    // The addresses are compared, so a level or dialog that was closed and opened anew would not
    // pass for the same one.
    ASSERT_EQ(Showing<KelvSessionScene>(), &scene) << "the level stays";
    ASSERT_EQ(Showing<KelvDailyBonusDialog>(), &dialog) << "the door stays open";
    Click(dialog.ClaimBtn);
    EXPECT_EQ(KelvPlayerVM::Current().Powers[power], held + 1);
    EXPECT_EQ(Showing<KelvDailyBonusDialog>(), nullptr);

    // Before a door is opened, the back key closes the dialog as its X does, and the level stays.
    KelvPlayerVM::Current().LastDailyBonus.reset();
    // With the last bonus cleared the player may take one again, and the half second lets the
    // button come back before it is clicked.
    Advance(500);
    Click(scene.DailyBonusBtn);
    ASSERT_NE(Showing<KelvDailyBonusDialog>(), nullptr);
    Press(KeyCode::Escape);
    Settle();
    EXPECT_EQ(Showing<KelvDailyBonusDialog>(), nullptr);
    EXPECT_EQ(Showing<KelvSessionScene>(), &scene);
}

INSTANTIATE_TEST_SUITE_P(AtBothSizes, ADailyBonusTakerAtEachSize,
                         testing::Values(test::kDesktopScreen, test::kPhoneScreen), test::ScreenSizeName());

TEST(KelvDailyBonus, ComesBackAfterTwentyHours) {
    const DateTime now = TimeZk::Now();
    EXPECT_TRUE(KelvDailyBonusDialog::IsAvailableAt(std::nullopt, now));
    // That is 19 hours and 59 minutes, one minute too early, while exactly 20 hours is enough.
    // Both sides use the same `now`, so the limit is met to the millisecond.
    EXPECT_FALSE(KelvDailyBonusDialog::IsAvailableAt(now - TimeSpan::FromMinutes(20 * 60 - 1), now));
    EXPECT_TRUE(KelvDailyBonusDialog::IsAvailableAt(now - TimeSpan::FromHours(20), now));
}

TEST(KelvDailyBonus, CountsTheStreakBackToTheFirstLongGap) {
    const std::int64_t hour = 3'600'000;
    const std::int64_t start = 1'700'000'000'000;
    auto entry = [](std::int64_t ms) { return std::to_string(ms) + " P4"; };
    struct Case {
        std::vector<std::string> Log;
        int Expected;
    };
    // The streak is counted from the newest entry backwards. A gap of exactly 40 hours still
    // belongs to it and one of 41 does not. An entry without a readable time ends it too: the last
    // log gives 1, although its outer entries are only an hour apart.
    const std::vector<Case> cases = {
        {{}, 0},
        {{entry(start)}, 1},
        // 41, 39 and 30 hours apart, newest last: the 41-hour gap ends the run.
        {{entry(start), entry(start + 41 * hour), entry(start + 80 * hour), entry(start + 110 * hour)}, 3},
        {{entry(start), entry(start + 40 * hour)}, 2},
        {{entry(start), "junk P4", entry(start + hour)}, 1},
    };
    for (const Case& c : cases) {
        // The logs all differ in length, so the size printed on a failure tells which case it was.
        EXPECT_EQ(KelvDailyBonusDialog::StreakLength(c.Log), c.Expected) << c.Log.size();
    }
}

}  // namespace
}  // namespace quorvel
