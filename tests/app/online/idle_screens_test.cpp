#include <chrono>

#include <gtest/gtest.h>

#include "client/idle/battles/kelv_battle_menu.hpp"
#include "client/idle/menu/challenges/kelv_main_menu_challenges.hpp"
#include "client/idle/menu/kelv_main_menu.hpp"
#include "client/idle/session/kelv_session_scene.hpp"
#include "client/idle/session/tutorial/kelv_tutorial.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "client/idle/tabs/kelv_tabs.hpp"
#include "client/idle/tabs/powers/kelv_tab_body_iap.hpp"
#include "client/screens/main_menu/main_menu_scene.hpp"
#include "client/ui/dialogs/dialog.hpp"
#include "client/ui/widgets/sliding_tabs.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/scene/object.hpp"
#include "server/net/server_options.hpp"
#include "shared/foundation/time/time_span.hpp"
#include "shared/idle/player/kelv_advancements.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "tests/support/app/online_fixture.hpp"

// Every screen of the Idle mode that asks the server for what it shows, reached by clicks while signed in, is laid
// out without a fault at the desktop's size and the phone's. With QUORVEL_SCREENSHOTS naming a folder, each is also
// saved there at both sizes. The battle itself, the arenas, the clan's requests, super-ascending and the gifts are
// looked at by their own journeys beside this file.

namespace quorvel {
namespace {

struct IdleScreens : test::OnlineFixture {
    IdleScreens()
        : OnlineFixture([](server::ServerOptions& options) {
              options.IdleBattles.DesiredPlayers = 2;
              options.IdleBattles.Countdown = std::chrono::seconds(2);
              options.IdleBattles.GameLengthMinutes = 1;
          }) {}

    bool Shows(const engine::ButtonRef& button) const { return button && button->Owner().IsActiveInHierarchy(); }

    /// A page of the Idle menu, once it has slid into place.
    void OpenPage(engine::ButtonRef& button) {
        Click(button);
        KelvMainMenu& menu = Game().Shown<KelvMainMenu>();
        Game().Ui.WaitUntil([&] { return !menu.MainContainer->IsAnimating(); });
        Await();
    }

    void CloseDialogs() {
        for (int step = 0; step < 4 && Game().Showing<Dialog>(); ++step) {
            Back();
        }
    }
};

TEST_F(IdleScreens, EachIsReachedByClicksAndLaidOutAtBothSizes) {
    Start();
    SignUp("Ivo Screens", "ivo@idle-screens.example", "Idle-Screens-5521");
    Click(Game().Shown<MainMenuScene>().KelvBtn);
    Game().Ui.WaitUntil([&] { return Game().Showing<KelvSessionScene>() != nullptr; }, TimeSpan::FromSeconds(20));
    Await();
    KelvSessionScene& scene = Game().Shown<KelvSessionScene>();
    scene.Tutorial()->AbortIfRunning();
    scene.DismissAllBalloons();
    Look("idle-online-first-level");

    // The powers tab tells a signed-in player the coins that the account holds.
    Click(scene.Tabs->IAPBtn);
    Game().Advance(400);
    Look("idle-online-tab-powers");
    KelvTabBodyIAP* powers = nullptr;
    for (KelvTabBodyIAP* each : scene.Owner().GetAllInChildren<KelvTabBodyIAP>()) {
        if (each->Owner().IsActiveInHierarchy()) {
            powers = each;
        }
    }
    ASSERT_NE(powers, nullptr);
    EXPECT_EQ(powers->NumCoinsLabel->Text().rfind("You have ", 0), 0u) << powers->NumCoinsLabel->Text();
    Click(powers->Rows().begin()->second->UseBtn);
    Look("idle-online-buy-power");
    CloseDialogs();
    Click(scene.Tabs->CloseTabsBtn);
    if (Shows(scene.CoinWheelBtn)) {
        Click(scene.CoinWheelBtn);
        Look("idle-online-coin-wheel");
        CloseDialogs();
    }

    // The menu's pages, which the server fills.
    Click(scene.CloseBtn);
    ASSERT_NE(Game().Showing<KelvMainMenu>(), nullptr);
    Look("idle-online-menu-levels");
    KelvMainMenu& menu = Game().Shown<KelvMainMenu>();
    OpenPage(menu.ChallengesBtn);
    Game().Ui.WaitUntil([&] { return menu.Challenges->GetInChildren<KelvMainMenuChallenges>() != nullptr; },
                        TimeSpan::FromSeconds(20));
    Await();
    Look("idle-online-menu-challenges");
    OpenPage(menu.BattlesBtn);
    Look("idle-online-menu-battles-locked");

    // Battles are for players who bought automatic conquest.
    KelvPlayerVM::Current().AP[KelvAPType::AutoConquer] = KelvAP{};
    OpenPage(menu.LevelsBtn);
    OpenPage(menu.BattlesBtn);
    KelvMainMenuBattles& battles = *menu.Battles->GetInChildren<KelvMainMenuBattles>();
    Game().Ui.WaitUntil([&] { return battles.BattleID().has_value(); }, TimeSpan::FromSeconds(20));
    Await();
    Look("idle-online-menu-battles");
    ASSERT_TRUE(Shows(battles.RewardsBtn));
    Click(battles.RewardsBtn);
    ASSERT_NE(Game().Showing<KelvBattleRewardsScene>(), nullptr);
    Look("idle-online-battle-rewards");
    Back();
    ASSERT_NE(Game().Showing<KelvMainMenu>(), nullptr);

    // Waiting for the others, then leaving before the battle starts.
    Click(battles.JoinBtn);
    Game().Ui.WaitUntil([&] { return Game().Showing<KelvBattleWaitingScene>() != nullptr; });
    Game().Ui.WaitUntil([&] { return Game().Ui.HasTextContaining("Waiting for players"); }, TimeSpan::FromSeconds(20));
    Look("idle-online-battle-waiting");
    Click(Game().Shown<KelvBattleWaitingScene>().CancelBtn);
    Game().Ui.WaitUntil([&] { return Game().Showing<KelvBattleWaitingScene>() == nullptr; }, TimeSpan::FromSeconds(20));
    Await();
    Look("idle-online-battle-left");
}

}  // namespace
}  // namespace quorvel
