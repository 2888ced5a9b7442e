/*
 * Checks the words and numbers shown when a game ends, and the statistics dialog with its tables,
 * graphs and search. The text tests call functions on small hand-made data and compare the
 * strings, down to singular and plural. The dialog tests show a StatisticsDialog in a TestClient,
 * feed it through the callbacks of a StatisticsInput and read back what is on screen. The table
 * tests each build a StatisticsTables, which owns the rows and keeps the watchers the dialog
 * registers, so a test changes the rows first and then calls a watcher. Where something slides or
 * waits for typing to pause, the clock is moved on before the result is read.
 */
#include <gmock/gmock.h>

#include "client/live_dialogs/end_game/end_game_choices.hpp"
#include "client/live_dialogs/statistics/statistics_dialog.hpp"
#include "client/live_dialogs/statistics/statistics_search.hpp"
#include "client/ui/utility/colors.hpp"
#include "engine/canvas/graphic.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/dropdown.hpp"
#include "engine/controls/input_field.hpp"
#include "engine/controls/tab_strip.hpp"
#include "engine/controls/toggle.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/model/game/game_zk.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/standing/territory_standing.hpp"
#include "shared/model/units/armies.hpp"
#include "shared/protocol/games/end_game_records.hpp"
#include "shared/viewmodels/live/end_game_window_vm.hpp"
#include "tests/support/client/test_client.hpp"
#include "tests/support/model/builders.hpp"

namespace quorvel::test {
namespace {

using testing::HasSubstr;
using testing::Not;

// Each case runs one name through three functions: the number found in it, what is left once the
// rematch part is gone, and the name of the next game. A name without a recognised number counts
// as 0 and gets a plain "Rematch: " put before it whole, which is why "Rematch 7" keeps its 7 in
// Next although its Bare is empty.
TEST(Rematch, NamesCountOnFromTheGamesOwnName) {
    struct Case {
        std::string_view Name;
        int Number;
        std::string Bare;
        std::string Next;
    };
    // 48 letters fit the limit of 50 by themselves, but not with the nine characters of "Rematch:
    // " before them (57), so the first rematch must be cut.
    const std::string longName(48, 'x');
    const std::vector<Case> cases{
        {"Duel", 0, "Duel", "Rematch: Duel"},
        {"Rematch: Duel", 1, "Duel", "Rematch 2: Duel"},
        {"Rematch 2: Duel", 2, "Duel", "Rematch 3: Duel"},
        {"Rematch 12 : Duel", 12, ": Duel", "Rematch 13: : Duel"},
        // "Rematch" right before the colon names no rematch, and digits up to the end leave nothing.
        {"Rematch:Duel", 0, "Rematch:Duel", "Rematch: Rematch:Duel"},
        {"Rematch 7", 0, "", "Rematch: Rematch 7"},
        {"Rematched: Duel", 0, "Rematched: Duel", "Rematch: Rematched: Duel"},
    };
    // Every check prints the name after a failure, as all the cases share the same three lines.
    for (const Case& c : cases) {
        EXPECT_EQ(EndGameWindowVM::RematchNumber(c.Name), c.Number) << c.Name;
        EXPECT_EQ(EndGameWindowVM::RemoveRematchAndEllipses(c.Name), c.Bare) << c.Name;
        EXPECT_EQ(EndGameWindowVM::RematchName(c.Name), c.Next) << c.Name;
    }

    // A name that grows past 50 characters is cut with "...", which the next rematch drops again.
    const std::string first = EndGameWindowVM::RematchName(longName);
    // The limit counts the dots: nine characters of "Rematch: ", 38 letters and "..." make exactly
    // 50.
    EXPECT_EQ(first.size(), 50u);
    EXPECT_TRUE(first.ends_with("..."));
    // The letters cut the first time are gone for good. "Rematch 2: " has 11 characters, so with
    // the remaining 38 letters the name is 49 long and needs no new cut.
    EXPECT_EQ(EndGameWindowVM::RematchName(first), "Rematch 2: " + longName.substr(0, 38));
}

// The level texts start with a space because they are added after another sentence. The gold star
// depends on the flag alone and the record on the second argument, so the two can appear together
// or apart.
TEST(EndGameTexts, WhatALevelAddsToTheWin) {
    EXPECT_EQ(EndGameWindowVM::LevelWonText(false, RecordSPEReturnType::None), "");
    EXPECT_EQ(EndGameWindowVM::LevelWonText(true, RecordSPEReturnType::FirstWin),
              " This earned you a gold star! This is the first win ever on this level!");
    EXPECT_EQ(EndGameWindowVM::LevelWonText(false, RecordSPEReturnType::NewTopScore),
              " This is the fastest win ever on this level!");

    // No value means that nothing is said about saving, which differs from a failure: a failed
    // connection has a text of its own. The flag chooses between account and device when the save
    // succeeded.
    EXPECT_EQ(EndGameWindowVM::WinSaveText(SaveToProfileResult::Skipped, true), std::nullopt);
    EXPECT_EQ(EndGameWindowVM::WinSaveText(SaveToProfileResult::NotSavableLevel, false), std::nullopt);
    EXPECT_EQ(EndGameWindowVM::WinSaveText(SaveToProfileResult::Success, true),
              "This win has been saved to your account.");
    EXPECT_THAT(*EndGameWindowVM::WinSaveText(SaveToProfileResult::Success, false),
                testing::StartsWith("This win has been saved to your device."));
    EXPECT_THAT(*EndGameWindowVM::WinSaveText(SaveToProfileResult::FailedDueToConnection, true),
                testing::StartsWith("Failed to save this win"));
}

// Covers the two halves of the quickmatch text: rating changes with the next template, and votes
// with the wins still needed for another.
TEST(EndGameTexts, QuickmatchVotesAndRatings) {
    EndGameWindowData data;
    // The optional map has to be created before it can be filled. Its three entries stand for a
    // rise, a fall and no change.
    data.QuickmatchRatingChangesOpt.emplace();
    (*data.QuickmatchRatingChangesOpt)["Global"] = 12.25;
    (*data.QuickmatchRatingChangesOpt)["1v1"] = -3.5;
    (*data.QuickmatchRatingChangesOpt)["FFA"] = 0;
    data.QuickmatchWinsToNextTemplate = 1;
    // A fall is worded as "decreased by 3.5", without the minus sign, and the change of 0 gets no
    // line. The name shown for the "1v1" entry is left open here: only "Your " and the rest of its
    // sentence are compared.
    const std::string ratings = EndGameTexts::Quickmatch(data).value();
    EXPECT_THAT(ratings, testing::StartsWith("Your Global rating increased by 12.25!\nYour "));
    EXPECT_THAT(ratings, HasSubstr(" rating decreased by 3.5\n\nWin 1 more game to unlock a new Quickmatch template!"));
    EXPECT_THAT(ratings, Not(HasSubstr("FFA")));

    // One vote, not spent: the long invitation. Two votes with one spent: one unused vote, in the singular.
    EndGameWindowData votes{.NumQuickmatchVotes = 1, .NumSpentQuickmatchVotes = 0, .QuickmatchWins = 50};
    EXPECT_THAT(*EndGameTexts::Quickmatch(votes), testing::StartsWith("You can now vote on quickmatch templates"));
    // Two votes less one spent leave one unused, hence "1 unused Quickmatch vote" with no plural
    // s.
    votes.NumQuickmatchVotes = 2;
    votes.NumSpentQuickmatchVotes = 1;
    EXPECT_THAT(*EndGameTexts::Quickmatch(votes),
                testing::StartsWith("You have 1 unused Quickmatch vote.  Head to Multi-Player"));
    EXPECT_THAT(*EndGameTexts::Quickmatch(votes), HasSubstr("more games to unlock another vote!"));

    // No vote yet, and 15 wins or more to go: nothing about voting.
    votes.NumQuickmatchVotes = 0;
    votes.NumSpentQuickmatchVotes = 0;
    votes.QuickmatchWins = 0;
    EXPECT_EQ(EndGameTexts::Quickmatch(votes), std::nullopt);
    // With 39 wins one is missing, so the first vote comes at 40. At 0 wins there were 40 to go,
    // far more than the 15 from which the text keeps silent.
    votes.QuickmatchWins = 39;
    EXPECT_EQ(EndGameTexts::Quickmatch(votes), "Win 1 more game to unlock template voting!");
}

// Three kinds of viewer are tried on one board: one with a rank, one on the board without a rank,
// and one who is not on it.
TEST(EndGameTexts, TheCoinLeaderboardShowsTheRanksBesideThePlayers) {
    CoinLeaderboardData board;
    board.Data.EndDate = DateTime::Utc({2026, 3, 31, 12, 0});
    // Coins fall by ten a rank, from 990 for rank 1 to 920 for rank 8, so player 5 has 1000 - 50 =
    // 950.
    for (int rank = 1; rank <= 8; ++rank) {
        board.Players.push_back({.CoinsWon = 1000 - rank * 10,
                                 .PlayerID = PlayerIDType(rank),
                                 .PlayerName = "Player " + std::to_string(rank),
                                 .Rank = rank});
    }
    EndGameChoices ranked;
    // The result is written into the last argument. For rank 5 it holds the neighbours on both
    // sides, ranks 4, 5 and 6, with the viewer in the middle.
    EndGameTexts::Leaderboard(board, PlayerIDType(5), ranked);
    ASSERT_EQ(ranked.Leaderboard.size(), 3u);
    EXPECT_EQ(ranked.Leaderboard[0].Name, "4. Player 4");
    EXPECT_EQ(ranked.Leaderboard[2].Name, "6. Player 6");
    EXPECT_EQ(ranked.Leaderboard[1].Won, "950 coins");
    EXPECT_THAT(*ranked.CoinsLeaderboardText, testing::StartsWith("You have won 950 coins so far this season."));

    // Adds a player without a rank, takes the text and removes the player again, so that each call
    // and the check after it start from the same eight players.
    const auto unranked = [&board](int coins) {
        board.Players.push_back({.CoinsWon = coins, .PlayerID = PlayerIDType(99), .PlayerName = "Me"});
        EndGameChoices choices;
        EndGameTexts::Leaderboard(board, PlayerIDType(99), choices);
        board.Players.pop_back();
        return *choices.CoinsLeaderboardText;
    };
    // The hint stops exactly at the 100 coins it names: 99 still gets it, 100 no longer does.
    EXPECT_THAT(unranked(99), HasSubstr("You just need to win 100 coins to qualify for a rank on the leaderboard!"));
    EXPECT_THAT(unranked(100), Not(HasSubstr("You just need to win")));

    // Player 42 is not on the board, so the text stays unset rather than empty.
    EndGameChoices absent;
    EndGameTexts::Leaderboard(board, PlayerIDType(42), absent);
    EXPECT_EQ(absent.CoinsLeaderboardText, std::nullopt);
}

// Checks the singular at 1 and the plural above it; a rating of 0 means not rated yet and turns
// the text into an invitation.
TEST(EndGameTexts, AchievementsAndTheMapsRating) {
    EXPECT_EQ(EndGameTexts::AchievementsHeader(1), "You unlocked 1 achievement in this game:");
    EXPECT_EQ(EndGameTexts::AchievementsHeader(3), "You unlocked 3 achievements in this game:");
    EXPECT_EQ(EndGameTexts::RateMap(0), "Rate this map");
    EXPECT_EQ(EndGameTexts::RateMap(1), "You rated this map 1 star");
    EXPECT_EQ(EndGameTexts::RateMap(4), "You rated this map 4 stars");
}

// One small map serves both the totals and the search, with bonuses worth 3, 1, -2 and 0 so that
// each sign has an example.
TEST(StatisticsSearch, TheMapsTotalsAndWhatANameFinds) {
    GameZk game =
        GameBuilder(MapBuilder::Line(6).Bonus(1, 3, {1, 2}).Bonus(2, 1, {3}).Bonus(3, -2, {4}).Bonus(4, 0, {5}))
            .Player(1)
            .Player(2);
    // The totals keep the signs apart: 3 + 1 = 4 from two bonuses, -2 from one negative bonus. The
    // bonus worth 0 is in neither count.
    const MapDetails& map = game.LinkedMap();
    EXPECT_EQ(StatisticsSearch::TotalsText(game, map, false),
              "This map has 6 territories and 2 bonuses worth a total of 4 armies per turn. 1 negative bonus  also "
              "exists with a total income of -2");
    EXPECT_THAT(StatisticsSearch::TotalsText(game, map, true), HasSubstr("worth a total of 4 gold per turn."));

    // Every bonus that is worth something, then every territory; the bonus worth nothing has no row.
    const auto all = StatisticsSearch::Find(game, map, "   ", false);
    ASSERT_EQ(all.size(), 3u + 6u);
    // Results keep the order of bonuses first, then territories. Index 1 is therefore the second
    // bonus, worth 1 and so "army" in the singular, and index 3 the first territory.
    EXPECT_EQ(all[1].Text, "Bonus: " + map.Bonuses.at(BonusIDType(2)).Name + " worth 1 army per turn");
    EXPECT_EQ(all[2].Bonus, BonusIDType(3));
    EXPECT_EQ(all[3].Territory, TerritoryIDType(1));

    const std::string name = map.Territories.at(TerritoryIDType(6)).Name;
    // The name is searched in capitals to show that case does not matter. The match is read from
    // the back because bonuses come before territories in the list.
    const auto found = StatisticsSearch::Find(game, map, ToUpper(name), false);
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found.back().Text, "Territory: " + name);
    EXPECT_TRUE(StatisticsSearch::Find(game, map, "no such place", false).empty());
}

// The callback writes down each request for a graph, so the test can tell which players were drawn
// and also how often, which the screen alone would not show.
TEST(StatisticsGraphs, DrawTheCheckedPlayersAndSayWhenThereAreNone) {
    TestClient client;
    StatisticsInput input;
    input.Metrics = {Statistics::GraphMetric::ArmiesControlled, Statistics::GraphMetric::TerritoriesControlled};
    input.Players = {{1, "Ann", GameColor{3}}, {2, "Bob", GameColor{9}}};
    std::vector<std::pair<Statistics::GraphMetric, std::vector<int>>> drawn;
    // Returns a graph with nothing but its metric, as the test looks at the calls and not at the
    // lines drawn.
    input.RenderGraph = [&drawn](Statistics::GraphMetric metric, const std::vector<int>& ids, bool byTeams) {
        EXPECT_FALSE(byTeams);
        drawn.emplace_back(metric, ids);
        return Statistics::Graph{.Metric = metric};
    };
    // The last argument opens the dialog on the graphs, which draws once at the start with both
    // players checked.
    auto& dialog = client.Show<StatisticsDialog>(std::move(input), true);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn.back().second, (std::vector<int>{1, 2}));
    // Nobody has a team, so there is nothing to group by.
    EXPECT_FALSE(dialog.GroupTeamsBox->Owner().IsActiveInHierarchy());

    // Players begin checked, so the click takes Bob out and leaves only Ann's ID in the next
    // drawing.
    client.Click("Bob");
    EXPECT_EQ(drawn.back().second, std::vector<int>{1});
    // Unchecking all and checking all again draws once each, not once a box.
    drawn.clear();
    // With nobody checked the message takes the graph's place and RenderGraph is not called.
    client.Click(dialog.UncheckAllBtn);
    EXPECT_TRUE(client.Ui.Has("PresentGraphMessage"));
    EXPECT_TRUE(client.Ui.HasTextContaining("Check at least one player"));
    client.Click(dialog.CheckAllBtn);
    // Checking all turns on two boxes. One call over both clicks shows that the boxes change
    // together and the drawing follows once, where a drawing for each box would give at least two.
    EXPECT_EQ(drawn.size(), 1u);
    EXPECT_FALSE(client.Ui.Has("PresentGraphMessage"));

    // The value is an index into input.Metrics, so 1 selects the second entry,
    // TerritoriesControlled.
    dialog.Metric->SetValue(1);
    EXPECT_EQ(drawn.back().first, Statistics::GraphMetric::TerritoriesControlled);
}

// A window that grew or shrank with its content would move its tabs under the user's finger. The
// corner of the tab strip is measured after each change and must equal the corner at opening.
TEST(StatisticsDialogs, StandStillAsTheTabOrTheSearchChanges) {
    for (const engine::ScreenInfo& screen : {kDesktopScreen, kPhoneScreen}) {
        TestClient client(screen);
        StatisticsInput input;
        input.Metrics = {Statistics::GraphMetric::ArmiesControlled};
        input.Players = {{1, "Ann", GameColor{3}}, {2, "Bob", GameColor{9}}};
        input.Rows = {{.Name = "Ann"}, {.Name = "Bob"}};
        input.RenderGraph = [](Statistics::GraphMetric metric, const std::vector<int>&, bool) {
            return Statistics::Graph{.Metric = metric};
        };
        // As many matches as letters typed are left out of forty.
        input.Search = [](std::string_view text) {
            std::vector<StatisticsSearchItem> found;
            // Starting at the text's length gives 40 matches for no text, 39 for one letter and
            // none for 40 letters or more.
            for (std::size_t i = text.size(); i < 40; ++i) {
                found.push_back({.Text = fmt::format("Territory: Place {}", i)});
            }
            return found;
        };
        auto& dialog = client.Show<StatisticsDialog>(std::move(input), false);
        // Settles before measuring, so that a layout still in motion is not taken for the final
        // place.
        const auto where = [&] {
            client.Settle();
            return dialog.Tabs->Owner().RectTransform().ScreenRect().Min();
        };
        const engine::Vector2 opened = where();
        // Ends on tab 2, the search in a game without teams, so that the typing below changes the
        // tab on display.
        for (const int tab : {1, 2, 0, 2}) {
            dialog.Tabs->SetValue(tab);
            EXPECT_EQ(where(), opened) << "tab " << tab;
        }
        // The long text has 26 + 14 = 40 letters and so empties the list, and the empty text fills
        // it again. The place must hold at both extremes.
        for (const std::string_view typed : {"a", "abcdefghijklmnopqrstuvwxyzabcdefghijklmn", ""}) {
            dialog.SearchBox->SetText(std::string(typed));
            // The search waits for typing to pause, so without moving the clock the old results
            // would still be measured.
            client.Advance(700);
            EXPECT_EQ(where(), opened) << "searching for " << typed;
        }
    }
}

// A GraphMessage stands in for the graph: it is shown as given, and RenderGraph must not be called
// at all, although players and a metric are there to draw.
TEST(StatisticsGraphs, AGameWithoutAHistoryToDrawSaysWhy) {
    TestClient client;
    StatisticsInput input;
    input.Metrics = {Statistics::GraphMetric::ArmiesControlled};
    input.Players = {{1, "Ann", std::nullopt}};
    input.Teams = {{0, "Team A", std::nullopt}};
    input.GraphMessage = "Graphs cannot be used until after territory distribution.";
    // The return type is written out because "return {}" gives the compiler nothing to deduce it
    // from.
    input.RenderGraph = [](Statistics::GraphMetric, const std::vector<int>&, bool) -> Statistics::Graph {
        ADD_FAILURE() << "Nothing is to be drawn";
        return {};
    };
    auto& dialog = client.Show<StatisticsDialog>(std::move(input), true);
    EXPECT_TRUE(client.Ui.HasTextContaining("Graphs cannot be used until after territory distribution."));
    EXPECT_TRUE(dialog.GroupTeamsBox->Owner().IsActiveInHierarchy());
    // A team game lists its teams to draw at first.
    EXPECT_TRUE(dialog.GroupTeamsBox->IsOn());
    EXPECT_EQ(dialog.PlayersOrTeamsLabel->PlainText(), "Teams:");
}

// Goes through the pages of a long result and then through the delay between typing and searching.
TEST(StatisticsSearch, ListsItsMatchesFiftyToAPage) {
    TestClient client;
    StatisticsInput input;
    input.Metrics = {Statistics::GraphMetric::ArmiesControlled};
    input.Players = {{1, "Ann", GameColor{3}}};
    input.RenderGraph = [](Statistics::GraphMetric metric, const std::vector<int>&, bool) {
        return Statistics::Graph{.Metric = metric};
    };
    input.Search = [](std::string_view text) {
        std::vector<StatisticsSearchItem> found;
        // Gives 120 matches for no text and none for any other, so each search has a known count:
        // pages of 50, 50 and 20.
        for (int i = 1; i <= (text.empty() ? 120 : 0); ++i) {
            found.push_back({.Text = fmt::format("Territory: Place {}", i)});
        }
        return found;
    };
    auto& dialog = client.Show<StatisticsDialog>(std::move(input), false);
    dialog.Tabs->SetValue(2);
    client.Settle();
    // A lambda and not a stored number, since the rows are replaced with each page and each
    // search.
    const auto rows = [&] { return dialog.SearchResults->Children().size(); };
    EXPECT_EQ(rows(), 50u);
    EXPECT_TRUE(client.Ui.HasTextContaining("Items 1 - 50 of 120"));
    client.Click("Next >>");
    // The second click reaches items 101 to 120. Place 120 is therefore on display, while Place
    // 100 closed the page before.
    client.Click("Next >>");
    EXPECT_EQ(rows(), 20u);
    EXPECT_TRUE(client.Ui.Has("Territory: Place 120"));
    EXPECT_FALSE(client.Ui.Has("Territory: Place 100"));

    // The list follows the text once typing has paused for a moment, not at every key.
    dialog.SearchBox->SetText("nowhere");
    client.Advance(100);
    EXPECT_EQ(rows(), 20u);
    // After the first 100 the old page of 20 still stood. This moves the clock well past the
    // pause, and the search for "nowhere" replaces it with a message.
    client.Advance(700);
    EXPECT_EQ(rows(), 0u);
    EXPECT_TRUE(client.Ui.HasTextContaining("Nothing on this map has that name."));
}

// A team game of three players as the tables see it, with the standing on display held by the test.
struct StatisticsTables {
    // The sums the tests expect come from these numbers: Ann and Bob form Team A with 10 + 30 = 40
    // armies and income 5 + 7 = 12, and Cal is Team B alone. Neutral has no colour, state or
    // income set.
    std::vector<StatisticsPlayerData> Rows{
        {.PlayerID = PlayerIDType(1),
         .Name = "Ann",
         .NumTerritories = 4,
         .NumArmies = 10,
         .Income = 5,
         .State = GamePlayerState::Playing,
         .Color = GameColor{3}},
        {.PlayerID = PlayerIDType(2),
         .Name = "Bob",
         .NumTerritories = 6,
         .NumArmies = 30,
         .Income = 7,
         .State = GamePlayerState::Playing,
         .Color = GameColor{9}},
        {.PlayerID = PlayerIDType(3),
         .Name = "Cal",
         .NumTerritories = 2,
         .NumArmies = 20,
         .Income = 3,
         .State = GamePlayerState::Playing,
         .Color = GameColor{5}},
        {.PlayerID = TerritoryStanding::NeutralPlayerID, .Name = "Neutral", .NumTerritories = 3, .NumArmies = 6}};
    // Filled when the dialog registers its watchers, so these may be called only after the dialog
    // has been shown.
    StatisticsWatchers Watchers;
    // Names in the order the dialog asked for them to be highlighted on the map.
    std::vector<std::string> Highlighted;

    // Several callbacks keep a pointer to this object, so it must outlive the dialog. The tests
    // declare it before their TestClient, which is then destroyed first.
    StatisticsInput Input(bool teams) {
        StatisticsInput input;
        input.Metrics = {Statistics::GraphMetric::ArmiesControlled};
        input.Players = {{1, "Ann", GameColor{3}}, {2, "Bob", GameColor{9}}, {3, "Cal", GameColor{5}}};
        if (teams) {
            input.Teams = {{0, "Team A", GameColor{3}}, {1, "Team B", GameColor{5}}};
            input.TeamMembers = {{TeamIDType(0), {PlayerIDType(1), PlayerIDType(2)}},
                                 {TeamIDType(1), {PlayerIDType(3)}}};
        }
        input.RenderGraph = [](Statistics::GraphMetric metric, const std::vector<int>&, bool) {
            return Statistics::Graph{.Metric = metric};
        };
        // Returns a copy. A change to Rows thus stays unseen by the dialog until a watcher makes
        // it ask again.
        input.CurrentRows = [this] { return Rows; };
        // Territory n is held by player n.
        input.OwnerOf = [](TerritoryIDType territory) { return PlayerIDType(territory.GetValue()); };
        input.Highlight = [this](const StatisticsPlayerData& row) { Highlighted.push_back(row.Name); };
        // Takes the place of the live game's events: the test keeps the dialog's handlers and
        // calls them itself at a chosen moment.
        input.Watch = [this](const LifetimeToken&, StatisticsWatchers watchers) { Watchers = std::move(watchers); };
        return input;
    }

    // Reads one column from top to bottom in the order on display, so the result shows both the
    // content and the sorting. A missing cell gives "(none)", which keeps it apart from a cell
    // whose label is empty.
    static std::vector<std::string> Column(const StatisticsPlayersOrTeams& table, std::string_view cell) {
        std::vector<std::string> texts;
        for (const TableRow* row : table.TableView->Rows()) {
            const engine::Object* found = row->Owner().Find(cell);
            texts.push_back(found ? found->RequireInChildren<engine::Label>().Text() : "(none)");
        }
        return texts;
    }
};

// Shows the same rows twice, without and with teams. The block around the first part ends that
// client before the second is made.
TEST(StatisticsTables, AFreeForAllHasNoTeamsAndATeamGameATableOfItsTeams) {
    StatisticsTables game;
    {
        TestClient client;
        auto& dialog = client.Show<StatisticsDialog>(game.Input(false), false);
        EXPECT_FALSE(client.Ui.Has("Teams"));
        ASSERT_TRUE(dialog.PlayersTableOpt);
        EXPECT_FALSE(dialog.PlayersTableOpt->TeamsHeaderOpt);
        EXPECT_EQ(StatisticsTables::Column(*dialog.PlayersTableOpt, "Name"),
                  (std::vector<std::string>{"Ann", "Bob", "Cal", "Neutral"}));
    }
    TestClient client;
    auto& dialog = client.Show<StatisticsDialog>(game.Input(true), false);
    const StatisticsPlayersOrTeams& players = *dialog.PlayersTableOpt;
    // Neutral belongs to no team: its cell is there but blank, or Column would return "(none)".
    EXPECT_EQ(StatisticsTables::Column(players, "Team"), (std::vector<std::string>{"Team A", "Team A", "Team B", ""}));
    EXPECT_FALSE(dialog.TeamsTableOpt) << "made on first use";

    // The first click on the tab creates the table, so a pointer taken before it would be empty.
    client.Click("Teams");
    ASSERT_TRUE(dialog.TeamsTableOpt);
    const StatisticsPlayersOrTeams& teams = *dialog.TeamsTableOpt;
    EXPECT_FALSE(teams.ColorHeader);
    EXPECT_FALSE(teams.StateHeader);
    EXPECT_FALSE(teams.TeamsHeaderOpt);
    EXPECT_EQ(StatisticsTables::Column(teams, "Name"), (std::vector<std::string>{"Team A", "Team B", "Neutral"}));
    // Players are summed by team, 10 + 30 = 40 for Team A. Neutral keeps a row of its own with its
    // 6 armies.
    EXPECT_EQ(StatisticsTables::Column(teams, "Armies"), (std::vector<std::string>{"40", "20", "6"}));
    EXPECT_EQ(StatisticsTables::Column(teams, "Income"), (std::vector<std::string>{"12", "3", "0"}));
}

// Opening on the graphs must cost no table. Tab 2 is the graphs here because a team game has the
// teams' tab in between.
TEST(StatisticsTables, OpeningOnTheGraphsMakesNoTableUntilOneIsChosen) {
    StatisticsTables game;
    TestClient client;
    auto& dialog = client.Show<StatisticsDialog>(game.Input(true), true);
    EXPECT_EQ(dialog.Tabs->Value(), 2);
    EXPECT_FALSE(dialog.PlayersTableOpt);
    EXPECT_FALSE(dialog.TeamsTableOpt);
    client.Click("Players");
    EXPECT_TRUE(dialog.PlayersTableOpt);
}

// Separates two ways to update: ArmiesChanged alters one cell of the players' table and keeps its
// order, while Rebuild reads all rows anew and sorts them.
TEST(StatisticsTables, FollowTheStandingOneCellAtATimeOrWhollyAndResorted) {
    StatisticsTables game;
    TestClient client;
    auto& dialog = client.Show<StatisticsDialog>(game.Input(true), false);
    // Visits the teams once so that their table exists and can be checked later, then returns to
    // the players.
    client.Click("Teams");
    client.Click("Players");
    StatisticsPlayersOrTeams& players = *dialog.PlayersTableOpt;
    // The first click on the header puts the largest number on top: 30, 20, 10, 6.
    client.Click(players.ArmiesHeader);
    EXPECT_EQ(StatisticsTables::Column(players, "Name"), (std::vector<std::string>{"Bob", "Cal", "Ann", "Neutral"}));

    // Armies deployed on one territory change that cell and leave the order alone.
    game.Watchers.ArmiesChanged(TerritoryIDType(1), Armies(25), true);
    // The last argument says whether armies are added or taken away. Ann goes from 10 to 10 + 25 =
    // 35 and Bob from 30 to 30 - 5 = 25, yet Bob stays above Ann although she now has more.
    game.Watchers.ArmiesChanged(TerritoryIDType(2), Armies(5), false);
    EXPECT_EQ(StatisticsTables::Column(players, "Armies"), (std::vector<std::string>{"25", "20", "35", "6"}));
    EXPECT_EQ(StatisticsTables::Column(players, "Name"), (std::vector<std::string>{"Bob", "Cal", "Ann", "Neutral"}));
    // Fogged armies and land that nobody can be seen to hold count for no one.
    game.Watchers.ArmiesChanged(TerritoryIDType(3), Armies::CreateFogged(), true);
    // OwnerOf returns the territory's own number as the player, so a territory numbered like
    // FogPlayerID is held by the fog player.
    game.Watchers.ArmiesChanged(TerritoryIDType(TerritoryStanding::FogPlayerID.GetValue()), Armies(4), true);
    EXPECT_EQ(StatisticsTables::Column(players, "Armies"), (std::vector<std::string>{"25", "20", "35", "6"}));
    // The teams' table is worked out again.
    game.Rows[0].NumArmies = 35;
    // The rows are changed before the watcher is called, since the teams' sums are taken from
    // them: 35 + 25 = 60. The 25 passed to the call is not added on top, which would give 85.
    game.Rows[1].NumArmies = 25;
    game.Watchers.ArmiesChanged(TerritoryIDType(1), Armies(25), true);
    EXPECT_EQ(StatisticsTables::Column(*dialog.TeamsTableOpt, "Armies"), (std::vector<std::string>{"60", "20", "6"}));

    // A new standing rebuilds every row under the sort in effect.
    game.Rows[2].NumArmies = 90;
    // Now the order follows the numbers again, 90, 35, 25, 6, under the sort chosen by the click
    // on the header earlier.
    game.Watchers.Rebuild();
    EXPECT_EQ(StatisticsTables::Column(players, "Name"), (std::vector<std::string>{"Cal", "Ann", "Bob", "Neutral"}));
    EXPECT_EQ(StatisticsTables::Column(players, "Armies"), (std::vector<std::string>{"90", "35", "25", "6"}));
}

// The window would cover the map it points at, so the first magnifier moves it aside before
// highlighting. Once it stands aside, a later click highlights without delay. Both screen sizes go
// through the same steps.
TEST(StatisticsTables, TheFirstMagnifierSlidesTheWindowAsideAndLaterOnesPointAtOnce) {
    for (const engine::ScreenInfo& screen : {kDesktopScreen, kPhoneScreen}) {
        StatisticsTables game;
        TestClient client(screen);
        auto& dialog = client.Show<StatisticsDialog>(game.Input(false), false);
        const StatisticsPlayersOrTeams& players = *dialog.PlayersTableOpt;
        EXPECT_FALSE(dialog.BottomLeftCloseBtn->Owner().IsActiveInHierarchy());
        // Fetches the row at the moment of use instead of keeping pointers from before a click.
        const auto rowOf = [&](int index) { return players.TableView->Rows().at(static_cast<std::size_t>(index)); };

        client.Click(*rowOf(1)->Owner().Find("HighlightBtnContainer"));
        EXPECT_TRUE(game.Highlighted.empty()) << "only once the window has moved";
        client.Advance(600);
        client.Settle();
        EXPECT_EQ(game.Highlighted, std::vector<std::string>{"Bob"});
        EXPECT_TRUE(dialog.BottomLeftCloseBtn->Owner().IsActiveInHierarchy());
        // The name column starts at the screen's right edge, with the magnifiers and colours just inside it.
        const float right = dialog.Owner().Parent()->RectTransform().ScreenRect().XMax();
        // Allows two pixels of rounding. The highlight column lies left of the edge and so remains
        // in reach.
        EXPECT_NEAR(players.NameHeader->Owner().RectTransform().ScreenRect().X, right, 2.f);
        EXPECT_LT(players.HighlightHeader->Owner().RectTransform().ScreenRect().X, right);

        // No clock is moved between this click and the check, which is what shows that the second
        // highlight is immediate. Row 3 is Neutral, so land without a player can be pointed at as
        // well.
        client.Click(*rowOf(3)->Owner().Find("HighlightBtnContainer"));
        EXPECT_EQ(game.Highlighted, (std::vector<std::string>{"Bob", "Neutral"}));
        // The button in the corner becomes active with the move and closes the dialog from there.
        client.Click(dialog.BottomLeftCloseBtn);
        client.Settle();
        EXPECT_EQ(client.Showing<StatisticsDialog>(), nullptr);
    }
}

// A change of colour has to reach two places, the row's swatch and the box beside the graph,
// without checking Bob's box again.
TEST(StatisticsTables, ANewColourShowsInTheTableAndTheGraphsBoxesWhichStayAsTheyWereChecked) {
    StatisticsTables game;
    TestClient client;
    auto& dialog = client.Show<StatisticsDialog>(game.Input(false), false);
    const auto swatch = [&](std::string_view where, const engine::Object& in) {
        return in.Find(where)->RequireInChildren<engine::Panel>().Style().Fill;
    };
    const engine::Object& annRow = dialog.PlayersTableOpt->TableView->Rows().front()->Owner();
    EXPECT_EQ(swatch("ColorContainer", annRow), Utility::ColorFromGameColor(GameColor{3}));
    // Opens the graphs and unchecks Bob before the colour changes, so that a box reset by the
    // update would be noticed.
    client.Click("Graphs");
    client.Click("Bob");

    game.Rows[0].Color = GameColor{12};
    game.Watchers.ColorChanged(PlayerIDType(1));
    // The row is looked up again because the update may have replaced it; the reference from
    // before is not used any further.
    const engine::Object& newAnnRow = dialog.PlayersTableOpt->TableView->Rows().front()->Owner();
    EXPECT_EQ(swatch("ColorContainer", newAnnRow), Utility::ColorFromGameColor(GameColor{12}));
    EXPECT_EQ(swatch("Player_1", *dialog.PlayersContainer), Utility::ColorFromGameColor(GameColor{12}));
    // Collected in the order of the boxes, Ann, Bob, Cal: only the middle one was unchecked.
    std::vector<bool> checked;
    for (const engine::Object* box : dialog.PlayersContainer->Children()) {
        checked.push_back(box->RequireInChildren<engine::Toggle>().IsOn());
    }
    EXPECT_EQ(checked, (std::vector<bool>{true, false, true}));
}

}  // namespace
}  // namespace quorvel::test
