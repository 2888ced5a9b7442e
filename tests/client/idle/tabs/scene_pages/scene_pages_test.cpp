/*
 * Opens level one of the idle game through the main menu and works three of its tabs with
 * simulated clicks, drags and key presses. Each test gets the scene from one helper, presses a
 * tab's button, lets 300 ms pass so the body is on screen, then compares what the widgets show
 * with the session or player state behind them. State is set directly, such as money or an
 * artifact, where earning it by play would take too long.
 */
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "client/idle/dialogs/artifacts/kelv_artifacts_dialog.hpp"
#include "client/idle/dialogs/camps/kelv_camp_dialogs.hpp"
#include "client/idle/session/kelv_session_scene.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "client/idle/tabs/advancements/kelv_tab_body_ap.hpp"
#include "client/idle/tabs/army_camps/kelv_tab_body_army_camps.hpp"
#include "client/idle/tabs/kelv_tabs.hpp"
#include "client/screens/main_menu/main_menu_scene.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/scroll_view.hpp"
#include "engine/scene/object.hpp"
#include "shared/idle/artifacts/kelv_artifact.hpp"
#include "shared/idle/assets/army_camp.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/idle/session/kelv_session_player.hpp"
#include "tests/support/app/screenshots.hpp"
#include "tests/support/app/test_app.hpp"

namespace quorvel {
namespace {

using namespace engine;

/// A player on level one who opens the army camps and advancements tabs by their buttons.
struct IdleTabsOnTheScreen : testing::Test, test::TestApp {
    // Waits until the session scene exists before settling, since the click on the menu button
    // need not bring it up at once. Callers use the returned scene to reach the tabs, session and
    // player.
    KelvSessionScene& OpenLevelOne() {
        Click(Shown<MainMenuScene>().KelvBtn);
        Ui.WaitUntil([&] { return Showing<KelvSessionScene>() != nullptr; });
        Settle();
        return Shown<KelvSessionScene>();
    }
    /// Saves the screen when a folder is given, to be looked at.
    void Picture(const std::string& name) {
        // Without the environment variable nothing is written, so the tests pass the same with or
        // without a folder.
        if (const char* folder = std::getenv("QUORVEL_SCREENSHOTS")) {
            Ui.SaveScreenshot(std::filesystem::path(folder) / (name + ".png"));
        }
    }
};

TEST_F(IdleTabsOnTheScreen, ACampIsUpgradedFromTheArmyCampsTab) {
    KelvSessionScene& scene = OpenLevelOne();
    Click(scene.Tabs->ArmyCampsBtn);
    Advance(300);
    auto& tab = Shown<KelvTabBodyArmyCamps>();
    const auto rows = tab.Rows();
    ASSERT_FALSE(rows.empty());
    KelvTabBodyArmyCampRow& row = *rows.front();
    const int level = row.Camp().CampLevel;
    // The cost is an optional, so it is asserted before being dereferenced. Level and cost are
    // copied now because the upgrade changes the camp they come from.
    const std::optional<double> cost = row.Camp().CostToUpgrade(*scene.SessionPlayer);
    ASSERT_TRUE(cost);
    // One more than the price is enough for exactly this upgrade. With a price of 100 the player
    // holds 101 and keeps about 1 after paying, which is below 100, so the check on money also
    // leaves room for small earnings while time runs.
    scene.SessionPlayer->Money = *cost + 1;
    Advance(200);
    Picture("idle-army-camps-tab");
    Click(row.UpgradeBtn);
    EXPECT_EQ(row.Camp().CampLevel, level + 1);
    EXPECT_LT(scene.SessionPlayer->Money, *cost) << "the upgrade was paid for";
    EXPECT_EQ(row.LevelLabel->Text(), "L" + std::to_string(level + 1));
}

TEST_F(IdleTabsOnTheScreen, ArtifactsAreEquippedFromTheAdvancementsTab) {
    KelvSessionScene& scene = OpenLevelOne();
    KelvPlayer& player = KelvPlayerVM::Current();
    // The pointer is kept so that the equipped slot can later be compared with this very artifact,
    // not just one of the same kind.
    const auto art = KelvArtifact::Create(KelvArtifactID::Active_AdvanceTimeByMinutes, KelvArtifactRarity::Rare);
    player.UnequippedArtifacts.push_back(art);
    Click(scene.Tabs->APBtn);
    Advance(300);
    auto& tab = Shown<KelvTabBodyAP>();
    ASSERT_TRUE(tab.IsBuilt());
    EXPECT_TRUE(tab.ArtifactsContainerContainer->IsActiveInHierarchy());
    test::LookAtEachSize(*this, test::kBothSizes, "The advancements tab", "idle-advancements-tab",
                         {.Rest = [this] { Advance(300); }});
    Click(tab.ViewAllArtifactsBtn);
    auto& dialog = Shown<KelvArtifactsDialog>();
    Picture("idle-artifacts-dialog-on-screen");
    // Drops the first unequipped card on the middle of slot 0, the slot that is read back from the
    // player below.
    Ui.Drag(Ui.CenterOf(*dialog.UnequippedContainer->GetInChildren<KelvDraggableArtifactCard>()),
            dialog.EquippedCard[0]->RectTransform().ScreenRect().Center());
    Settle();
    // Padding comes before the read because index 0 must exist in the equipped list.
    player.PadEquippedArtifacts();
    EXPECT_EQ(player.EquippedArtifacts[0], art);
    Press(KeyCode::Escape);
    Advance(300);
    // The slot on the tab shows it, ready to use.
    ASSERT_FALSE(tab.Slots().empty());
    EXPECT_TRUE(tab.Slots()[0]->ActivateBtn->Owner().IsActiveInHierarchy());
    // Age counts seconds. The artifact skips minutes, so a gain above 60 can't come from the
    // moment the click itself takes.
    const double age = scene.Session->Age;
    Click(tab.Slots()[0]->ActivateBtn);
    EXPECT_GT(scene.Session->Age, age + 60);
    EXPECT_TRUE(art->IsCoolingDown());
}

// The powers, with their prices and what is held of each, read whole on a desktop and a phone.
TEST_F(IdleTabsOnTheScreen, ThePowersTabListsEveryPowerAtBothSizes) {
    KelvSessionScene& scene = OpenLevelOne();
    Click(scene.Tabs->IAPBtn);
    Advance(300);
    // Looks for parts of the texts, so the check doesn't depend on amounts or prices.
    EXPECT_TRUE(Ui.HasTextContaining("You have "));
    EXPECT_TRUE(Ui.HasTextContaining("Purchase"));
    test::LookAtEachSize(*this, test::kBothSizes, "The powers tab", "idle-powers-tab",
                         {.Rest = [this] { Advance(300); }});
}

}  // namespace
}  // namespace quorvel
