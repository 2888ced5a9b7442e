#include <chrono>
#include <stdexcept>

#include <gtest/gtest.h>

#include "client/idle/battles/kelv_battle_menu.hpp"
#include "client/idle/menu/challenges/kelv_main_menu_challenges.hpp"
#include "client/idle/menu/kelv_main_menu.hpp"
#include "client/idle/session/kelv_session_scene.hpp"
#include "client/idle/session/tutorial/kelv_tutorial.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "client/idle/tabs/debug/kelv_tab_body_debug.hpp"
#include "client/idle/tabs/kelv_tabs.hpp"
#include "client/idle/tabs/powers/kelv_tab_body_iap.hpp"
#include "client/map/view/map_render_root.hpp"
#include "client/platform/application/debug_switches.hpp"
#include "client/screens/account/coins/coin_wheel.hpp"
#include "client/screens/main_menu/main_menu_scene.hpp"
#include "client/ui/dialogs/dialog.hpp"
#include "client/ui/dialogs/pointer_dialogs.hpp"
#include "client/ui/navigation/shell_hooks.hpp"
#include "client/ui/widgets/sliding_tabs.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/toggle.hpp"
#include "engine/scene/object.hpp"
#include "server/accounts/accounts.hpp"
#include "server/game_server.hpp"
#include "server/net/server_core.hpp"
#include "server/net/server_options.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/foundation/time/time_span.hpp"
#include "shared/idle/player/kelv_advancements.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/protocol/players/player_flags.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "tests/support/app/online_fixture.hpp"

// Every screen of the Idle mode that asks the server for what it shows, reached by clicks while signed in, is laid
// out without a fault at the desktop's size and the phone's, each at 1x and 2x; so are the developers' page and the
// coin wheel. With QUORVEL_SCREENSHOTS naming a folder, each is also saved there at every size. The battle itself,
// the arenas, the clan's requests, super-ascending and the gifts are looked at, at the same sizes, by their own
// journeys beside this file.

namespace quorvel {
namespace {

struct IdleScreens : test::OnlineFixture {
    IdleScreens()
        : OnlineFixture([](server::ServerOptions& options) {
              options.IdleBattles.DesiredPlayers = 2;
              options.IdleBattles.Countdown = std::chrono::seconds(2);
              options.IdleBattles.GameLengthMinutes = 1;
          }) {
        LookSizes = test::kEverySize;
    }

    bool Shows(const engine::ButtonRef& button) const { return button && button->Owner().IsActiveInHierarchy(); }

    /// A page of the Idle menu, once it has slid into place.
    void OpenPage(engine::ButtonRef& button) {
        Click(button);
        KelvMainMenu& menu = Game().Shown<KelvMainMenu>();
        Game().Ui.WaitUntil([&] { return !menu.MainContainer->IsAnimating(); });
        Await();
    }

    /// The page of that class that shows within the screen; an earlier one may stay below with pages of its own.
    template <class Body>
    Body& ShowingIn(const KelvSessionScene& scene) {
        for (Body* each : scene.Owner().template GetAllInChildren<Body>()) {
            if (each->Owner().IsActiveInHierarchy()) {
                return *each;
            }
        }
        throw std::runtime_error("the page is not showing");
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
    // A developer's account, for which the panel has a page of its own.
    SignIn::CurrentPlayer().Flags.Enable(PlayerFlags::KelvDebugMode);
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
    KelvTabBodyIAP& powers = ShowingIn<KelvTabBodyIAP>(scene);
    EXPECT_EQ(powers.NumCoinsLabel->Text().rfind("You have ", 0), 0u) << powers.NumCoinsLabel->Text();
    Click(powers.Rows().begin()->second->UseBtn);
    Look("idle-online-buy-power");
    CloseDialogs();

    // The developers' page, and what it opens that a player otherwise meets only after a long wait.
    ASSERT_TRUE(Shows(scene.Tabs->DebugBtn));
    Click(scene.Tabs->DebugBtn);
    Game().Advance(400);
    KelvTabBodyDebug& debug = ShowingIn<KelvTabBodyDebug>(scene);
    Look("idle-online-tab-debug");
    Click(debug.DebugIdleTimeDialog);
    Look("idle-online-idle-time");
    CloseDialogs();
    // A balloon points where it was made, so the reminder is closed and made again at each size.
    Click(debug.TestNag);
    Look("idle-online-sign-up-nag", [&] { Click(debug.TestNag); });
    CloseDialogs();
    Click(scene.Tabs->CloseTabsBtn);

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

    // A later level, where the coin wheel is offered once the server allows a spin; a test stands in for the
    // rewarded advert that it asks for.
    const PlayerIDType ivo = SignIn::CurrentPlayer().ID;
    Server->Core().Db.Write([&](server::Transaction& db) {
        server::Accounts accounts(db);
        server::Account account = accounts.Get(ivo);
        account.Player.NextPossibleWheelSpin = TimeZk::UtcNow() - TimeSpan::FromHours(1);
        accounts.Save(account);
    });
    SignIn::CurrentPlayer().CanSpinWheel = true;
    CoinWheelDialog::EnabledInAutomatedTests() = true;
    ConfigurationVM::SetAutomatedTest(true);
    KelvPlayer& player = KelvPlayerVM::Current();
    player.Levels[KelvLevelIDType(1)].TimesWon = 1;
    player.HighestLevelWon = KelvLevelIDType(1);
    KelvPlayerVM::Save("screens", true);
    OpenPage(menu.LevelsBtn);
    menu.Refresh();
    Await();
    ASSERT_TRUE(menu.Levels->LevelButtons().contains(2));
    Click(menu.Levels->LevelButtons().at(2));
    Click(Game().Shown<KelvLevelOnPathDialog>().PlayResumeBtn);
    Game().Ui.WaitUntil(
        [&] {
            const KelvSessionScene* shown = Game().Showing<KelvSessionScene>();
            return shown && shown->Session->LevelID == KelvLevelIDType(2);
        },
        TimeSpan::FromSeconds(30));
    Await();
    KelvSessionScene& second = Game().Shown<KelvSessionScene>();
    second.DismissAllBalloons();
    Game().Ui.WaitUntil([&] { return Shows(second.CoinWheelBtn); }, TimeSpan::FromSeconds(20));
    Click(second.CoinWheelBtn);
    Look("idle-online-coin-wheel");
    Click(Game().Shown<CoinWheelDialog>().SpinBtn);
    Click("Wheel");
    Game().Ui.WaitUntil([&] { return Game().Ui.HasTextContaining("You won!"); }, TimeSpan::FromSeconds(20));
    Look("idle-online-coin-wheel-result");
    Click("Okay");
}

TEST_F(IdleScreens, OffersTheThreeDMapFromTheSecondLevelOnAndOpensTheLevelAgainDrawnSo) {
    Start();
    SignUp("Tia Threed", "tia@idle-threed.example", "Idle-Threed-4410");
    SignIn::CurrentPlayer().Level = Try3dDialog::kLeastLevel;
    ASSERT_TRUE(Shell().MapsAreFlat());
    Click(Game().Shown<MainMenuScene>().KelvBtn);
    Game().Ui.WaitUntil([&] { return Game().Showing<KelvSessionScene>() != nullptr; }, TimeSpan::FromSeconds(20));
    Await();
    KelvSessionScene& first = Game().Shown<KelvSessionScene>();
    first.Tutorial()->AbortIfRunning();
    first.DismissAllBalloons();
    Game().Advance(Try3dDialog::kDelayMilliseconds + 500);
    EXPECT_EQ(Game().Showing<Try3dDialog>(), nullptr) << "the first level teaches the game, flat";

    Click(first.CloseBtn);
    ASSERT_NE(Game().Showing<KelvMainMenu>(), nullptr);
    KelvMainMenu& menu = Game().Shown<KelvMainMenu>();
    KelvPlayer& player = KelvPlayerVM::Current();
    player.Levels[KelvLevelIDType(1)].TimesWon = 1;
    player.HighestLevelWon = KelvLevelIDType(1);
    KelvPlayerVM::Save("screens", true);
    menu.Refresh();
    Await();
    Click(menu.Levels->LevelButtons().at(2));
    Click(Game().Shown<KelvLevelOnPathDialog>().PlayResumeBtn);
    Game().Ui.WaitUntil(
        [&] {
            const KelvSessionScene* shown = Game().Showing<KelvSessionScene>();
            return shown && shown->Session->LevelID == KelvLevelIDType(2);
        },
        TimeSpan::FromSeconds(30));
    Await();
    KelvSessionScene& second = Game().Shown<KelvSessionScene>();
    const std::shared_ptr<KelvSession> session = second.Session;
    second.DismissAllBalloons();
    Game().Ui.WaitUntil([&] { return Game().Showing<Try3dDialog>() != nullptr; }, TimeSpan::FromSeconds(10));
    Look("idle-online-try-3d");
    Click(Game().Shown<Try3dDialog>().OkayBtn);
    EXPECT_FALSE(Shell().MapsAreFlat());
    Game().Ui.WaitUntil(
        [&] {
            const KelvSessionScene* shown = Game().Showing<KelvSessionScene>();
            return shown && shown != &second;
        },
        TimeSpan::FromSeconds(30));
    EXPECT_EQ(Game().Shown<KelvSessionScene>().Session, session) << "the same level, opened again";
}

TEST_F(IdleScreens, TheDevelopersAutoPlayTakesTheFreeConquestsThatTheirWordsAsk) {
    Start();
    SignUp("Ada Autoplay", "ada@idle-autoplay.example", "Idle-Autoplay-7731");
    SignIn::CurrentPlayer().Flags.Enable(PlayerFlags::KelvDebugMode);
    // Without conquests of its own, what the automatic player takes is only what the words ask for.
    DebugWords::Set("NoConquer,FakeConquer_2,DisableZoomModifier");
    Click(Game().Shown<MainMenuScene>().KelvBtn);
    Game().Ui.WaitUntil([&] { return Game().Showing<KelvSessionScene>() != nullptr; }, TimeSpan::FromSeconds(20));
    Await();
    KelvSessionScene& scene = Game().Shown<KelvSessionScene>();
    scene.Tutorial()->AbortIfRunning();
    scene.DismissAllBalloons();
    Click(scene.Tabs->DebugBtn);
    Game().Advance(400);
    KelvTabBodyDebug& debug = ShowingIn<KelvTabBodyDebug>(scene);
    EXPECT_TRUE(scene.MapRender->VM().DisableZoomModifier);

    const std::size_t before = scene.SessionPlayer->TerritoriesOwned().size();
    Game().Advance(1000);
    EXPECT_EQ(scene.SessionPlayer->TerritoriesOwned().size(), before) << "nothing while the automatic player rests";
    Click(debug.DebugAutoPlayToggle);
    ASSERT_TRUE(debug.DebugAutoPlayToggle->IsOn());
    const double armies = scene.SessionPlayer->Armies;
    Game().Advance(1000);
    const std::size_t after = scene.SessionPlayer->TerritoriesOwned().size();
    EXPECT_GE(after, before + 2);
    EXPECT_EQ((after - before) % 2, 0u) << "two at each step";
    EXPECT_GE(scene.SessionPlayer->Armies, armies) << "for free";
}

}  // namespace
}  // namespace quorvel
