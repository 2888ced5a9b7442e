/*
 * Defines gallery samples that bring a whole app under test to one Idle page, dialog or alert and
 * leave it showing. Each sample is a name with a function that keeps a TestApp in the driver,
 * prepares state, opens the window and settles. Some go through OpenMenu, which needs a first
 * level opened and closed again; the others use a restart, a running level or the nag's own
 * opener. State goes into the current player or the local storage before the step that shows it.
 */
#include "client/idle/dialogs/super_ascend/kelv_super_ascend_dialog.hpp"
#include "client/idle/dialogs/update_all/kelv_update_all_dialog.hpp"
#include "client/idle/menu/kelv_main_menu.hpp"
#include "client/idle/nag/kelv_nag_scene.hpp"
#include "client/idle/session/kelv_session_scene.hpp"
#include "client/idle/store/kelv_local_storage_persistence.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "client/platform/openers/idle.hpp"
#include "client/screens/main_menu/main_menu_scene.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/toggle.hpp"
#include "engine/scene/object.hpp"
#include "shared/idle/artifacts/kelv_artifact.hpp"
#include "shared/idle/player/kelv_advancements.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/viewmodels/session/server_time_vm.hpp"
#include "shared/viewmodels/storage/local_storage_vm.hpp"
#include "tests/support/app/test_app.hpp"
#include "tools/gallery/sample.hpp"
#include "tools/gallery/samples/idle_levels.hpp"

// The pages and dialogs that the Idle main menu opens, for a player some way into the mode.
namespace quorvel::gallery {
namespace {

using test::Driver;
using test::TestApp;

/// Back on the Idle main menu once the first level has opened.
void OpenMenu(TestApp& game) {
    game.Click(OpenTheFirstLevel(game).CloseBtn);
    game.Settle();
}

const Sample kChallengesOpen("idle/challenges-open", [](Driver& ui) {
    TestApp& game = ui.Keep<TestApp>(ui);
    OpenMenu(game);
    KelvPlayer& player = KelvPlayerVM::Current();
    player.AP[KelvAPType::AutoConquer] = KelvAP{};
    // Level 3 is left out on purpose of the set, so a level that is not defeated lies between
    // defeated ones.
    for (const int defeated : {1, 2, 4}) {
        player.ChallengeLevelsDefeated.insert(KelvChallengeLevelIDType(defeated));
    }
    game.Click(game.Shown<KelvMainMenu>().ChallengesBtn);
    game.Settle();
});

const Sample kUpdateAll("idle/update-all", [](Driver& ui) {
    TestApp& game = ui.Keep<TestApp>(ui);
    OpenMenu(game);
    KelvPlayerVM::Current().RewardsEarned.insert("UpdateAllBtn");
    // Sets the last tick 95 minutes before the server's time, so the session has that much to
    // catch up on. front() needs a session in memory, and OpenMenu has opened a level by now.
    KelvLocalStoragePersistence::AllInMemory().front()->LastTick =
        ServerTimeVM::UtcNowST().Subtract(TimeSpan::FromMinutes(95));
    // The player was changed behind the menu's back, so it has to be refreshed before the button
    // is looked up and clicked.
    game.Shown<KelvMainMenu>().Refresh();
    game.Settle();
    game.Click(game.Shown<KelvMainMenuLevels2>().UpdaterBtn);
    KelvUpdateAllDialog& dialog = game.Shown<KelvUpdateAllDialog>();
    // The dialog works on over several frames, so the sample waits for its own word that it is
    // done before settling.
    game.Ui.WaitUntil([&] { return dialog.Finished(); });
    game.Settle();
});

// The word of a damaged player file, as the game starts, and of a level that failed in play, over the menu.
const Sample kDamagedPlayer("idle/damaged-player", [](Driver& ui) {
    TestApp& game = ui.Keep<TestApp>(ui);
    KelvPlayerVM::Create();
    // The text opens a tag and never closes it, so it cannot be read as a whole player. It is
    // written after Create and before Restart, so that the new start is what finds it.
    LocalStorageVM::PlayerSpecificBucket()->SetValue(std::string(KelvPlayerVM::PlayerKey), std::string("<h Avail"));
    game.Restart();
    game.Ui.WaitUntil([&] { return game.AlertText().has_value(); });
    game.Settle();
});

const Sample kLevelStopped("idle/level-stopped", [](Driver& ui) {
    TestApp& game = ui.Keep<TestApp>(ui);
    // The balance is made negative directly in the running session, and the alert is then left to
    // come up by itself as the level goes on.
    OpenTheFirstLevel(game).SessionPlayer->Money = -1;
    game.Ui.WaitUntil([&] { return game.AlertText().has_value(); });
    game.Settle();
});

const Sample kNag("idle/nag", [](Driver& ui) {
    TestApp& game = ui.Keep<TestApp>(ui);
    Open::KelvNag(game.Stack(), [] {});
    game.Settle();
});

const Sample kNagAskAgain("idle/nag-ask-again", [](Driver& ui) {
    TestApp& game = ui.Keep<TestApp>(ui);
    // The count is stored under the scene's own key before the nag opens, because the scene can
    // only take account of what is there by then.
    LocalStorageVM::PlayerSpecificBucket()->SetValue(KelvNagScene::TimesKey, std::int32_t(3));
    Open::KelvNag(game.Stack(), [] {});
    game.Settle();
    game.Click(game.Shown<KelvNagScene>().MaybeLaterBtn);
    game.Settle();
});

/// A player who has spent enough in the last phase of advancements, with a few artifacts.
void ReadyToSuperAscend(TestApp& game) {
    OpenMenu(game);
    KelvPlayer& player = KelvPlayerVM::Current();
    for (const KelvAPTemplate& kind : KelvAPTemplate::All()) {
        // One advancement of phase 4 gets the whole threshold and the loop stops, so the phase
        // reaches the needed total however many advancements it has.
        if (kind.Phase == 4) {
            player.AP[kind.ID] = KelvAP{.TotalAPSpentUpgrading = KelvPlayer::Phase4APToSuperAscend};
            break;
        }
    }
    for (const auto id : {KelvArtifactID::Active_AdvanceTimeByMinutes, KelvArtifactID::Active_FieldHospital}) {
        player.UnequippedArtifacts.push_back(KelvArtifact::Create(id, KelvArtifactRarity{}));
    }
    game.Shown<KelvMainMenu>().Refresh();
    game.Settle();
    game.Click(game.Shown<KelvMainMenuLevels2>().SuperAscendBtn);
    game.Settle();
}

const Sample kSuperAscend("idle/super-ascend", [](Driver& ui) {
    TestApp& game = ui.Keep<TestApp>(ui);
    ReadyToSuperAscend(game);
    SuperAscendDialog& dialog = game.Shown<SuperAscendDialog>();
    game.Click(dialog.ArtifactRewardToggle);
    game.Click(dialog.ArtifactButtons.front());
    game.Settle();
});

const Sample kAbandonLevel("idle/abandon-level", [](Driver& ui) {
    TestApp& game = ui.Keep<TestApp>(ui);
    ReadyToSuperAscend(game);
    // Replies at once with no time in place of asking for the server's. It must be set before the
    // click on SuperAscendBtn, which is the step that needs the answer.
    SuperAscendDialog::ServerTime() = [](StackRef, const auto& reply) { reply(std::nullopt); };
    SuperAscendDialog& dialog = game.Shown<SuperAscendDialog>();
    game.Click(dialog.APGainRewardToggle);
    game.Click(dialog.ArtifactButtons.front());
    game.Click(dialog.SuperAscendBtn);
    game.Settle();
});

}  // namespace
}  // namespace quorvel::gallery
