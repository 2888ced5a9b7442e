/*
 * Plays the super ascend and the ordinary ascend from the Idle main menu, with one level in
 * progress that has to be abandoned on the way. The super ascend checks the reward and the
 * artifacts to keep, then asks the server, then has the level abandoned, and only after that
 * resets the player and grants the reward. The tests stand in for the server through
 * SuperAscendDialog::ServerTime, which is shared by all dialogs, so a test that sets a reply
 * empties it again at its end. PresentIndexes tells whether the saved level survived.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/idle/dialogs/super_ascend/kelv_cannibalize_dialog.hpp"
#include "client/idle/dialogs/super_ascend/kelv_super_ascend_dialog.hpp"
#include "client/idle/menu/kelv_main_menu.hpp"
#include "client/idle/session/kelv_session_scene.hpp"
#include "client/idle/store/kelv_local_storage_persistence.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "client/idle/utility/kelv_utility.hpp"
#include "client/screens/main_menu/main_menu_scene.hpp"
#include "client/ui/dialogs/alert.hpp"
#include "client/ui/navigation/scene_controller.hpp"
#include "engine/canvas/canvas.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/toggle.hpp"
#include "engine/scene/object.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/idle/artifacts/kelv_artifact.hpp"
#include "shared/idle/levels/kelv_level_info.hpp"
#include "shared/idle/player/kelv_advancements.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/model/cards/card_game.hpp"
#include "tests/support/app/test_app.hpp"

namespace quorvel {
namespace {

using namespace engine;

/// A player at the end of the advancements, back on the Idle main menu with the first level in progress.
struct SuperAscend : testing::Test, test::TestApp {
    // Entering the level and closing it again leaves it saved, and the tests count on exactly that
    // one saved level.
    SuperAscend() {
        Click(Shown<MainMenuScene>().KelvBtn);
        Ui.WaitUntil([&] { return Showing<KelvSessionScene>() != nullptr; });
        Settle();
        Click(Shown<KelvSessionScene>().CloseBtn);
        Settle();
        KelvPlayer& player = KelvPlayerVM::Current();
        // One advancement of phase 4 is enough, as it alone carries the whole amount that a super
        // ascend requires.
        for (const KelvAPTemplate& kind : KelvAPTemplate::All()) {
            if (kind.Phase == 4) {
                player.AP[kind.ID] = KelvAP{.TotalAPSpentUpgrading = KelvPlayer::Phase4APToSuperAscend};
                break;
            }
        }
        // Three artifacts are one more than may normally be kept, and just as many as the artifact
        // reward allows. Two share an ID, so the count of three cards also shows that they are
        // listed singly and not by kind.
        for (const auto id : {KelvArtifactID::Active_AdvanceTimeByMinutes, KelvArtifactID::Active_FieldHospital,
                              KelvArtifactID::Active_AdvanceTimeByMinutes}) {
            player.UnequippedArtifacts.push_back(KelvArtifact::Create(id, KelvArtifactRarity{}));
        }
        // The player was changed behind the menu's back, so the menu has to read it again.
        Shown<KelvMainMenu>().Refresh();
        Settle();
    }

    // The text is copied before the click dismisses the alert. Each call therefore uses up one
    // alert, and the dialog beneath can be clicked again.
    std::string PopupText() {
        const std::string text = Shown<Alert>().Text->Text();
        Click(Shown<Alert>().Buttons.at(0));
        Settle();
        return text;
    }

    static const std::vector<ButtonRef>& Cards(const SuperAscendDialog& dialog) { return dialog.ArtifactButtons; }

    /// Opens the dialog from the menu, picks the reward and the first artifact to keep, and asks to ascend.
    void AskToAscendWith(ToggleRef SuperAscendDialog::*reward) {
        // The reward is a pointer to member, so each test names its own toggle. One artifact is
        // within the limit of two, so the choices pass and the outcome is left to the server's
        // reply and the abandon dialog.
        Click(Shown<KelvMainMenuLevels2>().SuperAscendBtn);
        SuperAscendDialog& dialog = Shown<SuperAscendDialog>();
        Click(dialog.*reward);
        Click(Cards(dialog).front());
        Click(dialog.SuperAscendBtn);
        Settle();
    }
};

TEST_F(SuperAscend, ChecksTheChoicesAndWithoutTheServerGivesNothingUp) {
    SuperAscendDialog::ServerTime() = {};  // a game that has no server to ask
    ASSERT_TRUE(KelvPlayerVM::Current().CanSuperAscend());
    Click(Shown<KelvMainMenuLevels2>().SuperAscendBtn);
    SuperAscendDialog& dialog = Shown<SuperAscendDialog>();
    EXPECT_EQ(Cards(dialog).size(), 3u);

    // Nothing is chosen yet, and the missing reward is reported ahead of the missing artifacts.
    Click(dialog.SuperAscendBtn);
    EXPECT_EQ(PopupText(), "You must pick a reward");
    Click(dialog.ArtifactRewardToggle);
    // The usual two and one more from the reward.
    EXPECT_EQ(dialog.ArtifactsToKeep(), 3);
    EXPECT_THAT(dialog.ArtifactInstructionLabel->Text(), testing::HasSubstr("You may only keep 3 artifacts."));
    Click(dialog.SuperAscendBtn);
    EXPECT_EQ(PopupText(), "Please select up to 3 artifacts you'd like to keep");

    // The choices are one at a time: choosing another reward gives up the extra artifact.
    Click(dialog.DigSpeedRewardToggle);
    EXPECT_FALSE(dialog.ArtifactRewardToggle->IsOn());
    for (const ButtonRef& card : Cards(dialog)) {
        Click(card);
    }
    Click(dialog.SuperAscendBtn);
    EXPECT_EQ(PopupText(), "You can only keep 2 artifacts through a super ascend.  You have selected 3");
    // A second click on a card takes it out of the selection, which brings three down to the two
    // allowed.
    Click(Cards(dialog).back());
    EXPECT_EQ(dialog.Selected().size(), 2u);

    // From here the choices are valid, so only the lack of a server stops the ascend. The AP is
    // kept to show that nothing was spent.
    const double ap = KelvPlayerVM::Current().AvailableAP;
    Click(dialog.SuperAscendBtn);
    EXPECT_THAT(PopupText(), testing::HasSubstr("not available yet"));
    EXPECT_EQ(KelvLocalStoragePersistence::PresentIndexes().size(), 1u) << "the level in progress is kept";
    EXPECT_TRUE(KelvPlayerVM::Current().CanSuperAscend());
    EXPECT_EQ(KelvPlayerVM::Current().AvailableAP, ap);
    EXPECT_EQ(KelvPlayerVM::Current().SAFasterDigging, 0);
}

TEST_F(SuperAscend, AbandonsEachLevelThenStartsOverWithTheReward) {
    // Replies at once and with no error, which lets the ascend go on to the abandon dialog.
    SuperAscendDialog::ServerTime() = [](StackRef, const auto& reply) { reply(std::nullopt); };
    AskToAscendWith(&SuperAscendDialog::APGainRewardToggle);
    KelvCannibalizeDialog& abandon = Shown<KelvCannibalizeDialog>();
    EXPECT_EQ(abandon.HeaderLabel->Text(), "You must abandon this level to ascend");
    EXPECT_THAT(abandon.TerritoriesCapturedLabel->Text(), testing::StartsWith("0 / "));
    Click(abandon.ConfirmBtn);
    Settle();
    const KelvPlayer& player = KelvPlayerVM::Current();
    // The saved level is gone, the chosen reward counts one, and the player no longer qualifies
    // because the advancements have started over.
    EXPECT_TRUE(KelvLocalStoragePersistence::PresentIndexes().empty());
    EXPECT_EQ(player.SAAdditionalAP, 1);
    EXPECT_FALSE(player.CanSuperAscend());
    EXPECT_EQ(Showing<SuperAscendDialog>(), nullptr);
    // The reply is not tied to this test's dialog, so left in place it would still answer in later
    // tests.
    SuperAscendDialog::ServerTime() = {};
}

TEST_F(SuperAscend, CancellingTheAbandonStopsTheSuperAscend) {
    SuperAscendDialog::ServerTime() = [](StackRef, const auto& reply) { reply(std::nullopt); };
    AskToAscendWith(&SuperAscendDialog::StartingAPRewardToggle);
    // The server has already agreed by now, so the cancel alone is what keeps the level and
    // withholds the reward.
    Click(Shown<KelvCannibalizeDialog>().CancelBtn);
    Settle();
    EXPECT_EQ(KelvLocalStoragePersistence::PresentIndexes().size(), 1u);
    EXPECT_TRUE(KelvPlayerVM::Current().CanSuperAscend());
    EXPECT_EQ(KelvPlayerVM::Current().SAStartingAP, 0);
    SuperAscendDialog::ServerTime() = {};
}

TEST_F(SuperAscend, AServerThatDoesNotAnswerLeavesEveryLevelInProgress) {
    // The levels are given up only once the server has answered, so that a refusal loses nothing.
    int asked = 0;
    // The check sits inside the reply because only there can the order be seen: at this moment the
    // server has been asked but has not answered. The lambda refers to a local count, so it must
    // not outlive the test.
    SuperAscendDialog::ServerTime() = [&](StackRef, const auto& reply) {
        ++asked;
        EXPECT_EQ(Showing<KelvCannibalizeDialog>(), nullptr) << "nothing is abandoned before the answer";
        reply(ServerException(ErrorTypes::CouldNotConnect));
    };
    AskToAscendWith(&SuperAscendDialog::APGainRewardToggle);
    // A failed connection is not tried again by itself.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Showing<KelvCannibalizeDialog>(), nullptr);
    EXPECT_EQ(KelvLocalStoragePersistence::PresentIndexes().size(), 1u);
    EXPECT_TRUE(KelvPlayerVM::Current().CanSuperAscend());
    EXPECT_EQ(KelvPlayerVM::Current().SAAdditionalAP, 0);
    SuperAscendDialog::ServerTime() = {};
}

/// A player back on the Idle main menu with the first level, only just begun, in progress.
struct Ascend : testing::TestWithParam<engine::ScreenInfo>, test::TestApp {
    // The size is given to the app as it is built, so the menus are laid out for it from the
    // start.
    Ascend() : TestApp(GetParam()) {
        Click(Shown<MainMenuScene>().KelvBtn);
        Ui.WaitUntil([&] { return Showing<KelvSessionScene>() != nullptr; });
        Settle();
        Click(Shown<KelvSessionScene>().CloseBtn);
        Settle();
    }

    // Null when there is no cover, which the flash test uses to see both that it came and that it
    // went.
    engine::Object* Cover() const { return Controller().PersistantDialogs().Find("BlackCover"); }
    bool ShowsWords() const {
        return std::ranges::any_of(Controller().PersistantDialogs().GetAllInChildren<engine::Label>(),
                                   [](const engine::Label* label) { return label->Text() == "Ascention!"; });
    }
};

TEST_P(Ascend, AsksToAbandonEvenALevelJustBegunThenFlashes) {
    // The ascend takes 100 of these, and a level with nothing captured adds nothing back, so 50
    // are left at the end.
    KelvPlayerVM::Current().AvailableAP = 150;
    // A count and not a flag, so that continuing twice would fail as well.
    int continued = 0;
    KelvPlayerVM::PromptForAscend(
        Stack(), [&] { ++continued; }, std::nullopt);
    Settle();
    EXPECT_THAT(Shown<Alert>().Text->Text(),
                testing::HasSubstr(" This will also abort the level you have in progress."));
    Click(Shown<Alert>().Buttons.at(0));

    // The abandon dialog, which pays the level's partial AP, and not a question that pays nothing or no question.
    KelvCannibalizeDialog& abandon = Shown<KelvCannibalizeDialog>();
    EXPECT_EQ(abandon.HeaderLabel->Text(), "You must abandon this level to ascend");
    EXPECT_EQ(KelvLocalStoragePersistence::PresentIndexes().size(), 1u);
    // A bare click and a single step, without a Settle, so that the flash is still under way when
    // it is looked for below.
    Ui.Click(abandon.ConfirmBtn);
    Ui.Step();
    EXPECT_TRUE(KelvLocalStoragePersistence::PresentIndexes().empty());
    EXPECT_EQ(KelvPlayerVM::Current().AvailableAP, 50);
    EXPECT_EQ(continued, 1);

    // Black behind the words at the middle of the flash, and nothing left of either once it has passed.
    ASSERT_NE(Cover(), nullptr);
    EXPECT_TRUE(ShowsWords());
    // The cover lets clicks through, so the flash does not hold up what lies beneath it.
    EXPECT_FALSE(Cover()->Get<engine::CanvasGroup>()->BlocksRaycasts());
    Advance(750);
    EXPECT_GT(Cover()->Get<engine::CanvasGroup>()->Alpha(), 0.9f);
    Advance(800);
    Settle();
    EXPECT_EQ(Cover(), nullptr);
    EXPECT_FALSE(ShowsWords());
}
// Giving a level up for a new one, or from its own tab, goes through the same dialog, which pays the partial AP.
TEST_P(Ascend, ALevelGivenUpForAnotherGoesThroughTheAbandonDialog) {
    // The session arrives through a callback, so it is asserted only after Settle. A failed load
    // reports its own reason. Holding the pointer here also lets the test look at the session once
    // the dialog has gone.
    std::shared_ptr<KelvSession> session;
    KelvLocalStoragePersistence::Load(
        Stack(), 0, [&](std::shared_ptr<KelvSession> loaded) { session = std::move(loaded); },
        [](const std::string& why) { ADD_FAILURE() << why; });
    Settle();
    ASSERT_TRUE(session);
    // Set by the last callback alone, so it tells that the confirmation reached the caller.
    bool confirmed = false;
    ASSERT_TRUE(KelvUtility::GetScenes().Abandon(Stack(), "Give it up?", session, true, [&] { confirmed = true; }));
    KelvCannibalizeDialog& abandon = Shown<KelvCannibalizeDialog>();
    EXPECT_EQ(abandon.HeaderLabel->Text(), "Give it up?");
    Settle();
    EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty());
    Click(abandon.ConfirmBtn);
    EXPECT_TRUE(confirmed);
    EXPECT_TRUE(session->FinishedDateOpt) << "the level is over once it is given up";
    EXPECT_EQ(Showing<KelvCannibalizeDialog>(), nullptr);
}
// The test names come from the shape of the screen: wider than high is Desktop, anything else
// Phone. Names within a suite must be unique, so a third size would need a name of its own.
INSTANTIATE_TEST_SUITE_P(AtBothSizes, Ascend, testing::Values(test::kDesktopScreen, test::kPhoneScreen),
                         [](const auto& info) { return info.param.Size.x > info.param.Size.y ? "Desktop" : "Phone"; });

}  // namespace
}  // namespace quorvel
