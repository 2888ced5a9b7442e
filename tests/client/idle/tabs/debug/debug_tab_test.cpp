/*
 * Checks the debug page: its speed slider, the buttons that shift the clock or grant things, the
 * reload of the player, and the statistics lines of the level. The page tests click real buttons
 * through the fixture's client, then read the session age, the player or the host's record of
 * requests. Values are read before a click, since the assertions compare against them.
 */
#include "client/idle/dialogs/level_stats/kelv_level_stats_dialog.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "client/idle/tabs/debug/kelv_tab_body_debug.hpp"
#include "client/idle/tabs/kelv_tab_body.hpp"
#include "engine/controls/button.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/model/map/map_details.hpp"
#include "tests/client/idle/tabs/tabs_fixture.hpp"

namespace quorvel::test {
namespace {

using DebugTab = IdleTabs;

TEST(DebugSpeed, TheSliderGrowsTheSpeedWithTheCubeOfItsValue) {
    // The expected speeds fit 1 + 999999 * value³, rounded: 0.5 cubed is 0.125, which gives
    // 125000.875 and so 125001.
    EXPECT_EQ(KelvTabBodyDebug::SliderMultiplier(0), 1);
    EXPECT_EQ(KelvTabBodyDebug::SliderMultiplier(0.5f), 125001);
    EXPECT_EQ(KelvTabBodyDebug::SliderMultiplier(1), 1000000);
    // The session ticks at the speed that the page shows, also where single and double precision round apart.
    EXPECT_EQ(KelvTabBodyDebug::SliderMultiplier(0.17785f), 5627);
    for (int step = 0; step <= 1000; ++step) {
        const float value = static_cast<float>(step) / 1000;
        ASSERT_EQ(DebugSliderMultiplier(value), KelvTabBodyDebug::SliderMultiplier(value)) << value;
    }
    // The cube puts this value at about 5626.5, on the edge between two whole speeds, so a change
    // of precision in either function can show here.
    EXPECT_EQ(DebugSliderMultiplier(0.17785f), 5627);
}

TEST_F(DebugTab, ButtonsMoveTheClockAndGrantWhatTheySay) {
    auto& tab = ShowBody<KelvTabBodyDebug>();
    const double age = Host.Session().Age;
    Client.Click(tab.Debug5m);
    EXPECT_NEAR(Host.Session().Age, age + 300, 1e-6);

    const double ap = SP().Player().AvailableAP;
    Client.Click(tab.DebugAwardAPBtn);
    EXPECT_DOUBLE_EQ(SP().Player().AvailableAP, ap + 10000);

    Client.Click(tab.GrantPowersBtn);
    for (const auto& [type, count] : SP().Player().Powers) {
        EXPECT_GE(count, 1);
    }
    Client.Click(tab.DebugWinBtn);
    EXPECT_THAT(Host.Asked, testing::Contains("WinLevel"));
}

// Reading the player again drops what was not stored, and the level goes on with the player read.
TEST_F(DebugTab, ReloadingThePlayerGoesOnWithWhatTheDeviceHolds) {
    auto& tab = ShowBody<KelvTabBodyDebug>();
    // Saving first gives the reload something to read; the 1000 AP added below stay unsaved and
    // have to vanish.
    KelvPlayerVM::Save("Test", true);
    const double stored = SP().Player().AvailableAP;
    SP().Player().AvailableAP = stored + 1000;
    Client.Click(tab.DebugResetAPBtn);
    // Compares addresses, not contents: a level still holding the earlier player object would fail
    // here.
    EXPECT_EQ(&SP().Player(), &KelvPlayerVM::Current()) << "the level plays the player read again";
    EXPECT_DOUBLE_EQ(SP().Player().AvailableAP, stored);
    const double age = Host.Session().Age;
    Client.Click(tab.Debug5m);
    EXPECT_NEAR(Host.Session().Age, age + 300, 1e-6);
}

TEST_F(DebugTab, LevelStatisticsCountWhatThePlayerHolds) {
    const auto lines = KelvLevelStatsDialog::CurrentLevelStats(Host);
    const std::size_t owned = SP().TerritoriesOwned().size();
    const std::size_t total = Host.Session().Map().Territories.size();
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0], "Territories taken: " + std::to_string(owned));
    // Owned and left have to add up to the map's territories, so 3 owned of 40 reads 37 left.
    EXPECT_EQ(lines[1], "Territories left: " + std::to_string(total - owned));
    EXPECT_THAT(lines[2], testing::StartsWith("Percentage: "));
    EXPECT_THAT(lines[5], testing::StartsWith("Bonuses owned: "));
}

}  // namespace
}  // namespace quorvel::test
