/*
 * Drives the tabs of a running idle session: inspecting a territory, drawing its connection
 * arrows, using a time power, hearing button ticks and reading level statistics. Input goes in
 * through taps on the map, clicks on buttons or direct calls on the scene. The results are read
 * back from the tab bodies, the sprites in the map's animation layer, the session's age and the
 * recorded sounds. The arrow test depends on simulated time, so its advances must keep their order
 * and rough lengths.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "client/idle/dialogs/level_stats/kelv_level_stats_dialog.hpp"
#include "client/idle/session/kelv_session_scene.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "client/idle/tabs/inspect/kelv_tab_body_inspect.hpp"
#include "client/idle/tabs/kelv_tabs.hpp"
#include "client/idle/tabs/powers/kelv_tab_body_iap.hpp"
#include "client/idle/tabs/session_bodies/kelv_session_bodies.hpp"
#include "client/map/view/inspector/map_inspector_arrow.hpp"
#include "client/map/view/map_camera.hpp"
#include "client/map/view/map_render_root.hpp"
#include "client/screens/main_menu/main_menu_scene.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "shared/foundation/markup/rich_text.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/idle/session/kelv_session_player.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/viewmodels/map/map_render_vm.hpp"
#include "shared/viewmodels/map/overlays.hpp"
#include "tests/support/app/test_app.hpp"
#include "tests/support/client/sounds_heard.hpp"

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

    // Map points are divided by 100 and their y is flipped to get the camera's world units: a
    // middle of (250, 400) becomes (2.5, -4, 0). The camera then turns that into a screen point,
    // so the territory has to be in view for the tap to land on it.
    void Tap(const KelvSessionScene& scene, TerritoryIDType territory) {
        const PointVM middle = scene.Session->Map().Territories.at(territory).MiddlePoint();
        Ui.ClickAt(scene.MapRender->MapCamera().MapToScreen({middle.X / 100, -middle.Y / 100, 0}));
    }

    /// The arrows on the map that leave the territory.
    static std::vector<const BasicArrowVM*> ArrowsFrom(KelvSessionScene& scene, TerritoryIDType from) {
        std::vector<const BasicArrowVM*> arrows;
        for (const SpriteVM* sprite : scene.MapRender->VM().AnimationsLayer.Children()) {
            // The layer can hold other sprites too, for which the cast gives null. The pointers
            // returned belong to the layer, so fetch the list again after anything that redraws or
            // removes arrows.
            if (const auto* arrow = dynamic_cast<const BasicArrowVM*>(sprite); arrow && arrow->From == from) {
                arrows.push_back(arrow);
            }
        }
        return arrows;
    }
};

TEST_F(IdleSessionTabs, ATappedTerritoryIsInspectedInItsTab) {
    KelvSessionScene& scene = OpenLevelOne();
    const TerritoryIDType start = *scene.SessionPlayer->TerritoriesOwned().begin();
    // Calls the scene's handler directly, so this test doesn't depend on where the camera is.
    scene.TerritoryClicked(start);
    Settle();
    EXPECT_TRUE(scene.Tabs->InspectTabIsOpenAndVisible());
    const auto& inspect = Shown<KelvTabBodyInspect>();
    EXPECT_EQ(inspect.Territory(), start);
    // The label takes markup, so the name is expected in its literal form, as the tab must write
    // it.
    EXPECT_EQ(inspect.MainLabel->Text(),
              "Territory: " + RichTextUtility::Literal(scene.Session->Map().Territories.at(start).Name));
}

TEST_F(IdleSessionTabs, ConnectionArrowsGrowToEveryNeighbourAndFadeAtTheNextInspection) {
    KelvSessionScene& scene = OpenLevelOne();
    const TerritoryIDType start = *scene.SessionPlayer->TerritoriesOwned().begin();
    const TerritoryDetails& home = scene.Session->Map().Territories.at(start);
    // With at least one neighbour here and the matching count asserted later, taking the front of
    // the arrow list is valid.
    ASSERT_FALSE(home.ConnectedTo.empty());
    // The initial zoom has flown the camera onto the starting territory by now.
    Advance(3000);
    Tap(scene, start);
    Settle();
    auto& inspect = Shown<KelvTabBodyInspect>();
    ASSERT_EQ(inspect.Territory(), start);
    EXPECT_TRUE(ArrowsFrom(scene, start).empty());

    Click(inspect.ShowConnectionArrowsBtn);
    Advance(100);
    // At 100 ms the arrows are part way through: more transparent than their final 0.8 and with
    // tail and head together shorter than the path they will fill.
    for (const BasicArrowVM* arrow : ArrowsFrom(scene, start)) {
        EXPECT_LT(arrow->GetAlpha(), 0.8f) << "still fading in";
        EXPECT_LT(arrow->Shape().TailLength + arrow->Shape().HeadLength, arrow->Path.Length) << "still growing";
    }
    // Brings the time since the click to 800 ms, by which the fade and the growth must both be
    // over.
    Advance(700);
    const auto arrows = ArrowsFrom(scene, start);
    ASSERT_EQ(arrows.size(), home.ConnectedTo.size());
    // Copied as a plain ID, because the arrow it comes from is replaced when the button is clicked
    // again.
    const TerritoryIDType neighbour = arrows.front()->To;
    const PointVM from = scene.MapRender->VM().MiddlePointOf(start);
    for (const BasicArrowVM* arrow : arrows) {
        EXPECT_TRUE(home.ConnectedTo.contains(arrow->To)) << arrow->To.GetValue();
        EXPECT_EQ(arrow->FillColor(), 0xFF0000);
        EXPECT_NEAR(arrow->GetAlpha(), 0.8f, 1e-4);
        // A little way out of the territory's middle, on whole units of the drawing.
        const float out = std::hypot(arrow->Path.Origin.X - from.X, arrow->Path.Origin.Y - from.Y);
        // Placing the origin on whole units can shift it by less than 1 on each axis, so by less
        // than 1.42 in all. The margin of 1.5 covers that, while the upper bound keeps the start
        // from lying further out than the offset.
        EXPECT_LE(out, MapInspectorArrow::Offset);
        EXPECT_GT(out, MapInspectorArrow::Offset - 1.5f);
        EXPECT_NEAR(arrow->Shape().TailLength + arrow->Shape().HeadLength, arrow->Path.Length, 1e-2) << "full length";
    }

    // Asked again, the arrows are drawn anew rather than doubled.
    Click(inspect.ShowConnectionArrowsBtn);
    Advance(700);
    EXPECT_EQ(ArrowsFrom(scene, start).size(), home.ConnectedTo.size());

    // Inspecting a neighbour that cannot be afforded fades them out.
    scene.SessionPlayer->Armies = 0;
    Tap(scene, neighbour);
    // After 100 ms the old arrows are still in the layer but fainter than 0.8. After 500 ms in all
    // they must be gone from it, not merely invisible.
    Advance(100);
    EXPECT_EQ(inspect.Territory(), neighbour);
    ASSERT_EQ(ArrowsFrom(scene, start).size(), home.ConnectedTo.size()) << "fading";
    EXPECT_LT(ArrowsFrom(scene, start).front()->GetAlpha(), 0.8f);
    Advance(400);
    EXPECT_TRUE(ArrowsFrom(scene, start).empty());
}

TEST_F(IdleSessionTabs, ATimeWarpFromThePowersTabMovesTheSessionOnAnHour) {
    KelvSessionScene& scene = OpenLevelOne();
    // Exactly one is held, so the use below must bring the count to 0 and the label to its "0 /
    // maximum" form.
    KelvPlayerVM::Current().Powers[KelvPowerType::AdvanceTimeHour] = 1;
    Click(scene.Tabs->IAPBtn);
    auto& page = Shown<KelvTabBodyIAP>();
    KelvTabBodyIAPRow& row = *page.Rows().at(KelvPowerType::AdvanceTimeHour);
    EXPECT_EQ(row.UseBtnLine1->Text(), "Use");
    const double age = scene.Session->Age;

    Click(row.UseBtn);

    // The power adds an hour of 3600 seconds. The session may also tick on its own during the
    // click, so the difference can be a little more but not less.
    EXPECT_GE(scene.Session->Age - age, 3600);
    EXPECT_EQ(KelvPlayerVM::Current().Powers[KelvPowerType::AdvanceTimeHour], 0);
    EXPECT_EQ(row.QuantityLabel->Text(), "0 / " + std::to_string(KelvPlayerVM::Current().MaxPowersCanHold));
}

// A tab's button and the bar's close tick once, as every button does.
TEST_F(IdleSessionTabs, ATabTapTicksOnce) {
    KelvSessionScene& scene = OpenLevelOne();
    // Created after the level is open, so that the tick of the main menu button is not among the
    // sounds counted.
    test::SoundsHeard heard;
    Click(scene.Tabs->IAPBtn);
    EXPECT_EQ(heard.Count("Audio_ButtonTick"), 1) << "opening a tab";
    ASSERT_TRUE(scene.Tabs->CloseTabsBtn->Owner().IsActiveInHierarchy());
    // Cleared so that the second count covers the close button alone; otherwise both ticks would
    // add up to 2.
    heard.Clear();
    Click(scene.Tabs->CloseTabsBtn);
    EXPECT_EQ(heard.Count("Audio_ButtonTick"), 1) << "closing the bar";
}

TEST_F(IdleSessionTabs, LevelStatisticsOpenOverTheScreen) {
    KelvSessionScene& scene = OpenLevelOne();
    // Opens the dialog by a direct call, without going through a button in a tab.
    KelvSessionBodies::OpenLevelStats(scene);
    Settle();
    Shown<KelvLevelStatsDialog>();
    EXPECT_TRUE(
        Ui.HasTextContaining("Territories taken: " + std::to_string(scene.SessionPlayer->TerritoriesOwned().size())));
    // Opening the level already counts as one play, before it is finished.
    EXPECT_TRUE(Ui.HasTextContaining("Times played: 1"));
}

}  // namespace
}  // namespace quorvel
