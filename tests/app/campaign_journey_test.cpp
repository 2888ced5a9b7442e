
/*
 * Drives the campaign and custom games through the app's own screens, mostly by clicks, and checks
 * what survives leaving a game, restarting the app and cleaning memory. The fixture opens levels
 * from the menu's path and hands the playing of turns to its level player, whose accessors give
 * the game on show. A game's ID, turns and orders are therefore noted before it is left and
 * compared once it has been opened again. Nearly every step ends by waiting or settling, since
 * screens load and close over several frames.
 */
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/live/dialogs/order_entry.hpp"
#include "client/live/live_screen.hpp"
#include "client/live/map/live_inspector.hpp"
#include "client/live/map/live_map.hpp"
#include "client/live/panels/building_turn_status.hpp"
#include "client/live_dialogs/end_game/end_game_dialog.hpp"
#include "client/map/view/inspector/map_inspector.hpp"
#include "client/map/view/map_camera.hpp"
#include "client/map/view/map_render_root.hpp"
#include "client/map/view/snapshots.hpp"
#include "client/platform/logging/logging.hpp"
#include "client/platform/services/clean_memory.hpp"
#include "client/screens/levels/single_player_tab.hpp"
#include "client/screens/main_menu/main_menu_scene.hpp"
#include "client/screens/rating/rating_ask_dialog.hpp"
#include "client/shell/debug/debug_menu.hpp"
#include "engine/canvas/canvas_passes.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/dropdown.hpp"
#include "engine/graphics/graphics.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/model/game/game_player.hpp"
#include "shared/model/game/game_zk.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/model/standing/game_standing.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/protocol/messaging/auth.hpp"
#include "shared/protocol/players/player.hpp"
#include "shared/singleplayer/levels/level_progression.hpp"
#include "shared/viewmodels/caches/map_details_cache.hpp"
#include "shared/viewmodels/live/game_links.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/live/states/building_turn_state.hpp"
#include "shared/viewmodels/map/map_render_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "shared/viewmodels/singleplayer/level_results.hpp"
#include "shared/viewmodels/singleplayer/local_results_vm.hpp"
#include "shared/viewmodels/singleplayer/spe_manager.hpp"
#include "tests/support/app/level_player.hpp"
#include "tests/support/app/test_app.hpp"

namespace quorvel {
namespace {

using namespace engine;

/// A new player's first session, by clicks alone: a level opened from the path, left in the middle, and resumed after
/// the game starts again, or started afresh.
struct TheCampaign : testing::Test, test::TestApp {
    /// The bots' choices and the dice, the same in every run.
    const ScopedRandomSeed Seed{1};
    /// Clicks and the turn's commits, as a player gives them.
    test::LevelPlayer Player{*this};

    Live& Screen() const { return Player.Screen(); }
    LiveVM& VM() const { return Player.VM(); }
    const GameStanding& Standing() const { return Player.Standing(); }
    const MapDetails& Map() const { return Player.Map(); }

    // Looks the station up among those the menu holds now, so the main menu must be on show: its
    // pointer is used unchecked. A level without a station throws, which ends the test there.
    LevelOnPath& Station(TemplateIDType level) {
        for (const auto& station : Showing<MainMenuScene>()->SinglePlayerContents->Stations()) {
            if (station->LevelID() == level) {
                return *station;
            }
        }
        throw std::runtime_error("No such station");
    }

    /// Opens the level from its station and goes past the balloon that it opens with.
    void OpenFromThePath(TemplateIDType level) {
        Click(Station(level));
        // The question comes up only when a game of this level is in progress. Declining it gives
        // the test a fresh game either way.
        if (Ui.Has("Do you want to resume your previous game?")) {
            Click("No, start a new game");
        }
        WaitForTheLevel();
        PlayPastTheIntro();
    }

    void WaitForTheLevel() {
        // The screen is asked for again on each poll and tested before IsLoaded, because for the
        // first frames there may be none.
        Ui.WaitUntil([this] { return Showing<Live>() && Showing<Live>()->IsLoaded(); }, TimeSpan::FromSeconds(20));
        Settle();
    }

    void PlayPastTheIntro() { Player.PlayPastTheIntro(); }

    bool Ours(TerritoryIDType id) const { return Player.Ours(id); }
    int Income() const { return Player.Income(); }

    /// One of the player's territories that borders someone else's, and that neighbour.
    std::pair<TerritoryIDType, TerritoryIDType> OursAtTheFront() const {
        // Takes the first match in the order of the standing's keys and of each territory's
        // connections, so the same standing gives the same pair. Neutral neighbours count as well,
        // since the test is only that the territory is not ours.
        for (const TerritoryIDType id : Keys(Standing().Territories)) {
            if (!Ours(id)) {
                continue;
            }
            for (const TerritoryIDType next : Keys(Map().Territories.at(id).ConnectedTo)) {
                if (!Ours(next)) {
                    return {id, next};
                }
            }
        }
        throw std::runtime_error("No territory of ours borders another");
    }

    /// Every army onto one of the player's territories, and the turn committed and played out.
    void DeployAndCommit() {
        // Spends the whole income on one territory. The front is worked out from the standing of
        // the moment, so this can be called on any turn where one of our territories still borders
        // another's.
        Click("Deploy");
        Player.DeployOn(OursAtTheFront().first, Income());
        Player.CommitAndWaitForTheNextTurn();
    }

    std::vector<std::string> OrdersEntered() const { return Player.OrdersEntered(); }

    void Quit() {
        Click(Screen().CloseBtn);
        // Waits for both conditions, the menu showing and the game gone, so that the next click on
        // a station cannot land while the old game is still closing.
        Ui.WaitUntil([this] { return Showing<MainMenuScene>() != nullptr && Showing<Live>() == nullptr; });
        Settle();
    }
};

// Follows one player through a win, the move to the next level, a turn played there and orders
// left uncommitted. It then resumes that game after a restart, and at last declines to resume it
// and gets a different one.
TEST_F(TheCampaign, TheFirstLevelWonAndTheNextLeftInTheMiddleResumesAfterARestartOrStartsAfresh) {
    ASSERT_NE(Showing<MainMenuScene>(), nullptr);
    OpenFromThePath(BuiltInTemplate::First);
    Player.PlayToWin(40);
    ASSERT_EQ(VM().Links.RequireUs().State, GamePlayerState::Won);
    Ui.WaitUntil([this] { return Ui.Has("EndGameDialog"); }, TimeSpan::FromSeconds(20));
    Settle();
    EXPECT_TRUE(Ui.HasTextContaining("Victory!"));
    EndGameDialog& end = *Ui.Find("EndGameDialog").Get<EndGameDialog>();
    ASSERT_TRUE(end.NextLevelBtn->Owner().IsActiveInHierarchy());

    // Throws if no level follows the first, so the wait below always has a real ID to compare
    // with.
    const TemplateIDType next = LevelProgression::NextLevel(BuiltInTemplate::First).value();
    Click(end.NextLevelBtn);
    Ui.WaitUntil(
        [this, next] {
            // The level just won is also a loaded game screen, so the first two conditions could
            // hold before the change. Only the template's ID tells that the next level has taken
            // its place.
            return Showing<Live>() && Showing<Live>()->IsLoaded() && VM().Links.Settings->TemplateIDUsed == next;
        },
        TimeSpan::FromSeconds(30));
    Settle();
    PlayPastTheIntro();
    ASSERT_FALSE(VM().Links.IsFinished());

    // A turn played, and the next one left with its orders entered but not committed.
    DeployAndCommit();
    // Chosen after the turn was played, since that turn may have moved the front. The same pair
    // serves the deployment and the attack.
    const auto [from, to] = OursAtTheFront();
    Click("Deploy");
    Player.DeployOn(from, Income());
    Click("Attack/Transfer");
    Player.ClickOn(from);
    Player.ClickOn(to);
    // The dialog does not have to open for the attack to be entered, so it is confirmed only when
    // it is up.
    if (Screen().Entry().AttackDialog()) {
        Player.ClickOkay();
    }
    // Kept as copies, because the game they come from is closed and the app restarted before they
    // are compared.
    const std::vector<std::string> entered = OrdersEntered();
    ASSERT_EQ(entered.size(), 2u) << "a deployment and an attack";
    const GameIDType left = VM().Links.GameDetails().ID;
    const int turns = VM().Links.GameDetails().NumberOfTurns;
    Quit();

    fprintf(stderr, "STEP restart\n");
    Restart();
    Ui.WaitUntil([this] { return Showing<MainMenuScene>() != nullptr; });
    Ui.Advance(TimeSpan::FromSeconds(1));
    Settle();
    fprintf(stderr, "STEP menu %s\n", fmt::format("{}", fmt::join(Ui.Texts(), "|")).substr(0, 200).c_str());
    Click(Station(next));
    Ui.WaitUntil([this] { return Ui.Has("Do you want to resume your previous game?"); });
    Click("Yes");
    WaitForTheLevel();
    EXPECT_EQ(VM().Links.GameDetails().ID, left) << "the game left is the one resumed";
    EXPECT_EQ(VM().Links.GameDetails().NumberOfTurns, turns) << "with the turn that was played";
    EXPECT_EQ(OrdersEntered(), entered) << "and the orders entered for the next";
    EXPECT_EQ(AlertText(), std::nullopt);
    Quit();

    Click(Station(next));
    Ui.WaitUntil([this] { return Ui.Has("No, start a new game"); });
    Click("No, start a new game");
    WaitForTheLevel();
    // Another ID shows that declining made a new game and did not reopen the one left.
    EXPECT_NE(VM().Links.GameDetails().ID, left);
    EXPECT_EQ(AlertText(), std::nullopt);
}

// Compares where the camera rests after two resumes of the same game, one within the session and
// one after a restart. The first serves as the measure for the second, so no position is written
// into the test.
TEST_F(TheCampaign, ACustomGameResumedFromTheMenuAfterARestartOpensAtTheZoomItOpensAtWithinASession) {
    const auto prompted = [this] { return Ui.Has("Do you want to resume your previous game?"); };
    // The game in progress is offered back by the menu's button, or else by the game's settings when they start it;
    // once resumed, the camera comes to rest where the game's opening flight to the player's territories takes it.
    const auto resumeAndSettle = [this, &prompted] {
        // When the settings are already on show, the menu's button is skipped. Otherwise its click
        // leads either straight to the question or to the settings, and the wait accepts whichever
        // comes.
        if (!Ui.Has("Start Game")) {
            Click("Custom game");
            Ui.WaitUntil([&] { return prompted() || Ui.Has("Start Game"); });
            Settle();
        }
        if (!prompted()) {
            Click("Start Game");
            Ui.WaitUntil(prompted);
        }
        Click("Yes");
        WaitForTheLevel();
        MapCamera& camera = Screen().Map().RenderRootOpt()->MapCamera();
        // Time passes before the camera is asked whether it moves; a flight that had not yet begun
        // would otherwise look like one that had ended.
        Ui.Advance(TimeSpan::FromSeconds(3));
        Ui.WaitUntil([&] { return !camera.IsMoving(); });
        return camera.Current();
    };
    // Unlike Quit, this waits only for the game to go and not for the main menu, since
    // resumeAndSettle can carry on from the settings too.
    const auto close = [this] {
        Click(Screen().CloseBtn);
        Ui.WaitUntil([this] { return Showing<Live>() == nullptr; });
        Ui.Advance(TimeSpan::FromSeconds(1));
        Settle();
    };
    Click("Custom game");
    Ui.WaitUntil([this] { return Ui.Has("Start Game"); });
    Settle();
    Click("Start Game");
    WaitForTheLevel();
    DeployAndCommit();
    const GameIDType left = VM().Links.GameDetails().ID;
    close();
    const engine::Vector3 withinTheSession = resumeAndSettle();
    // Makes sure that the position just taken belongs to the same game, without which the
    // comparison would mean nothing.
    ASSERT_EQ(VM().Links.GameDetails().ID, left);
    close();

    Restart();
    Ui.WaitUntil([this] { return Showing<MainMenuScene>() != nullptr; });
    Ui.Advance(TimeSpan::FromSeconds(1));
    Settle();
    const engine::Vector3 afterTheRestart = resumeAndSettle();
    ASSERT_EQ(VM().Links.GameDetails().ID, left);
    EXPECT_NEAR(afterTheRestart.z, withinTheSession.z, 0.01f) << "not the whole world's zoom";
    EXPECT_NEAR(afterTheRestart.x, withinTheSession.x, 0.01f);
    EXPECT_NEAR(afterTheRestart.y, withinTheSession.y, 0.01f);
}

// Covers a game in which no turn has been played: with the turn count at 0, the one deployment is
// all there is to bring back.
TEST_F(TheCampaign, OrdersEnteredOnALevelsFirstTurnAreOfferedBackWhenItIsOpenedAgain) {
    OpenFromThePath(BuiltInTemplate::First);
    ASSERT_EQ(VM().Links.GameDetails().NumberOfTurns, 0);
    Click("Deploy");
    Player.DeployOn(OursAtTheFront().first, Income());
    const std::vector<std::string> entered = OrdersEntered();
    ASSERT_EQ(entered.size(), 1u);
    const GameIDType left = VM().Links.GameDetails().ID;
    Quit();

    Click(Station(BuiltInTemplate::First));
    Ui.WaitUntil([this] { return Ui.Has("Do you want to resume your previous game?"); });
    Click("Yes");
    WaitForTheLevel();
    EXPECT_EQ(VM().Links.GameDetails().ID, left);
    EXPECT_EQ(OrdersEntered(), entered);
}

TEST_F(TheCampaign, KeepsTheMapOnShowWhenCachedMapsAreDropped) {
    OpenFromThePath(BuiltInTemplate::First);
    // Copied now, because Map() reads from the game on show and there is none after Quit.
    const MapIDType map = Map().ID;
    CleanMemory::CleanMaps();
    EXPECT_THAT(MapDetailsCacheManager::MapsInMemory(), testing::Contains(map));

    Quit();
    CleanMemory::CleanMaps();
    EXPECT_THAT(MapDetailsCacheManager::MapsInMemory(), testing::Not(testing::Contains(map)));
}

// Changing the anti-aliasing must empty the store of map pictures and close the inspector.
TEST_F(TheCampaign, NewEdgesChosenInTheDebugMenuRedrawTheMapsPictures) {
    OpenFromThePath(BuiltInTemplate::First);
    Snapshots& pictures = Screen().Map().RenderRootOpt()->Snapshots();
    // Asks for one picture so that the store holds something; a count of zero at the end would
    // otherwise prove nothing.
    pictures.GetFromTerritory(Keys(Standing().Territories).front());
    ASSERT_GT(pictures.TextureCount(), 0);
    ASSERT_NE(Screen().Inspector(), nullptr);
    Screen().Inspector()->InspectTerritory(Keys(Standing().Territories).front());
    Settle();
    ASSERT_TRUE(Screen().Inspector()->Manager().IsOpen());

    const int samples = Graphics::AntiAliasing();
    // Picks a value that differs from the current one: 2 becomes 4, and anything else, such as 4
    // or 8, becomes 2.
    const int wanted = samples == 2 ? 4 : 2;
    Press(KeyCode::E, {.Shift = true, .Control = true});
    Click(Showing<DebugMenu>()->AntiAliasingBox);
    Click(fmt::format("AA: {}x", wanted));
    EXPECT_EQ(Graphics::AntiAliasing(), wanted);
    EXPECT_EQ(pictures.TextureCount(), 0);
    EXPECT_FALSE(Screen().Inspector()->Manager().IsOpen())
        << "its pictures of the neighbours were drawn with the old edges";
    // The setting outlives this test's screens, so it is put back for the tests that follow. The
    // checks since the change are EXPECTs, which do not return early, so a failed one still
    // reaches this line.
    Graphics::SetAntiAliasing(samples);
}

TEST_F(TheCampaign, EveryBuiltInStationOpensItsLevelOnScreen) {
    ASSERT_NE(Showing<MainMenuScene>(), nullptr);
    SinglePlayerTab& path = *Showing<MainMenuScene>()->SinglePlayerContents;
    // Every level won, so that every station is open.
    SPEManager::PathSPEData(Stack(), [&](SPEData& data) {
        for (const auto& station : path.Stations()) {
            data.GetOrCreateLevelResults(station->LevelID()).Record(RecordSPEType::Win, 40);
        }
        LocalResultsVM::Save(data);
    });
    path.Refresh();
    Settle();
    // Keeps IDs and not stations, because each round leaves the menu and comes back to it. Station
    // then finds the level afresh among those on show.
    std::vector<TemplateIDType> levels;
    for (const auto& station : path.Stations()) {
        levels.push_back(station->LevelID());
    }
    ASSERT_EQ(levels.size(), 36u);
    std::optional<MapIDType> previousMap;
    int mapsLetGo = 0;
    for (const TemplateIDType level : levels) {
        SCOPED_TRACE(fmt::format("level {}", level.GetValue()));
        Click(Station(level));
        WaitForTheLevel();
        // Checked only where the map changes. For levels on maps A, A and B, the first has no
        // predecessor, the second shares its map, and the third expects A to be gone and counts
        // one.
        if (previousMap && *previousMap != Map().ID) {
            EXPECT_THAT(MapDetailsCacheManager::MapsInMemory(), testing::Not(testing::Contains(*previousMap)))
                << "a map that no view shows is let go once another has loaded";
            ++mapsLetGo;
        }
        previousMap = Map().ID;
        EXPECT_EQ(VM().Links.Settings->TemplateIDUsed, level);
        EXPECT_FALSE(Standing().Territories.empty());
        EXPECT_TRUE(Screen().Map().ScreenPointOf(Keys(Standing().Territories).front()).has_value())
            << "the map is drawn";
        EXPECT_EQ(AlertText(), std::nullopt);
        Quit();
    }
    // Guards the check in the loop, which would pass unnoticed if no two neighbouring levels had
    // different maps.
    EXPECT_GT(mapsLetGo, 0);
}

TEST_F(TheCampaign, DoesNotAskForARatingWhileTheTurnIsStillBeingPlayed) {
    OpenFromThePath(BuiltInTemplate::First);
    SignIn::DoSignIn(quorvel::Player::Create(PlayerIDType(5), std::nullopt, "Ada"),
                     EncodedAuth("ada@example.com", "t"));
    RatingAskDialog::RatingAsk() = true;
    Advance(11'000);
    EXPECT_FALSE(RatingAskDialog::CheckLaunch(Stack(), false));
    EXPECT_EQ(Showing<RatingAskDialog>(), nullptr);
    // The log names the reason for the refusal, so the test cannot pass because the ask was held
    // back on other grounds.
    EXPECT_THAT(Logging::GetBuffer(),
                testing::ContainsRegex("No launch since we're in the middle of playing game .*Spe=yes"));

    // Back on the menu, the ask comes at once.
    Quit();
    // The test does not call CheckLaunch again: returning to the menu is enough to bring the
    // dialog up.
    EXPECT_NE(Showing<RatingAskDialog>(), nullptr);
}

TEST_F(TheCampaign, ExplainsALevelThatCannotBeMadeInTheWordsOfTheCreateScreen) {
    // Works on a clone, so the built-in level that other tests open keeps its own settings.
    GameTemplate level = BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::First).Template().Clone();
    level.ID = TemplateIDType(987654);
    level.TemplateCategory = TemplateCategoryType::SinglePlayerLevel;
    level.NumberOfWastelands = 5000;
    bool made = false;
    // The callback receives the finished game, so the flag stays false as long as none is made.
    SPEManager::CreateLevelWithoutSaveCheck(Stack(), level, [&](LocalGamePtr) { made = true; });
    Settle();
    EXPECT_FALSE(made);
    // With no alert up, the empty text fails the match and reports it, where reading the missing
    // value would throw.
    EXPECT_THAT(AlertText().value_or(""), testing::StartsWith("Whoops!  It appears that there are so many wastelands"));
}

}  // namespace
}  // namespace quorvel
