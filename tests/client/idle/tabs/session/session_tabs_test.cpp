#include <gtest/gtest.h>

#include "client/idle/dialogs/level_stats/kelv_level_stats_dialog.hpp"
#include "client/idle/session/kelv_session_scene.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "client/idle/tabs/inspect/kelv_tab_body_inspect.hpp"
#include "client/idle/tabs/kelv_tabs.hpp"
#include "client/idle/tabs/powers/kelv_tab_body_iap.hpp"
#include "client/idle/tabs/session_bodies/kelv_session_bodies.hpp"
#include "client/screens/main_menu/main_menu_scene.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "shared/foundation/markup/rich_text.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/idle/session/kelv_session_player.hpp"
#include "shared/model/map/map_details.hpp"
#include "tests/support/app/test_app.hpp"

namespace quorvel {
namespace {

using namespace engine;

/// The whole game with no server: the Idle button opens level 1, whose tab panel holds these tabs.
struct IdleSessionTabs : testing::Test, test::TestApp {
    KelvSessionScene& OpenLevelOne() {
        Click(Shown<MainMenuScene>().KelvBtn);
        Ui.WaitUntil([&] { return Showing<KelvSessionScene>() != nullptr; });
        Settle();
        return Shown<KelvSessionScene>();
    }
};

TEST_F(IdleSessionTabs, ATappedTerritoryIsInspectedInItsTab) {
    KelvSessionScene& scene = OpenLevelOne();
    const TerritoryIDType start = *scene.SessionPlayer->TerritoriesOwned().begin();
    scene.TerritoryClicked(start);
    Settle();
    EXPECT_TRUE(scene.Tabs->InspectTabIsOpenAndVisible());
    const auto& inspect = Shown<KelvTabBodyInspect>();
    EXPECT_EQ(inspect.Territory(), start);
    EXPECT_EQ(inspect.MainLabel->Text(),
              "Territory: " + RichTextUtility::Literal(scene.Session->Map().Territories.at(start).Name));
}

TEST_F(IdleSessionTabs, ATimeWarpFromThePowersTabMovesTheSessionOnAnHour) {
    KelvSessionScene& scene = OpenLevelOne();
    KelvPlayerVM::Current().Powers[KelvPowerType::AdvanceTimeHour] = 1;
    Click(scene.Tabs->IAPBtn);
    auto& page = Shown<KelvTabBodyIAP>();
    KelvTabBodyIAPRow& row = *page.Rows().at(KelvPowerType::AdvanceTimeHour);
    EXPECT_EQ(row.UseBtnLine1->Text(), "Use");
    const double age = scene.Session->Age;

    Click(row.UseBtn);

    EXPECT_GE(scene.Session->Age - age, 3600);
    EXPECT_EQ(KelvPlayerVM::Current().Powers[KelvPowerType::AdvanceTimeHour], 0);
    EXPECT_EQ(row.QuantityLabel->Text(), "0 / " + std::to_string(KelvPlayerVM::Current().MaxPowersCanHold));
}

TEST_F(IdleSessionTabs, LevelStatisticsOpenOverTheScreen) {
    KelvSessionScene& scene = OpenLevelOne();
    KelvSessionBodies::OpenLevelStats(scene);
    Settle();
    Shown<KelvLevelStatsDialog>();
    EXPECT_TRUE(
        Ui.HasTextContaining("Territories taken: " + std::to_string(scene.SessionPlayer->TerritoriesOwned().size())));
    EXPECT_TRUE(Ui.HasTextContaining("Times played: 1"));
}

}  // namespace
}  // namespace quorvel
