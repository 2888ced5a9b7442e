#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/live/cards/cards_panel.hpp"
#include "client/live/dialogs/attack_transfer_dialog.hpp"
#include "client/live/dialogs/order_entry.hpp"
#include "client/live/live_screen.hpp"
#include "client/live/map/live_map.hpp"
#include "client/live/menu/live_menu.hpp"
#include "client/live/panels/current_status_container.hpp"
#include "client/live_dialogs/balloons/sp_balloon.hpp"
#include "client/live_dialogs/end_game/end_game_dialog.hpp"
#include "client/live_dialogs/statistics/statistics_dialog.hpp"
#include "client/screens/levels/single_player_tab.hpp"
#include "client/screens/main_menu/main_menu_scene.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/input_field.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/model/game/game_player.hpp"
#include "shared/model/game/game_turn.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/orders/attack_transfer.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/standing/game_standing.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/singleplayer/levels/level_progression.hpp"
#include "shared/viewmodels/live/game_links.hpp"
#include "shared/viewmodels/live/history/history_manager.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/live/states/building_turn_state.hpp"
#include "tests/support/app/level_player.hpp"
#include "tests/support/app/screenshots.hpp"
#include "tests/support/app/test_app.hpp"

namespace quorvel {
namespace {

using namespace engine;

/// The offline game as a new player finds it, from a fresh start, by clicks alone: the tutorial to its end, the first
/// levels won, a level resumed after the game starts again, a custom game left and resumed from the menu, every entry
/// of the in-game menu, the settings and the help. Every screen on the way is checked for clipped and overlapping
/// controls; with QUORVEL_SCREENSHOTS naming a folder, each is also saved there to be looked at.
struct ANewPlayer : testing::TestWithParam<ScreenInfo>, test::TestApp {
    ANewPlayer() : TestApp(GetParam()) {}

    /// The bots' choices and the dice, the same in every run.
    const ScopedRandomSeed Seed{1};
    test::LevelPlayer Player{*this};
    int Shots = 0;

    Live& Screen() const { return Player.Screen(); }
    LiveVM& VM() const { return Player.VM(); }
    const GameStanding& Standing() const { return Player.Standing(); }
    const MapDetails& Map() const { return Player.Map(); }

    /// What a player sees here is whole: nothing clipped, overlapping or off the screen.
    void Look(const std::string& name) {
        Settle();
        // The game's status panels slide into their places after a turn or at the end.
        if (const Live* live = Showing<Live>(); live && live->IsLoaded()) {
            Ui.WaitUntil([live] { return !live->CurrentStatus->IsSliding(); });
            Settle();
        }
        SCOPED_TRACE(name);
        EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty());
        std::string file = fmt::format("{:02}-{}", ++Shots, name);
        std::ranges::replace(file, ' ', '-');
        test::SaveAsShown(*this, file);
    }

    LevelOnPath& Station(TemplateIDType level) {
        for (const auto& station : Shown<MainMenuScene>().SinglePlayerContents->Stations()) {
            if (station->LevelID() == level) {
                return *station;
            }
        }
        throw std::runtime_error("No such station");
    }

    void WaitForTheLevel(std::optional<TemplateIDType> level = std::nullopt) {
        Ui.WaitUntil(
            [this, level] {
                return Showing<Live>() && Showing<Live>()->IsLoaded() &&
                       (!level || VM().Links.Settings->TemplateIDUsed == *level);
            },
            TimeSpan::FromSeconds(30));
        Settle();
    }

    /// The level's intro holds the game back until the player goes on.
    void PlayPastTheIntro(const std::string& name) {
        if (!VM().BalloonsActive()) {
            return;
        }
        Ui.WaitUntil([this] { return Ui.Has("Play"); }, TimeSpan::FromSeconds(10));
        Ui.Advance(TimeSpan::FromSeconds(1.5));
        Look(name + "-intro");
        Click("Play");
        Ui.WaitUntil([this] { return !VM().BalloonsActive(); });
        Settle();
    }

    EndGameDialog& EndOfGame() {
        Ui.WaitUntil([this] { return Ui.Has("EndGameDialog"); }, TimeSpan::FromSeconds(20));
        Settle();
        return *Ui.Find("EndGameDialog").Get<EndGameDialog>();
    }

    /// One of the player's territories that borders someone else's, and that neighbour.
    std::pair<TerritoryIDType, TerritoryIDType> OursAtTheFront() const {
        for (const TerritoryIDType id : Keys(Standing().Territories)) {
            if (!Player.Ours(id)) {
                continue;
            }
            for (const TerritoryIDType next : Keys(Map().Territories.at(id).ConnectedTo)) {
                if (!Player.Ours(next)) {
                    return {id, next};
                }
            }
        }
        throw std::runtime_error("No territory of ours borders another");
    }

    /// A turn's deployment and one attack, entered but not committed.
    void EnterATurn(const std::string& name) {
        const auto [from, to] = OursAtTheFront();
        Click("Deploy");
        Player.DeployOn(from, Player.Income());
        Click("Attack/Transfer");
        Player.ClickOn(from);
        Player.ClickOn(to);
        AttackTransferDialog* dialog = Screen().Entry().AttackDialog();
        ASSERT_NE(dialog, nullptr);
        Ui.Advance(TimeSpan::FromSeconds(1));
        Look(name + "-attack-dialog");
        // Keys typed into the armies box are editing, never the game's hotkeys.
        Click(dialog->ArmiesBox);
        Press(KeyCode::A, {.Control = true});
        Press(KeyCode::W);
        ASSERT_EQ(Screen().Entry().AttackDialog(), dialog) << "the dialog stays open";
        EXPECT_TRUE(VM().IsIn(LiveStateKind::BuildingTurn));
        Player.ClickOkay();
        Look(name + "-orders-entered");
        // The phase's hint and the cards along the foot of the map hide nothing of each other.
        const Object* cards = &Screen().CardsStrip->Owner();
        if (cards->IsActiveInHierarchy() && Ui.Has("AttackTransferBalloon")) {
            EXPECT_FALSE(Ui.Find("AttackTransferBalloon")
                             .RectTransform()
                             .ScreenRect()
                             .Overlaps(cards->RectTransform().ScreenRect()));
        }
    }

    std::vector<std::string> OrdersEntered() const { return Player.OrdersEntered(); }

    void Quit() {
        Click(Screen().CloseBtn);
        Ui.WaitUntil([this] { return Showing<MainMenuScene>() != nullptr && Showing<Live>() == nullptr; });
        Ui.Advance(TimeSpan::FromSeconds(1));
        Settle();
    }

    void OpenTheMenu() {
        Click(Screen().MenuBtn);
        Settle();
    }

    /// The tutorial's lessons by clicks, from the menu to its victory.
    void PlayTheTutorial() {
        Click(Station(BuiltInTemplate::Tutorial));
        WaitForTheLevel(BuiltInTemplate::Tutorial);
        Player.Balloon("Welcome to Quorvel!");
        Look("tutorial-welcome");
        Player.Next("Welcome to Quorvel!");
        Player.Next("territories are yours.");
        Player.Next("These gray territories are neutral.");
        Player.Next("Each turn you receive new armies.");
        Player.Balloon("Click on Scandinavia five times");
        Look("tutorial-deploy");
        const TerritoryIDType scandinavia = Player.Named("Scandinavia");
        for (int army = 0; army < 5; ++army) {
            Player.ClickOnShown(scandinavia);
        }
        Player.Balloon("First click Scandinavia.");
        Player.ClickOnShown(scandinavia);
        Player.Balloon("Now click on Ukraine");
        Player.ClickOnShown(Player.Named("Ukraine"));
        Player.Balloon("Click OK to confirm the order");
        Look("tutorial-first-attack");
        Player.ClickOkay();
        Player.Next("Attacks do not happen immediately");
        Player.Balloon("click the Commit button");
        Look("tutorial-commit");
        Player.CommitAndWaitForTheNextTurn();

        Player.Next("your armies successfully conquered Ukraine!");
        Player.Balloon("Click it to highlight the bonus.");
        Look("tutorial-bonus");
        const std::optional<BalloonPointAtInfo> bonus =
            BalloonHosts::Find(&VM())->TargetOnScreen(BalloonPointAt::EuropeBonusLink);
        ASSERT_TRUE(bonus);
        Ui.ClickAt(bonus->ScreenPosition.Center());
        Player.Next("You control all of Europe except");
        Player.Balloon("Deploy your new armies to Ukraine");
        const TerritoryIDType ukraine = Player.Named("Ukraine");
        for (int army = 0; army < 5; ++army) {
            Player.ClickOnShown(ukraine);
        }
        Player.Balloon("Click Ukraine.");
        Player.ClickOnShown(ukraine);
        Player.Balloon("Now click Northern Europe.");
        Player.ClickOnShown(Player.Named("Northern Europe"));
        Player.Balloon("Set the number of armies to 3.");
        Look("tutorial-set-armies");
        Fill(Screen().Entry().AttackDialog()->ArmiesBox, "3");
        Player.Balloon("Click OK to attack with three armies.");
        Player.ClickOkay();
        Player.Balloon("Click Ukraine again.");
        Player.ClickOnShown(ukraine);
        Player.Balloon("Let's send them to Southern Europe");
        Player.ClickOnShown(Player.Named("Southern Europe"));
        Player.Balloon("Click OK to order the attack of Southern Europe.");
        Player.ClickOkay();
        Player.Balloon("click Commit.");
        Player.CommitAndWaitForTheNextTurn();
        Player.Next("you have now conquered the entire Europe bonus");
        Player.Balloon("You have got the basics down now.");
        Look("tutorial-basics-done");
        Click("Keep playing");
        Player.PlayToWin(30);
        ASSERT_TRUE(VM().Links.IsFinished());
    }

    /// Every entry of the in-game menu opened and closed again.
    void WalkTheInGameMenu() {
        OpenTheMenu();
        Look("game-menu");
        // The statistics are a right of a signed-in member; offline, the end of a game shows them.
        EXPECT_FALSE(Ui.Has("Statistics"));
        for (const std::string entry : {"Analyze attack", "Autopilot", "Game settings"}) {
            if (!Ui.Has(entry)) {
                OpenTheMenu();
            }
            Click(entry);
            Ui.Advance(TimeSpan::FromSeconds(1));
            Look("game-menu-" + entry);
            Press(KeyCode::Escape);
            Ui.Advance(TimeSpan::FromSeconds(1));
            Settle();
            ASSERT_NE(Showing<Live>(), nullptr) << "Escape closes " << entry << " and stays in the game";
        }
        OpenTheMenu();
        Click(std::string(LiveMenu::kSurrenderItem));
        Look("game-menu-surrender");
        Click("Cancel");
        EXPECT_FALSE(VM().Links.IsFinished());
        OpenTheMenu();
        Click("History");
        Ui.Advance(TimeSpan::FromSeconds(1));
        Look("game-menu-history");
        Press(KeyCode::Escape);
        Settle();
    }
};

TEST_P(ANewPlayer, PlaysTheOfflineGameFromAFreshStart) {
    ASSERT_NE(Showing<MainMenuScene>(), nullptr);
    Ui.Advance(TimeSpan::FromSeconds(1));
    Look("menu");

    PlayTheTutorial();
    EndGameDialog& tutorialEnd = EndOfGame();
    Look("tutorial-won");
    ASSERT_TRUE(tutorialEnd.NextLevelBtn->Owner().IsActiveInHierarchy());
    Click(tutorialEnd.NextLevelBtn);
    WaitForTheLevel(BuiltInTemplate::First);
    PlayPastTheIntro("level-1");
    Look("level-1");
    Player.PlayToWin(40);
    ASSERT_EQ(VM().Links.RequireUs().State, GamePlayerState::Won);
    // Neither the bot nor the player's side sent an attack or a transfer of no armies.
    int moves = 0;
    for (int turn = 0; turn < VM().Links.GameDetails().NumberOfTurns; ++turn) {
        for (const auto& order : VM().PastTurns().GetTurn(turn)->Orders) {
            if (const auto* move = order->TryAs<GameOrderAttackTransfer>()) {
                ++moves;
                EXPECT_FALSE(move->NumArmies.IsEmpty())
                    << "turn " << turn + 1 << ": " << move->From.GetValue() << " to " << move->To.GetValue();
            }
        }
    }
    EXPECT_GT(moves, 0);
    // The win says in how many turns it came, once.
    EXPECT_FALSE(EndOfGame().StatNumTurns->Owner().IsActiveInHierarchy());
    Look("level-1-won");
    Click("All graphs");
    Ui.Advance(TimeSpan::FromSeconds(1));
    Look("level-1-statistics");
    {
        // The dialog stands still as its tabs change, so that the next click lands where it was aimed.
        const StatisticsDialog& statistics = Shown<StatisticsDialog>();
        const Rect before = statistics.Owner().RectTransform().ScreenRect();
        for (const std::string tab : {"Players", "Search", "Graphs"}) {
            Click(tab);
            Look("level-1-statistics-" + tab);
            const Rect now = statistics.Owner().RectTransform().ScreenRect();
            EXPECT_NEAR(now.X, before.X, 1) << tab;
            EXPECT_NEAR(now.Y, before.Y, 1) << tab;
            EXPECT_NEAR(now.Height, before.Height, 1) << tab;
        }
    }
    Click(Shown<StatisticsDialog>().CloseBtn);
    // The graphs took the place of the summary, which the status panel opens again.
    Click("Game summary");
    EndGameDialog& firstEnd = EndOfGame();

    // The second level: a turn played, the next entered, and the game left and started again.
    const TemplateIDType second = LevelProgression::NextLevel(BuiltInTemplate::First).value();
    Click(firstEnd.NextLevelBtn);
    WaitForTheLevel(second);
    PlayPastTheIntro("level-2");
    EnterATurn("level-2");
    Player.CommitAndWaitForTheNextTurn();
    Look("level-2-turn-2");
    EnterATurn("level-2-turn-2");
    WalkTheInGameMenu();
    const std::vector<std::string> entered = OrdersEntered();
    const GameIDType left = VM().Links.GameDetails().ID;
    Quit();
    Look("menu-after-level-2");

    Restart();
    Ui.WaitUntil([this] { return Showing<MainMenuScene>() != nullptr; });
    Ui.Advance(TimeSpan::FromSeconds(1));
    Look("menu-after-restart");
    // The far end of the path, where the levels held on a server wait for a connection.
    Object& path = Shown<MainMenuScene>().SinglePlayerContents->Owner();
    for (int turn = 0; turn < 10; ++turn) {
        Ui.Wheel(path, -100);
    }
    Look("menu-end-of-the-path");
    EXPECT_TRUE(Ui.HasTextContaining("Needs a connection"));
    for (int turn = 0; turn < 10; ++turn) {
        Ui.Wheel(path, 100);
    }
    Click(Station(second));
    Ui.WaitUntil([this] { return Ui.Has("Do you want to resume your previous game?"); });
    Look("level-2-resume");
    Click("Yes");
    WaitForTheLevel(second);
    EXPECT_EQ(VM().Links.GameDetails().ID, left);
    EXPECT_EQ(OrdersEntered(), entered);
    Look("level-2-resumed");
    Quit();

    // A custom game made, played a few turns, left and resumed from the menu.
    Click("Custom game");
    Ui.WaitUntil([this] { return Ui.Has("Start Game"); });
    Look("custom-game-settings");
    Click("Start Game");
    WaitForTheLevel();
    PlayPastTheIntro("custom");
    Look("custom-game");
    for (int turn = 0; turn < 2; ++turn) {
        EnterATurn(fmt::format("custom-turn-{}", turn + 1));
        Player.CommitAndWaitForTheNextTurn();
    }
    const GameIDType custom = VM().Links.GameDetails().ID;
    // The game goes back to the page that started it, and that page back to the menu.
    Click(Screen().CloseBtn);
    Ui.WaitUntil([this] { return Showing<Live>() == nullptr && Ui.Has("Start Game"); });
    Press(KeyCode::Escape);
    Ui.WaitUntil([this] { return Showing<MainMenuScene>() != nullptr; });
    Ui.Advance(TimeSpan::FromSeconds(1));
    Look("menu-after-custom-game");
    Click("Custom game");
    Ui.WaitUntil([this] { return Ui.Has("Do you want to resume your previous game?") || Ui.Has("Start Game"); });
    if (!Ui.Has("Do you want to resume your previous game?")) {
        Look("custom-game-again");
        Click("Start Game");
        Look("custom-game-again-started");
        Ui.WaitUntil([this] { return Ui.Has("Do you want to resume your previous game?"); });
    }
    Look("custom-game-resume");
    Click("Yes");
    WaitForTheLevel();
    EXPECT_EQ(VM().Links.GameDetails().ID, custom);
    Look("custom-game-resumed");
    Click(Screen().CloseBtn);
    Ui.WaitUntil([this] { return Showing<Live>() == nullptr; });
    if (Ui.Has("Start Game")) {
        Press(KeyCode::Escape);
    }
    Ui.WaitUntil([this] { return Showing<MainMenuScene>() != nullptr; });
    Ui.Advance(TimeSpan::FromSeconds(1));
    Settle();

    // The settings and the help, from the account menu.
    for (const std::string entry : {"Settings", "Help"}) {
        Click("AccountBtn");
        Look("account-menu");
        Click(entry);
        Ui.Advance(TimeSpan::FromSeconds(1));
        Look(entry);
        Press(KeyCode::Escape);
        Ui.Advance(TimeSpan::FromSeconds(1));
        Settle();
        ASSERT_NE(Showing<MainMenuScene>(), nullptr) << "back from " << entry;
    }
}

INSTANTIATE_TEST_SUITE_P(BothSizes, ANewPlayer, testing::Values(test::kDesktopScreen, test::kPhoneScreen),
                         [](const auto& info) { return info.index == 0 ? "Desktop" : "Phone"; });

}  // namespace
}  // namespace quorvel
