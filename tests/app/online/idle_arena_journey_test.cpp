#include <algorithm>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "client/idle/dialogs/counters/kelv_counter_dialogs.hpp"
#include "client/idle/menu/arenas/kelv_arena_banner.hpp"
#include "client/idle/menu/arenas/kelv_arena_dialog.hpp"
#include "client/idle/menu/arenas/kelv_arena_manager.hpp"
#include "client/idle/menu/kelv_main_menu.hpp"
#include "client/idle/session/balloons/kelv_balloon.hpp"
#include "client/idle/session/kelv_session_scene.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "client/idle/tabs/inspect/kelv_tab_body_inspect.hpp"
#include "client/live/live_screen.hpp"
#include "client/map/view/map_camera.hpp"
#include "client/map/view/map_render_root.hpp"
#include "client/platform/logging/logging.hpp"
#include "client/screens/account/sign_in/sign_in_scenes.hpp"
#include "client/screens/main_menu/main_menu_scene.hpp"
#include "client/screens/quickmatch/quickmatch_waiting_scene.hpp"
#include "engine/canvas/canvas_passes.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/input_field.hpp"
#include "engine/scene/object.hpp"
#include "server/game_server.hpp"
#include "server/net/server_core.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/idle/levels/kelv_level.hpp"
#include "shared/idle/levels/kelv_reward_location.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/idle/session/kelv_session_player.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/protocol/messaging/auth.hpp"
#include "shared/protocol/quickmatch/quickmatch_records.hpp"
#include "shared/protocol/requests/game_action_requests.hpp"
#include "shared/protocol/requests/quickmatch_requests.hpp"
#include "shared/protocol/requests/sign_in_requests.hpp"
#include "shared/viewmodels/live/game_links.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "tests/support/app/online_fixture.hpp"
#include "tests/support/driver/at_both_sizes.hpp"
#include "tests/support/game_server/wire_client.hpp"

namespace quorvel {
namespace {

constexpr const char* kPassword = "Arena-Sands-5521";

/// An Idle player on the second level, the first whose arenas stand on the path, played against Bob on the duel of
/// the server's own quick-match pool.
struct AnIdleArena : test::OnlineFixture {
    AnIdleArena() { LookSizes = test::kEverySize; }

    KelvSessionScene& OpenIdle() {
        Click(Game().Shown<MainMenuScene>().KelvBtn);
        Game().Ui.WaitUntil(
            [&] { return Game().Showing<KelvSessionScene>() != nullptr || Game().Showing<KelvMainMenu>() != nullptr; },
            TimeSpan::FromSeconds(20));
        Await();
        return Game().Shown<KelvSessionScene>();
    }

    /// The first level counts as won, and the second is opened, or resumed, from the level path.
    KelvSessionScene& OpenTheSecondLevel() {
        // After a restart the game opens on the Idle mode by itself, as Ann has played it here.
        if (MainMenuScene* menu = Game().Showing<MainMenuScene>()) {
            Click(menu->KelvBtn);
        }
        Game().Ui.WaitUntil(
            [&] { return Game().Showing<KelvSessionScene>() != nullptr || Game().Showing<KelvMainMenu>() != nullptr; },
            TimeSpan::FromSeconds(20));
        Await();
        if (KelvSessionScene* open = Game().Showing<KelvSessionScene>()) {
            if (open->Session->LevelID == KelvLevelIDType(2)) {
                return *open;
            }
            Click(open->CloseBtn);
            Await();
        }
        KelvPlayer& player = KelvPlayerVM::Current();
        if (!player.HighestLevelWon) {
            player.HighestLevelWon = KelvLevelIDType(1);
            player.Levels[KelvLevelIDType(1)].TimesWon = 1;
            KelvPlayerVM::Save("ArenaJourney", true);
        }
        Game().Shown<KelvMainMenu>().Refresh();
        Game().Settle();
        Click(Game().Shown<KelvMainMenuLevels2>().LevelButtons().at(2));
        Game().Settle();
        Click(Game().Shown<KelvLevelOnPathDialog>().PlayResumeBtn);
        Game().Ui.WaitUntil(
            [&] {
                const KelvSessionScene* scene = Game().Showing<KelvSessionScene>();
                return scene && scene->Session->LevelID == KelvLevelIDType(2);
            },
            TimeSpan::FromSeconds(20));
        Await();
        return Game().Shown<KelvSessionScene>();
    }

    /// The level's first arena, as it ships; with `take`, the player taps a way across the map to its land and takes
    /// it, which offers the arena.
    void FindTheArena(KelvSessionScene& scene, bool take = true) {
        const auto arenas = scene.Session->Level().AllArenasWithLocations();
        ASSERT_FALSE(arenas.empty()) << "the second level holds arenas";
        Arena = *arenas.front().second;
        ArenaLand = KelvRewardLocation(arenas.front().first).TerritoryID();
        ASSERT_EQ(Arena.TemplateID, Duel) << "on the duel of the pool";
        KelvSessionPlayer& player = *scene.SessionPlayer;
        Reward = Arena.Reward.ActualMoney(player) * player.ArenaMultiplier();
        ASSERT_GT(Reward, 0);
        if (!take) {
            return;
        }
        // The player has saved up armies enough for the whole way.
        player.Armies = 1e15;
        const PointVM goal = scene.Session->Map().Territories.at(ArenaLand).MiddlePoint();
        for (int step = 0; step < 60 && !player.CanConquer(ArenaLand, true); ++step) {
            // The nearest land on the frontier, towards the arena.
            const std::vector<TerritoryIDType> frontier = scene.FrontierTerritories();
            ASSERT_FALSE(frontier.empty());
            const auto distance = [&](TerritoryIDType id) {
                const PointVM at = scene.Session->Map().Territories.at(id).MiddlePoint();
                return (at.X - goal.X) * (at.X - goal.X) + (at.Y - goal.Y) * (at.Y - goal.Y);
            };
            TakeByTap(scene, *std::ranges::min_element(frontier, {}, distance));
            ASSERT_EQ(Game().Showing<KelvArenaDialog>(), nullptr) << "no arena on the way";
        }
        TakeByTap(scene, ArenaLand);
        ASSERT_TRUE(player.OwnsLocation(arenas.front().first));
        ASSERT_NE(Game().Showing<KelvArenaDialog>(), nullptr) << "taking the arena's land offers the arena";
        // What the conquests brought stands in balloons over the map: both they and the offer are put away, so that
        // the arena is offered from its land.
        Click(Game().Shown<KelvArenaDialog>().CloseBtn);
        scene.DismissAllBalloons();
        Game().Settle();
    }

    /// Taps a territory on the map to take it. Where it is out of sight or under a panel, the camera goes to it
    /// first, as the player would pan there; what the conquest before brought is read and closed.
    void TakeByTap(KelvSessionScene& scene, TerritoryIDType id) {
        scene.DismissAllBalloons();
        Game().Settle();
        const auto point = [&] {
            const PointVM middle = scene.Session->Map().Territories.at(id).MiddlePoint();
            return scene.MapRender->MapCamera().MapToScreen({middle.X / 100, -middle.Y / 100, 0});
        };
        const engine::Object* hit = engine::HitTest(point());
        if (!hit || hit->Name() != "MapArea") {
            const TerritoryIDType ids[] = {id};
            bool arrived = false;
            scene.MapRender->MapCamera().AnimateTo(scene.MapRender->GetBoundsWorld(ids),
                                                   [&arrived] { arrived = true; });
            Game().Ui.WaitUntil([&arrived] { return arrived; });
            Game().Settle();
        }
        Game().Ui.ClickAt(point());
        Game().Settle();
        ASSERT_TRUE(scene.SessionPlayer->Owns(id)) << "the tap took " << id.ToString();
    }

    /// The arena's land, tapped on the map, is inspected in its tab, whose Play offers the arena.
    KelvArenaDialog& OfferFromItsLand() {
        Level().TerritoryClicked(ArenaLand);
        Game().Settle();
        engine::Button* play = nullptr;
        for (engine::Button* button : Game().Shown<KelvTabBodyInspect>().Owner().GetAllInChildren<engine::Button>()) {
            if (button->Text() == "Play") {
                play = button;
            }
        }
        EXPECT_NE(play, nullptr) << "the inspected land offers its arena";
        if (play) {
            Click(*play);
            Game().Settle();
        }
        return Game().Shown<KelvArenaDialog>();
    }

    /// Ann signs up, takes the arena's land on the second level and asks for its game from there.
    void AnnWaitsInTheArenasQueue() {
        Start();
        SignUp("Ann Arena", "ann@arena.example", kPassword);
        FindTheArena(OpenTheSecondLevel());
        OfferFromItsLand();
        Click(Game().Shown<KelvArenaDialog>().PlayBtn);
        Game().Ui.WaitUntil([&] { return Game().Showing<QuickmatchWaitingScene>() != nullptr; },
                            TimeSpan::FromSeconds(20));
    }

    /// Bob, on another device of which only the requests matter, signs up.
    Auth BobSignsUp() {
        test::PostClient& bob = Bob.emplace(Server->Port());
        const SignUpReturn made =
            bob.Ask(Message::SignUpAsync, std::string("bob@arena.example"), std::optional<std::string>(),
                    std::string("Bob Arena"), GameColor{3}, std::string(kPassword), std::optional<std::string>(),
                    Platform::VantorStandalone, std::optional<std::string>(), std::optional<std::string>(),
                    std::optional<Bytes>())
                .Require();
        return EncodedAuth("bob@arena.example", made.AuthToken);
    }

    /// Bob, waits in the arena's queue.
    Auth BobWaits() {
        const Auth login = BobSignsUp();
        const QuickmatchRTRequestReturn waiting = Bob->Ask(Message::KelvArenaRequestAsync, login, Duel).Require();
        EXPECT_FALSE(waiting.GameID) << "Bob is the first to wait";
        return login;
    }

    /// Bob asks after Ann, and is matched with her at once.
    void BobJoins() {
        const Auth login = BobSignsUp();
        const QuickmatchRTRequestReturn matched = Bob->Ask(Message::KelvArenaRequestAsync, login, Duel).Require();
        EXPECT_TRUE(matched.GameID) << "Ann waits";
    }

    KelvSessionScene& Level() { return Game().Shown<KelvSessionScene>(); }
    Live& EnterTheGame() {
        Game().Ui.WaitUntil([this] { return Game().Showing<Live>() && Game().Showing<Live>()->IsLoaded(); },
                            TimeSpan::FromSeconds(60));
        Game().Settle();
        return Game().Shown<Live>();
    }
    bool BannerShown() { return Game().Showing<KelvArenaBanner>() != nullptr; }

    const TemplateIDType Duel = BuiltInTemplate::Strategic1v1;
    KelvArena Arena;
    TerritoryIDType ArenaLand;
    double Reward = 0;
    std::optional<test::PostClient> Bob;
};

/// The same player on a desktop or on a phone.
struct AnIdleArenaAtEachSize : AnIdleArena, testing::WithParamInterface<engine::ScreenInfo> {
    AnIdleArenaAtEachSize() { Screen = GetParam(); }
};

TEST_P(AnIdleArenaAtEachSize, IsPlayedLeftResumedWonAndPaidOnceAcrossARestart) {
    Start();
    SignUp("Ann Arena", "ann@arena.example", kPassword);
    KelvSessionScene& second = OpenTheSecondLevel();
    FindTheArena(second);
    const Auth bob = BobWaits();

    // The offer from the arena's land, then Play: Bob already waits, so the game is made at once and opened as the
    // arena's.
    KelvArenaDialog& dialog = OfferFromItsLand();
    const std::string duel = BuiltInTemplate::GetBuiltInTemplate(Duel).Template().TemplateName;
    Game().Ui.WaitUntil([&] { return dialog.TemplateNameLabel->PlainText() == "Template: " + duel; },
                        TimeSpan::FromSeconds(10));
    Look("idle-arena");
    Click(dialog.PlayBtn);
    Live& first = EnterTheGame();
    ASSERT_TRUE(first.VM()->IsKelvArena);
    const std::optional<GameIDType> game = KelvArenaManager::GameID();
    ASSERT_TRUE(game);
    EXPECT_EQ(first.VM()->Links.GameID, *game);
    EXPECT_EQ(KelvArenaManager::LastArenaIDStarted(), Arena.ID) << "a game matched at once names its arena too";

    // Left for the level, which shows the banner once the game's details are in.
    Back();
    Game().Ui.WaitUntil([&] { return Game().Showing<KelvSessionScene>() != nullptr; }, TimeSpan::FromSeconds(10));
    Game().Ui.WaitUntil([&] { return BannerShown(); }, TimeSpan::FromSeconds(20));
    Look("idle-arena-banner");
    // Over the level the bar keeps above the tabs and the page of them that is open, and under the offer, whose
    // buttons the pointer reaches, at every size.
    const engine::ScreenInfo other = Screen.Size == test::kPhoneScreen.Size ? test::kDesktopScreen : test::kPhoneScreen;
    for (const engine::ScreenInfo& screen : {other, Screen}) {
        Game().Ui.Resize(screen);
        Game().Settle();
        const KelvArenaBanner& banner = Game().Shown<KelvArenaBanner>();
        EXPECT_GE(banner.Bar->RectTransform().ScreenRect().YMin(), Level().GetScene()->ReservedSpace.Bottom)
            << screen.Size.x;
        const KelvArenaDialog& offer = Game().Shown<KelvArenaDialog>();
        EXPECT_NO_THROW(Game().Ui.Hover(offer.PlayTutorialBtn)) << screen.Size.x;
        EXPECT_NO_THROW(Game().Ui.Hover(offer.PlayBtn)) << screen.Size.x;
    }

    // The offer stays open under the game: Play again resumes the same game, as the arena's.
    Click(Game().Shown<KelvArenaDialog>().PlayBtn);
    Live& resumed = EnterTheGame();
    EXPECT_TRUE(resumed.VM()->IsKelvArena) << "so that its win is paid";
    EXPECT_EQ(resumed.VM()->Links.GameID, *game);

    // Bob gives up: Ann has won. She quits before leaving the game, so only its details can tell of the win.
    ASSERT_FALSE(Bob->Ask(Message::SurrenderAsync, bob, *game, true, false).Error);
    Game().Ui.WaitUntil([&] { return resumed.VM()->Links.IsFinished(); }, TimeSpan::FromSeconds(30));
    ASSERT_FALSE(second.Session->ArenasCompleted.contains(Arena.ID));
    const double before = second.SessionPlayer->Money;
    Game().Restart();
    KelvSessionScene& level = OpenTheSecondLevel();
    // She rests the pointer on her money to watch it grow, which opens its panel.
    Game().Ui.Hover(level.MoneyContainer);
    Game().Settle();
    ASSERT_NE(Game().Showing<MoneyHoverDialog>(), nullptr);
    Game().Ui.WaitUntil([&] { return level.Session->ArenasCompleted.contains(Arena.ID); }, TimeSpan::FromSeconds(30));
    // The reward's balloon tells of it as soon as nothing on screen is in its way, beside the money's panel.
    const auto rewardShown = [&]() -> const KelvBalloon* {
        for (const KelvBalloon* balloon : level.Balloons()) {
            if (balloon->IsOpenOrOpening() && balloon->Header->Text() == "Arena Completed") {
                return balloon;
            }
        }
        return nullptr;
    };
    Game().Ui.WaitUntil(
        [&] {
            Game().Advance(500);
            return rewardShown() != nullptr;
        },
        TimeSpan::FromSeconds(20));
    EXPECT_FALSE(rewardShown()->RectTransform().ScreenRect().Overlaps(
        Game().Shown<MoneyHoverDialog>().RectTransform().ScreenRect()))
        << "over the money's panel";
    Look("idle-arena-reward");
    // The cache is in the level, once.
    EXPECT_GE(level.SessionPlayer->Money, before + Reward);
    EXPECT_LT(level.SessionPlayer->Money, before + 2 * Reward);
    EXPECT_EQ(KelvArenaManager::GameID(), std::nullopt);
    EXPECT_FALSE(BannerShown());

    // Once paid, never again.
    BackToMenu();
    Await();
    Game().Restart();
    KelvSessionScene& again = OpenTheSecondLevel();
    EXPECT_TRUE(again.Session->ArenasCompleted.contains(Arena.ID));
    const double paid = again.SessionPlayer->Money;
    Game().Advance(3000);
    EXPECT_LT(again.SessionPlayer->Money, paid + Reward);
    EXPECT_EQ(KelvArenaManager::GameID(), std::nullopt);
}

QUORVEL_AT_BOTH_SIZES(AnIdleArenaAtEachSize);

TEST_F(AnIdleArena, WaitsForAnOpponentAndGoesIntoTheGameAsTheArenas) {
    AnnWaitsInTheArenasQueue();
    EXPECT_EQ(KelvArenaManager::WaitingForGame(), Duel);
    EXPECT_EQ(KelvArenaManager::LastArenaIDStarted(), Arena.ID);
    EXPECT_EQ(KelvArenaManager::GameID(), std::nullopt);
    Look("idle-arena-waiting");

    // A second request from the same player is refused while this one waits.
    test::PostClient again(Server->Port());
    EXPECT_TRUE(again.Ask(Message::KelvArenaRequestAsync, SignIn::AuthOpt(), Duel)
                    .Is(ErrorTypes::CannotStartArenaWhileWaitingForOtherGame));

    // Bob comes: the waiting screen turns into the game, as the arena's.
    BobJoins();
    Live& live = EnterTheGame();
    EXPECT_TRUE(live.VM()->IsKelvArena);
    EXPECT_EQ(KelvArenaManager::GameID(), live.VM()->Links.GameID);
    EXPECT_EQ(KelvArenaManager::WaitingForGame(), std::nullopt);
}

TEST_F(AnIdleArena, FindsTheGameThatItsRequestGotWhileTheGameWasClosed) {
    AnnWaitsInTheArenasQueue();

    // The game quits while Ann waits; Bob is matched with her meanwhile. Her next level finds the game.
    Game().Restart();
    BobJoins();
    ASSERT_EQ(KelvArenaManager::WaitingForGame(), Duel);
    OpenTheSecondLevel();
    Game().Ui.WaitUntil([&] { return KelvArenaManager::GameID().has_value(); }, TimeSpan::FromSeconds(20));
    EXPECT_EQ(KelvArenaManager::WaitingForGame(), std::nullopt);
    Game().Ui.WaitUntil([&] { return BannerShown(); }, TimeSpan::FromSeconds(20));
    Look("idle-arena-banner-level");

    // In the menu the banner takes a band of its own under the pages: on a phone too, the last level of the list
    // scrolls clear of it, and the driver's pointer, which refuses a covered target, reaches it.
    Click(Level().CloseBtn);
    Await();
    KelvMainMenu& menu = Game().Shown<KelvMainMenu>();
    Game().Ui.WaitUntil([&] { return menu.ArenaBannerRoom->GetInChildren<KelvArenaBanner>() != nullptr; },
                        TimeSpan::FromSeconds(5));
    for (const engine::ScreenInfo& screen : {test::kPhoneScreen, test::kDesktopScreen}) {
        Game().Ui.Resize(screen);
        Game().Settle();
        engine::Object& last = *menu.Levels->HardenedContainer->Children().back();
        EXPECT_NO_THROW(Game().Ui.Hover(last)) << screen.Size.x;
        EXPECT_TRUE(menu.ArenaBannerRoom->IsActiveSelf());
    }
    Look("idle-arena-banner-menu");
    // The band closes with its banner.
    KelvArenaManager::CloseAllBanners();
    EXPECT_FALSE(menu.ArenaBannerRoom->IsActiveSelf());
}

TEST_F(AnIdleArena, WonButNotPaidWithinTheHourIsGivenUpWithItsWin) {
    Start();
    SignUp("Ann Arena", "ann@arena.example", kPassword);
    // Ann does not hold the arena's land yet, so that the win waits.
    FindTheArena(OpenTheSecondLevel(), false);
    const Auth bob = BobWaits();
    Level().OpenArenaDialog(Arena);
    Game().Settle();
    Click(Game().Shown<KelvArenaDialog>().PlayBtn);
    Live& live = EnterTheGame();
    const GameIDType game = live.VM()->Links.GameID;
    ASSERT_FALSE(Bob->Ask(Message::SurrenderAsync, bob, game, true, false).Error);
    Game().Ui.WaitUntil([&] { return live.VM()->Links.IsFinished(); }, TimeSpan::FromSeconds(30));
    // The end of the game's window first, then the game.
    for (int step = 0; step < 3 && !Game().Showing<KelvSessionScene>(); ++step) {
        Back();
        Game().Settle();
    }
    EXPECT_EQ(KelvArenaManager::PendingWinOnTemplate(), Duel) << "closing the won game records the win";
    EXPECT_EQ(KelvArenaManager::GameID(), game);

    // Two hours on, the win is given up, and with it the pay-out that waited for it.
    TimeZk::SetOffset(TimeSpan::FromHours(2));
    Game().Advance(1000);
    TimeZk::SetOffset(TimeSpan());
    EXPECT_EQ(KelvArenaManager::GameID(), std::nullopt);
    EXPECT_EQ(KelvArenaManager::PendingWinOnTemplate(), std::nullopt);
    EXPECT_FALSE(Level().Session->ArenasCompleted.contains(Arena.ID));
}

// The server's pool no longer holds the arena's duel: the arena says that it cannot be played now, rather than
// failing, and the level goes on.
TEST_F(AnIdleArena, WhoseDuelThePoolNoLongerHoldsCannotBePlayedNow) {
    Start();
    SignUp("Ann Arena", "ann@arena.example", kPassword);
    FindTheArena(OpenTheSecondLevel());
    const std::string unavailable = "This arena cannot be played now. Please try again later.";
    const auto dropTheDuel = [&] {
        Server->Core().Db.Write([](server::Transaction& db) { db.Execute("DELETE FROM quickmatch_templates"); });
    };

    // Dropped after the offer was made: Play is refused.
    KelvArenaDialog& offer = OfferFromItsLand();
    Game().Ui.WaitUntil([&] { return offer.TemplateNameLabel->PlainText() != "Template: (loading...)"; },
                        TimeSpan::FromSeconds(10));
    dropTheDuel();
    Click(offer.PlayBtn);
    Await();
    EXPECT_EQ(Game().AlertText(), unavailable);
    Click("Okay");
    EXPECT_EQ(KelvArenaManager::WaitingForGame(), std::nullopt);
    EXPECT_EQ(KelvArenaManager::GameID(), std::nullopt);
    Back();
    Game().Settle();

    // Opened again: the offer says so at once, and has no Play.
    KelvArenaDialog& dialog = OfferFromItsLand();
    Game().Ui.WaitUntil([&] { return dialog.TemplateNameLabel->PlainText() == "Template: (not available)"; },
                        TimeSpan::FromSeconds(10));
    EXPECT_TRUE(dialog.UnavailableContainer->IsActiveSelf());
    EXPECT_FALSE(dialog.PlayContainer->IsActiveSelf());
    Look("idle-arena-unavailable");
    Back();
    Game().Settle();

    const double age = Level().Session->Age;
    Game().Advance(3000);
    EXPECT_GT(Level().Session->Age, age) << "the level goes on";
    EXPECT_FALSE(Level().Session->ArenasCompleted.contains(Arena.ID));
}

TEST_F(AnIdleArena, ForgetsItsGameOnAnotherSignInAndWaitsBeforeAskingAgainAfterAFailure) {
    Start();
    SignUp("Ann Arena", "ann@arena.example", kPassword);
    OpenIdle();
    BackToMenu();
    Await();
    const GameIDType game(424242);
    KelvArenaManager::GotGame(game, TemplateIDType(77));
    ASSERT_EQ(KelvArenaManager::GameID(), game);

    // The game is the signed-in player's: another sign-in does not see it.
    Click("AccountBtn");
    Click("Sign out");
    EXPECT_EQ(KelvArenaManager::GameID(), std::nullopt);
    EXPECT_EQ(KelvArenaManager::PendingWinOnTemplate(), std::nullopt);
    BackToMenu();
    Click("AccountBtn");
    Click("Sign in");
    Click("Sign in with e-mail");
    Game().Fill(Game().Shown<SignInEmailScene>().EmailBox, "ann@arena.example");
    Game().Fill(Game().Shown<SignInEmailScene>().PasswordBox, kPassword);
    Click("Sign in");
    ASSERT_EQ(KelvArenaManager::GameID(), game) << "signed in again, it is Ann's once more";

    // A game that the server does not know is forgotten.
    BackToMenu();
    OpenIdle();
    Game().Ui.WaitUntil([&] { return !KelvArenaManager::GameID(); }, TimeSpan::FromSeconds(10));
    BackToMenu();
    Await();

    // With the server gone, a level asks after its game once and waits the half minute of a refresh rather than
    // asking again at every step.
    const auto asked = [] {
        const std::string log = Logging::GetBuffer();
        int count = 0;
        for (std::size_t at = log.find("Requesting metadata for game 424242"); at != std::string::npos;
             at = log.find("Requesting metadata for game 424242", at + 1)) {
            ++count;
        }
        return count;
    };
    KelvArenaManager::GotGame(game, TemplateIDType(77));
    Server->Stop();
    const int before = asked();
    Click(Game().Shown<MainMenuScene>().KelvBtn);
    Game().Ui.WaitUntil([&] { return Game().Showing<KelvSessionScene>() != nullptr; }, TimeSpan::FromSeconds(20));
    // A request that nobody answers fails after 65 seconds; the next waits half a minute after that.
    const auto wait = [&](int seconds) {
        for (int step = 0; step < seconds; step += 2) {
            Game().Advance(2000);
        }
    };
    wait(10);
    EXPECT_EQ(asked() - before, 1) << "the steps of ten seconds ask once";
    wait(70);
    EXPECT_EQ(asked() - before, 1) << "the failure is not asked again at once";
    wait(20);
    EXPECT_EQ(asked() - before, 2) << "but once the refresh is due";
}

}  // namespace
}  // namespace quorvel
