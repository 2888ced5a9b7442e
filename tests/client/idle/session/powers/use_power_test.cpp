/*
 * Presses the Use buttons of the powers tab in a running test app and checks when a held power is
 * spent and what it does. The fixture opens level one from the main menu, sets the player's count
 * of a power and uses it; the scene answers with a list, a popup or a dialog, which the test
 * answers in turn. The count belongs to the current player, while camps, mines and armies belong
 * to the session. A spent power shows as a count one lower, a cancelled or refused use as an
 * unchanged one.
 */
#include <memory>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/idle/menu/kelv_main_menu.hpp"
#include "client/idle/session/kelv_session_scene.hpp"
#include "client/idle/session/powers/kelv_use_power.hpp"
#include "client/idle/store/kelv_local_storage_persistence.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "client/idle/tabs/kelv_tabs.hpp"
#include "client/idle/tabs/powers/kelv_tab_body_iap.hpp"
#include "client/idle/utility/kelv_utility.hpp"
#include "client/screens/main_menu/main_menu_scene.hpp"
#include "client/ui/dialogs/alert.hpp"
#include "client/ui/dialogs/prompts.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/scene/object.hpp"
#include "shared/idle/assets/army_camp.hpp"
#include "shared/idle/assets/mercenary_camp.hpp"
#include "shared/idle/assets/mine.hpp"
#include "shared/idle/levels/kelv_level_info.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/resources/kelv_resource.hpp"
#include "shared/idle/session/kelv_asset_names.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/idle/session/kelv_session_player.hpp"
#include "tests/support/app/test_app.hpp"
#include "tests/support/client/sounds_heard.hpp"

namespace quorvel {
namespace {

using namespace engine;

/// A player on level one who spends powers from the powers tab.
struct PowersInUse : testing::Test, test::TestApp {
    // The scene does not exist as soon as the button is pressed, so this waits for it to show and
    // then lets it come to rest before handing it out.
    KelvSessionScene& OpenLevelOne() {
        Click(Shown<MainMenuScene>().KelvBtn);
        Ui.WaitUntil([&] { return Showing<KelvSessionScene>() != nullptr; });
        Settle();
        return Shown<KelvSessionScene>();
    }
    // Returns the count by reference, so that a test can set what the player holds as well as read
    // what is left.
    int& Held(KelvPowerType type) { return KelvPlayerVM::Current().Powers[type]; }

    /// Opens the powers tab and presses the power's Use button.
    void Use(KelvSessionScene& scene, KelvPowerType type) {
        Click(scene.Tabs->IAPBtn);
        // The tab's page is looked up after this pause and not before, because the press on its
        // button is what brings it up.
        Advance(300);
        KelvTabBodyIAP& tab = Shown<KelvTabBodyIAP>();
        Click(tab.Rows().at(type)->UseBtn);
        Settle();
    }
    // Looks under the list's Content alone, so the Cancel button is not counted: the test of an
    // empty list expects no options here and still presses Cancel. It needs the list to be
    // showing.
    std::vector<Button*> Options() {
        std::vector<Button*> buttons;
        for (Button* button : Shown<PromptFromList>().Content->GetAllInChildren<Button>()) {
            buttons.push_back(button);
        }
        return buttons;
    }
    // Copies the text before pressing the first button, since that press puts the popup away.
    // Calling this therefore also dismisses the popup, and a second call would need a new one.
    std::string PopupText() {
        const std::string text = Shown<Alert>().Text->Text();
        Click(Shown<Alert>().Buttons.at(0));
        Settle();
        return text;
    }
};

TEST_F(PowersInUse, SuperchargesTheArmyCampChosenFromTheList) {
    KelvSessionScene& scene = OpenLevelOne();
    Held(KelvPowerType::SuperchargeArmyCamp5m) = 2;
    Use(scene, KelvPowerType::SuperchargeArmyCamp5m);
    EXPECT_EQ(Held(KelvPowerType::SuperchargeArmyCamp5m), 2) << "nothing is spent before a camp is chosen";
    const std::vector<Button*> options = Options();
    ASSERT_FALSE(options.empty());
    // Each camp is named by its place, as the Camps tab names it, and not by the level's key for it ("camp1").
    for (const auto& [id, asset] : scene.SessionPlayer->AssetsOwned) {
        if (std::dynamic_pointer_cast<KelvAssetArmyCamp>(asset)) {
            const std::optional<std::string> place = KelvAssetPlace(*asset, *scene.Session);
            ASSERT_TRUE(place);
            EXPECT_TRUE(Ui.HasTextContaining(*place)) << *place;
            EXPECT_FALSE(Ui.HasTextContaining(asset->ID)) << asset->ID;
        }
    }
    // Made once the list is open, just before the pick, so that the one tick expected is the
    // option's own.
    const test::SoundsHeard heard;
    Click(*options.front());
    Settle();
    EXPECT_EQ(heard.Count("Audio_ButtonTick"), 1);
    EXPECT_EQ(Held(KelvPowerType::SuperchargeArmyCamp5m), 1);
    // Without this flag the loop would pass when no camp had been supercharged, as its check of
    // the time runs only for a camp that has one.
    bool supercharged = false;
    for (const auto& [id, asset] : scene.SessionPlayer->AssetsOwned) {
        if (auto camp = std::dynamic_pointer_cast<KelvAssetArmyCamp>(asset); camp && camp->SuperchargedUntil) {
            supercharged = true;
            // The end is a time on the session's own clock, in seconds. A camp chosen at age 40
            // should end near 340; the margin of 2 allows for the time that passes while the
            // screen settles.
            EXPECT_NEAR(*camp->SuperchargedUntil - scene.Session->Age, 5 * 60, 2);
        }
    }
    EXPECT_TRUE(supercharged);
    EXPECT_TRUE(scene.Tabs->ArmyCampTabIsOpenAndVisible()) << "the camp is shown in its tab";
}

TEST_F(PowersInUse, SuperchargesTheMineChosenFromTheListForTenMinutes) {
    KelvSessionScene& scene = OpenLevelOne();
    // Put straight among the owned assets, so that the list has exactly one mine to offer. The
    // test keeps its own pointer to it and reads the result from there.
    auto mine = std::make_shared<KelvAssetMine>();
    mine->ID = "Copper mine";
    mine->Resources[KelvResourceType::Copper] = 1;
    scene.SessionPlayer->AssetsOwned["test-mine"] = mine;
    Held(KelvPowerType::SuperchargeMine5m) = 1;
    Use(scene, KelvPowerType::SuperchargeMine5m);
    ASSERT_EQ(Options().size(), 1u);
    Click(*Options().front());
    Settle();
    EXPECT_EQ(Held(KelvPowerType::SuperchargeMine5m), 0);
    ASSERT_TRUE(mine->SuperchargedUntil);
    // Ten minutes, 600 seconds from the session's present age, although the power's type has 5m in
    // its name.
    EXPECT_NEAR(*mine->SuperchargedUntil - scene.Session->Age, 10 * 60, 2);
}

// With nothing that the power works on, the list says so rather than open empty.
TEST_F(PowersInUse, AListWithNothingToChooseSaysWhy) {
    KelvSessionScene& scene = OpenLevelOne();
    Held(KelvPowerType::SuperchargeMine5m) = 1;
    Use(scene, KelvPowerType::SuperchargeMine5m);
    EXPECT_TRUE(Options().empty()) << "nothing to choose";
    EXPECT_TRUE(Ui.HasTextContaining("You have no mine that this can be used on yet"));
    Click(Shown<PromptFromList>().CancelBtn);
    Settle();
    EXPECT_EQ(Held(KelvPowerType::SuperchargeMine5m), 1);
}

TEST_F(PowersInUse, ACancelledListOrARefusalSpendsNothing) {
    KelvSessionScene& scene = OpenLevelOne();
    Held(KelvPowerType::SuperchargeArmyCamp5m) = 1;
    Use(scene, KelvPowerType::SuperchargeArmyCamp5m);
    Click(Shown<PromptFromList>().CancelBtn);
    Settle();
    EXPECT_EQ(Held(KelvPowerType::SuperchargeArmyCamp5m), 1);

    // This power is refused by a popup instead of opening a list, so the answer is read with
    // PopupText and there is nothing to cancel.
    Held(KelvPowerType::MarketRaid50) = 1;
    Use(scene, KelvPowerType::MarketRaid50);
    EXPECT_EQ(PopupText(), "You have not captured any markets. Try again when you have at least one market");
    EXPECT_EQ(Held(KelvPowerType::MarketRaid50), 1);
}

TEST_F(PowersInUse, InspiresTheMercenariesOfTheChosenCamp) {
    KelvSessionScene& scene = OpenLevelOne();
    KelvSessionPlayer& sp = *scene.SessionPlayer;
    auto camp = std::make_shared<KelvAssetMercenaryCamp>();
    camp->ID = "Mercenary camp";
    // A camp with no armies left is still listed. The refusal comes after it has been chosen, and
    // the power must survive that too.
    camp->NumArmiesLeft = 0;
    sp.AssetsOwned["test-mercs"] = camp;
    Held(KelvPowerType::InspireMercenaries) = 1;

    Use(scene, KelvPowerType::InspireMercenaries);
    ASSERT_EQ(Options().size(), 1u);
    Click(*Options().front());
    Settle();
    EXPECT_EQ(PopupText(), "This camp has no armies.");
    EXPECT_EQ(Held(KelvPowerType::InspireMercenaries), 1);

    camp->NumArmiesLeft = 500;
    // Taken just before the use. The check below asks for at least 500 more and not exactly 500,
    // since armies may also come in while the clock runs.
    const double armies = sp.Armies;
    Use(scene, KelvPowerType::InspireMercenaries);
    Click(*Options().front());
    Settle();
    EXPECT_EQ(Held(KelvPowerType::InspireMercenaries), 0);
    EXPECT_GE(sp.Armies - armies, 500);
}

// Multi Level lists the levels the player may start as the Idle menu's own level rows show them.
TEST_F(PowersInUse, MultiLevelListsTheUnlockedLevelsInTheMenusLevelRows) {
    KelvSessionScene& scene = OpenLevelOne();
    Held(KelvPowerType::MultiLevel) = 1;
    Use(scene, KelvPowerType::MultiLevel);
    const auto& dialog = Shown<KelvTabBodyIAPMultiLevelDialog>();
    const std::vector<KelvMainMenuRow*> rows = dialog.Rows->GetAllInChildren<KelvMainMenuRow>();
    const KelvPlayer& player = KelvPlayerVM::Current();
    std::size_t unlocked = 0;
    // Counts the unlocked levels from the same list and player state that the rows stand for, so
    // the test holds however many levels there are.
    for (const KelvLevelInfo& level : KelvLevelInfo::List(player.HasSuperAscended())) {
        unlocked += player.IsLevelUnLocked(level.ID) ? 1 : 0;
    }
    ASSERT_EQ(rows.size(), unlocked);
    ASSERT_FALSE(rows.empty());
    EXPECT_THAT(rows.front()->APLabel->Text(), testing::StartsWith("Worth "));
    EXPECT_EQ(rows.front()->PlayBtn->Text(), "Play");
    EXPECT_EQ(Held(KelvPowerType::MultiLevel), 1) << "nothing is spent before a level is chosen";
}

TEST_F(PowersInUse, SkipLevelAnsweredNoHasStillSpentThePowerAndMovedTheHighestLevel) {
    KelvSessionScene& scene = OpenLevelOne();
    KelvPlayer& player = KelvPlayerVM::Current();
    // A player who has won nothing has no highest level, which counts as 0 here, so the skip
    // should then leave it at 1.
    const int before = player.HighestLevelWon ? player.HighestLevelWon->GetValue() : 0;
    Held(KelvPowerType::SkipLevel) = 1;
    Use(scene, KelvPowerType::SkipLevel);
    const Alert& prompt = Shown<Alert>();
    // A search backwards from position 0 can match only at the very start, so this checks how the
    // text begins. The level's name in the middle is left open.
    EXPECT_EQ(prompt.Text->Text().rfind("You've unlocked the level \"", 0), 0u) << prompt.Text->Text();
    EXPECT_NE(prompt.Text->Text().find("\".  Do you want to start it now?"), std::string::npos);
    ASSERT_EQ(prompt.Buttons.size(), 2u);
    // The second button is the No. The power is gone and the highest level has moved regardless;
    // the answer decides only whether the level starts.
    Click(prompt.Buttons.at(1));
    Settle();
    EXPECT_EQ(Held(KelvPowerType::SkipLevel), 0);
    ASSERT_TRUE(player.HighestLevelWon);
    EXPECT_EQ(player.HighestLevelWon->GetValue(), before + 1);
    EXPECT_EQ(&Shown<KelvSessionScene>(), &scene) << "no level was started";
}

TEST_F(PowersInUse, MultiLevelWithoutTheServerStartsNothingAndSpendsNothing) {
    KelvSessionScene& scene = OpenLevelOne();
    AllowCrashes();
    Held(KelvPowerType::MultiLevel) = 1;
    Use(scene, KelvPowerType::MultiLevel);
    // The open dialog covers the tab, so the second use comes straight through the flow.
    KelvUsePower::UsePower(scene.Stack(), 1, scene, KelvPowerType::MultiLevel, [] { FAIL() << "spent"; });
    Settle();
    KelvTabBodyIAPMultiLevelDialog& dialog = Shown<KelvTabBodyIAPMultiLevelDialog>();
    int open = 0;
    // Dialogs are counted among the scene's children because a lookup by type gives just one. The
    // replaced dialog may still be there while it closes, so those that are neither open nor
    // opening are passed over.
    for (const Object* child : scene.GenericContainer().Children()) {
        if (const auto* other = child->Get<KelvTabBodyIAPMultiLevelDialog>(); other && other->IsOpenOrOpening()) {
            ++open;
        }
    }
    EXPECT_EQ(open, 1) << "a second use replaces the first dialog";
    const std::vector<Button*> plays = dialog.Rows->GetAllInChildren<Button>();
    ASSERT_FALSE(plays.empty());
    Click(*plays.front());
    Settle();
    Advance(1000);
    EXPECT_EQ(Held(KelvPowerType::MultiLevel), 1);
    EXPECT_EQ(&Shown<KelvSessionScene>(), &scene);
    // One stored session, that of the level being played: the failed start has neither removed it
    // nor added another.
    EXPECT_EQ(KelvLocalStoragePersistence::PresentIndexes().size(), 1u);
}

TEST_F(PowersInUse, AMultiLevelStartGivesNothingUpUntilTheLevelIsInHand) {
    KelvSessionScene& scene = OpenLevelOne();
    AllowCrashes();
    // A level that has to be downloaded, with nothing to download it from.
    KelvLevelInfo level = KelvLevelInfo::GetLevelByID(KelvLevelIDType(2));
    // Clears the data in this copy alone. The second start below asks for the level afresh and so
    // has its data at hand.
    level.LevelXmlCompressed.reset();
    bool gaveUp = false;
    KelvUtility::StartLevelWithoutOverwriteCheck(scene.Stack(), level, 1, true, [&] { gaveUp = true; });
    Settle();
    Advance(1000);
    EXPECT_FALSE(gaveUp);
    EXPECT_EQ(KelvLocalStoragePersistence::PresentIndexes().size(), 1u);

    KelvUtility::StartLevelWithoutOverwriteCheck(scene.Stack(), KelvLevelInfo::GetLevelByID(KelvLevelIDType(2)), 1,
                                                 true, [&] {
                                                     // Runs between two points: the level is in hand, but
                                                     // the store still holds one session. Giving the
                                                     // power up earlier would lose it when a download
                                                     // fails, as in the first start.
                                                     gaveUp = true;
                                                     EXPECT_EQ(KelvLocalStoragePersistence::PresentIndexes().size(), 1u)
                                                         << "it runs before the new level is stored";
                                                 });
    // The start finishes later than the call returns, so the test waits for the second stored
    // session. The callback writes to a local of this test, which must still be alive when it
    // runs.
    Ui.WaitUntil([&] { return KelvLocalStoragePersistence::PresentIndexes().size() == 2; });
    EXPECT_TRUE(gaveUp);
}

}  // namespace
}  // namespace quorvel
