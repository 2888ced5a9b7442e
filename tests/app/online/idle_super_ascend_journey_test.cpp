#include <gtest/gtest.h>

#include "client/idle/dialogs/super_ascend/kelv_cannibalize_dialog.hpp"
#include "client/idle/dialogs/super_ascend/kelv_super_ascend_dialog.hpp"
#include "client/idle/menu/kelv_main_menu.hpp"
#include "client/idle/session/kelv_session_scene.hpp"
#include "client/idle/store/kelv_local_storage_persistence.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "client/screens/main_menu/main_menu_scene.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/toggle.hpp"
#include "server/game_server.hpp"
#include "shared/idle/artifacts/kelv_artifact.hpp"
#include "shared/idle/player/kelv_advancements.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "tests/support/app/online_fixture.hpp"

namespace quorvel {
namespace {

/// A player at the end of the advancements, on the Idle menu with the first level in progress.
struct AnIdleSuperAscend : test::OnlineFixture {
    AnIdleSuperAscend() { LookSizes = test::kEverySize; }

    void ReachTheEnd() {
        Start();
        Click(Game().Shown<MainMenuScene>().KelvBtn);
        Game().Ui.WaitUntil([&] { return Game().Showing<KelvSessionScene>() != nullptr; }, TimeSpan::FromSeconds(20));
        Await();
        Click(Game().Shown<KelvSessionScene>().CloseBtn);
        Await();
        KelvPlayer& player = KelvPlayerVM::Current();
        for (const KelvAPTemplate& kind : KelvAPTemplate::All()) {
            if (kind.Phase == 4) {
                player.AP[kind.ID] = KelvAP{.TotalAPSpentUpgrading = KelvPlayer::Phase4APToSuperAscend};
                break;
            }
        }
        player.UnequippedArtifacts.push_back(
            KelvArtifact::Create(KelvArtifactID::Active_FieldHospital, KelvArtifactRarity{}));
        Game().Shown<KelvMainMenu>().Refresh();
        Game().Settle();
    }

    /// Chooses more AP and the one artifact, and asks to super ascend, waiting up to `answerWithin` of the game's
    /// time for the answer. With a name, the choices are looked at first under it.
    void AskToSuperAscend(TimeSpan answerWithin = TimeSpan::FromSeconds(20), const std::string& look = {}) {
        Click(Game().Shown<KelvMainMenuLevels2>().SuperAscendBtn);
        SuperAscendDialog& dialog = Game().Shown<SuperAscendDialog>();
        Click(dialog.APGainRewardToggle);
        Click(dialog.ArtifactButtons.front());
        if (!look.empty()) {
            Look(look);
        }
        Game().Click(dialog.SuperAscendBtn);
        Game().Ui.WaitUntil([&] { return !Game().WaitText(); }, answerWithin);
        Game().Settle();
    }
};

TEST_F(AnIdleSuperAscend, StartsOverOnceTheServerHasAnswered) {
    ReachTheEnd();
    AskToSuperAscend(TimeSpan::FromSeconds(20), "idle-super-ascend");
    Look("idle-super-ascend-abandon");
    KelvCannibalizeDialog& abandon = Game().Shown<KelvCannibalizeDialog>();
    Click(abandon.ConfirmBtn);
    Await();
    const KelvPlayer& player = KelvPlayerVM::Current();
    EXPECT_EQ(player.SAAdditionalAP, 1);
    EXPECT_FALSE(player.CanSuperAscend());
    EXPECT_TRUE(KelvLocalStoragePersistence::PresentIndexes().empty());
}

TEST_F(AnIdleSuperAscend, LosesNothingWhenTheServerCannotBeReached) {
    ReachTheEnd();
    Server->Stop();
    // A request to a server that has gone fails at the message time-out, 65 s of the game's time.
    AskToSuperAscend(TimeSpan::FromSeconds(90));
    EXPECT_EQ(Game().Showing<KelvCannibalizeDialog>(), nullptr) << "no level is given up before the server answers";
    EXPECT_EQ(KelvLocalStoragePersistence::PresentIndexes().size(), 1U);
    EXPECT_TRUE(KelvPlayerVM::Current().CanSuperAscend());
    EXPECT_EQ(KelvPlayerVM::Current().SAAdditionalAP, 0);
    EXPECT_NE(Game().Showing<SuperAscendDialog>(), nullptr) << "the choices stay, to try again";
    Look("idle-super-ascend-unreachable");
}

}  // namespace
}  // namespace quorvel
