/*
 * Tests the figures behind the live dialogs: graph lines, the chart's scale, player rows, no-luck
 * tables, income breakdowns and end-of-game texts. The graph tests share a fixture in which Play
 * appends turns to an in-memory history, and the figures are worked out from those orders and the
 * starting standing, so turns must be played before a graph is asked for. The other tests mostly
 * build a small game and standing and check results directly or through a dialog on a test client.
 * Several tests change a game between expectations, so the order of their lines matters.
 */
#include "client/live_dialogs/statistics/statistics.hpp"

#include <gmock/gmock.h>

#include "client/live_dialogs/charts/line_chart.hpp"
#include "engine/canvas/label.hpp"
#include "engine/scene/object.hpp"
#include "engine/scene/stage.hpp"
#include "shared/model/game/game_turn.hpp"
#include "shared/model/game/game_zk.hpp"
#include "shared/model/orders/attack_transfer.hpp"
#include "shared/model/orders/placement_orders.hpp"
#include "shared/model/standing/game_standing.hpp"
#include "shared/viewmodels/live/history/history_manager.hpp"
#include "tests/support/model/builders.hpp"

namespace quorvel::test {
namespace {

using Statistics::GraphMetric;
using Statistics::Point;
using testing::ElementsAre;

constexpr PlayerIDType kAnn{1};
constexpr PlayerIDType kBob{2};
constexpr PlayerIDType kCy{3};

/// A history held in memory: the standing after distribution, and the turns.
struct Turns final : ITurnSource {
    const GameZk& Game;
    GameStanding Start;
    std::vector<GameTurnPtr> Played;

    // Turns are counted from 0 in the order they were added; at() throws std::out_of_range for one
    // that was not played.
    GameTurnPtr GetTurn(int turnNumber) override { return Played.at(turnNumber); }
    // Every request must be for the standing before any turn or order, so the code under test has
    // to work out later standings from the orders. Another request is reported as a failure, yet
    // still gets the start back.
    GameStanding GetStanding(int turnsPassed, int ordersApplied) override {
        EXPECT_EQ(turnsPassed, 0);
        EXPECT_EQ(ordersApplied, 0);
        return Start;
    }
    Turns(const GameZk& game, GameStanding start) : Game(game), Start(std::move(start)) {}
};

std::shared_ptr<GameOrder> Deploy(PlayerIDType player, int armies, int on) {
    auto order = std::make_shared<GameOrderDeploy>(player, armies, Tid(on));
    order->ResultObj = GameOrderResult::Create(OrderKind::Deploy);
    return order;
}

/// A failed attack in which the attacker lost one army, with its luck.
std::shared_ptr<GameOrder> Attack(PlayerIDType player, int from, int to, float offense, float defense) {
    auto order = std::make_shared<GameOrderAttackTransfer>(player, Tid(from), Tid(to),
                                                           AttackTransferEnum::AttackTransfer, false, Armies(1));
    auto result = std::make_shared<GameOrderAttackTransferResult>();
    result->IsAttack = true;
    result->ActualArmies = Armies(1);
    // The one army sent is the one lost, so no attacker is left to take the territory and its
    // owner stays the same.
    result->AttackingArmiesKilled = Armies(1);
    result->DefendingArmiesKilled = Armies(0);
    result->OffenseLuck = offense;
    result->DefenseLuck = defense;
    order->ResultObj = result;
    return order;
}

struct StatisticsGraph : testing::Test {
    // Players 1 and 2 share team 0 and player 3 is on team 1. Game must be declared before
    // History, because members are initialised in declaration order and History keeps a reference
    // to Game and builds its standing from it.
    GameZk Game = GameBuilder(MapBuilder::Line(4)).Player(1, 0).Player(2, 0).Player(3, 1).TurnsPlayed(2);
    // Own gives the armies per territory, so the players start with 3, 4 and 2 * 5 = 10 armies.
    Turns History{Game, StandingBuilder(Game).Own(1, {1}, 3).Own(2, {2}, 4).Own(3, {3, 4}, 5)};

    void Play(std::vector<std::shared_ptr<GameOrder>> orders) {
        auto turn = std::make_shared<GameTurn>();
        turn->Orders = std::move(orders);
        History.Played.push_back(turn);
    }
    // Covers the turns played so far, so the calls to Play come first. Lines follow the order of
    // players: with the default list, Lines[0] is kAnn, Lines[1] is kBob and Lines[2] is kCy.
    Statistics::Graph Players(GraphMetric metric, std::vector<PlayerIDType> players = {kAnn, kBob, kCy}) {
        return Statistics::RenderGraph(Game, History, 0, static_cast<int>(History.Played.size()), metric, players,
                                       std::nullopt, false);
    }
};

TEST_F(StatisticsGraph, ArmiesAndDeploymentsTurnByTurn) {
    Play({Deploy(kAnn, 5, 1), Deploy(kCy, 5, 3)});
    Play({Deploy(kAnn, 5, 1), Deploy(kBob, 2, 2)});
    const Statistics::Graph armies = Players(GraphMetric::ArmiesControlled);
    ASSERT_EQ(armies.Lines.size(), 3u);
    // The standing after distribution, then one point after each turn.
    EXPECT_THAT(armies.Lines[0].Points, ElementsAre(Point{1, 3}, Point{2, 8}, Point{3, 13}));
    // kCy starts with 10, deploys 5 in the first turn and nothing in the second. The flat last
    // step shows that a player without orders still gets a point.
    EXPECT_THAT(armies.Lines[2].Points, ElementsAre(Point{1, 10}, Point{2, 15}, Point{3, 15}));
    EXPECT_EQ(armies.YMin, 3);
    EXPECT_EQ(armies.YMax, 15);
    // One tick per army with both ends included: 15 - 3 + 1 = 13. The scale starts at the smallest
    // value drawn, not at zero.
    EXPECT_EQ(armies.YTicks, 13);
    EXPECT_EQ(armies.XMin, 1);
    EXPECT_EQ(armies.XMax, 3);
    EXPECT_EQ(armies.YTitle, "Armies");
    EXPECT_EQ(armies.HoverText(armies.Lines[0], armies.Lines[0].Points[2]), "Player 1 had 13 armies on turn 3");

    const Statistics::Graph deployed = Players(GraphMetric::ArmiesActuallyDeployedEachTurn);
    // A per-turn metric has no point for the starting standing, so two turns give two points and X
    // is the turn itself. kBob deployed nothing in turn 1, which is drawn as 0 and not left out.
    EXPECT_THAT(deployed.Lines[1].Points, ElementsAre(Point{1, 0}, Point{2, 2}));
    EXPECT_EQ(deployed.HoverText(deployed.Lines[1], {2, 2}), "Player 2 deployed 2 armies on turn 2");

    const Statistics::Graph territories = Players(GraphMetric::TerritoriesControlled);
    EXPECT_EQ(territories.HoverText(territories.Lines[0], {1, 1}), "Player 1 had 1 territory on turn 1");
}

TEST_F(StatisticsGraph, TeamsSumTheirMembers) {
    Play({Deploy(kAnn, 5, 1), Deploy(kBob, 1, 2)});
    // With teams passed in place of players, the line is the sum over the members: 3 + 4 = 7
    // armies at the start, then 5 + 1 deployed makes 13. Player 3's armies belong to the other
    // team and stay out.
    const Statistics::Graph graph = Statistics::RenderGraph(Game, History, 0, 1, GraphMetric::ArmiesControlled,
                                                            std::nullopt, std::vector{TeamIDType(0)}, false);
    ASSERT_EQ(graph.Lines.size(), 1u);
    EXPECT_EQ(graph.Lines[0].Name, GamePlayer::TeamName(TeamIDType(0)));
    EXPECT_THAT(graph.Lines[0].Points, ElementsAre(Point{1, 7}, Point{2, 13}));
    EXPECT_TRUE(graph.Lines[0].Color.has_value());
}

TEST_F(StatisticsGraph, LuckAddsUpOrderByOrder) {
    // An attack counts for both sides with opposite signs: offense minus defense, 0.4 - 0.1 = 0.3,
    // goes to the attacker kAnn, and -0.3 to kBob, who owns territory 2.
    Play({Attack(kAnn, 1, 2, 0.4f, 0.1f)});
    Play({Attack(kBob, 2, 3, 0.25f, 0.0f)});
    const Statistics::Graph luck = Players(GraphMetric::CumulativeLuck);
    EXPECT_FLOAT_EQ(luck.Lines[0].Points[2].Y, 0.3f);
    EXPECT_FLOAT_EQ(luck.Lines[1].Points[1].Y, -0.3f);
    // The second turn is added to the first: -0.3 + 0.25 = -0.05. kCy, now the defender, gets
    // -0.25.
    EXPECT_FLOAT_EQ(luck.Lines[1].Points[2].Y, -0.05f);
    EXPECT_FLOAT_EQ(luck.Lines[2].Points[2].Y, -0.25f);
    // The values lie between -0.3 and 0.3, and the scale is widened to whole numbers, with ticks
    // at -1, 0 and 1.
    EXPECT_EQ(luck.YMin, -1);
    EXPECT_EQ(luck.YMax, 1);
    EXPECT_EQ(luck.YTicks, 3);
    const Statistics::Graph offensive = Players(GraphMetric::CumulativeOffensiveLuck);
    EXPECT_FLOAT_EQ(offensive.Lines[1].Points[2].Y, 0.25f);
    const Statistics::Graph defensive = Players(GraphMetric::CumulativeDefensiveLuck);
    // Luck is split by the player's role in the attack: the defensive part is the whole outcome of
    // attacks on kBob, 0.1 - 0.4 = -0.3. Together with the offensive 0.25 it gives the total of
    // -0.05 above.
    EXPECT_FLOAT_EQ(defensive.Lines[1].Points[2].Y, -0.3f);
    EXPECT_EQ(luck.HoverText(luck.Lines[0], {3, 2.4718f}), "Player 1 had 2.47 cumulative luck on turn 3");
}

TEST_F(StatisticsGraph, NothingRecordedGivesAnEmptyChart) {
    // Without a call to Play the range of turns is empty. The lines still exist but hold no
    // points, and the scale falls back to 0 to 1, which keeps its height above zero.
    const Statistics::Graph graph = Players(GraphMetric::ArmiesActuallyDeployedEachTurn);
    EXPECT_TRUE(graph.Lines[0].Points.empty());
    EXPECT_EQ(graph.YMin, 0);
    EXPECT_EQ(graph.YMax, 1);
    EXPECT_EQ(graph.YTicks, 2);
}

// Far from zero a float no longer grows by a small step, so the scale's numbers are counted out, not stepped to.
TEST(LineChartScale, NumbersAFewHugeValuesCloseTogether) {
    engine::Stage stage;
    engine::Object& owner = engine::Object::CreateUi("chart");
    owner.RectTransform().SetSize({400, 300});
    auto& chart = owner.Add<LineChart>();
    // Floats near 3e7 lie 2 apart, so YMin and YMax are neighbours. Five ticks make a step of 2 /
    // 4 = 0.5, and 3e7f + 0.5f is 3e7f again: a loop adding the step would never reach YMax.
    chart.SetGraph({.YMin = 3e7f, .YMax = 3e7f + 2, .YTicks = 5});
    int labels = 0;
    for (const engine::Object* child : owner.Children()) {
        labels += child->Get<engine::Label>() != nullptr;
    }
    EXPECT_GE(labels, 3) << "the axis titles and at least one number";
    EXPECT_LE(labels, 2 + 7 + 2 + 2) << "titles, a few numbers on each axis";
    owner.Destroy();
    stage.FreeDestroyed();
}

TEST(StatisticsNames, EveryMetricHasItsText) {
    EXPECT_EQ(Statistics::ToFriendlyString(GraphMetric::BaseArmiesReceivedPerTurn), "Income");
    // A number that has no text must throw, not come back as an empty or default name.
    EXPECT_THROW(Statistics::ToFriendlyString(static_cast<GraphMetric>(7)), std::runtime_error);
}

}  // namespace
}  // namespace quorvel::test

namespace quorvel::test {
namespace {

TEST(StatisticsRows, CountWhatTheViewerSees) {
    const GameZk game = GameBuilder(MapBuilder::Line(5)).Player(1).Player(2);
    GameStanding standing =
        StandingBuilder(game).Own(1, {1, 2}, 4).Own(2, {3}, 6).Fog({2}, StandingFogLevel::OwnerOnly);
    // With the owner of territory 4 hidden, territory 5, which nobody was given, is the one left
    // for the neutral row.
    standing.Territories.at(Tid(4)).OwnerPlayerID = TerritoryStanding::FogPlayerID;
    const auto rows =
        StatisticsPlayerData::Build(game, standing, GameFogLevel::NoFog,
                                    {PlayerIDType(1), PlayerIDType(2), TerritoryStanding::NeutralPlayerID}, false);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].Name, "Player 1");
    // A territory whose armies are fogged counts, but not its armies; one whose owner is hidden counts for nobody.
    EXPECT_EQ(rows[0].NumTerritories, 2);
    // Territories 1 and 2 hold 4 armies each, but those on territory 2 are fogged, so the row
    // shows 4 and not 8.
    EXPECT_EQ(rows[0].NumArmies, 4);
    EXPECT_GT(rows[0].Income, 0);
    EXPECT_EQ(rows[1].NumArmies, 6);
    EXPECT_EQ(rows[2].Name, "Neutral");
    EXPECT_EQ(rows[2].NumTerritories, 1);
    EXPECT_EQ(rows[2].Income, 0);
    EXPECT_FALSE(rows[2].State.has_value());
    const StatisticsPlayerData team = StatisticsPlayerData::BuildTeam(TeamIDType(0), {rows[0], rows[1]});
    // The team adds up its rows, 2 + 1 territories and 4 + 6 armies, so fogged armies stay out of
    // its figure too.
    EXPECT_EQ(team.NumTerritories, 3);
    EXPECT_EQ(team.NumArmies, 10);
    // Unlike a team's graph line, a team's row has no colour, so code reading Color must expect it
    // to be unset.
    EXPECT_FALSE(team.Color.has_value());
}

TEST(StatisticsRows, APastTurnShowsThePlayersAsTheyWereThen) {
    GameZk game = GameBuilder(MapBuilder::Line(4)).Player(1).Player(2);
    // Player 2 is out by now, but was still playing on the turn on display.
    game.Players.at(PlayerIDType(2)).State = GamePlayerState::Eliminated;
    GameStanding turn = StandingBuilder(game).Own(1, {1, 2}, 4).Own(2, {3}, 6);
    turn.PlayerState[PlayerIDType(2)] = GamePlayerState::Playing;
    const std::vector<PlayerIDType> pids = {PlayerIDType(1), PlayerIDType(2)};

    // The last argument picks the source of the states: true prefers those kept in the standing,
    // false takes the game's.
    const auto then = StatisticsPlayerData::Build(game, turn, GameFogLevel::NoFog, pids, true);
    EXPECT_EQ(then[1].State, GamePlayerState::Playing);
    // Income follows the chosen state: the same territory that earns something here gives 0 below,
    // where player 2 counts as eliminated.
    EXPECT_GT(then[1].Income, 0);
    // A player whom the turn does not record keeps the game's state.
    EXPECT_EQ(then[0].State, GamePlayerState::Playing);

    // Building a turn, the game's own states hold, whatever the standing kept.
    const auto now = StatisticsPlayerData::Build(game, turn, GameFogLevel::NoFog, pids, false);
    EXPECT_EQ(now[1].State, GamePlayerState::Eliminated);
    EXPECT_EQ(now[1].Income, 0);
}

}  // namespace
}  // namespace quorvel::test

#include "client/live_dialogs/analysis/analyze_dialogs.hpp"

namespace quorvel::test {
namespace {

TEST(AnalyzeNoLuck, KillTablesAroundTheNumber) {
    using Rows = std::vector<std::pair<int, int>>;
    // The table runs from four below the number to three above it, here 2 to 9. Kills are rounded
    // to the nearest whole: 2 * 0.6 = 1.2 gives 1, and 3 * 0.6 = 1.8 gives 2.
    EXPECT_EQ(AnalyzeNoLuckDialog::Kills(6, 0.6),
              (Rows{{2, 1}, {3, 2}, {4, 2}, {5, 3}, {6, 4}, {7, 4}, {8, 5}, {9, 5}}));
    // Four below 2 would be -2, so the table starts at 0 armies instead.
    EXPECT_EQ(AnalyzeNoLuckDialog::Kills(2, 0.6).front(), (std::pair{0, 0}));
}

TEST(AnalyzeNoLuck, FormulasShowTheRateAsItIs) {
    // For attackers killed, 0.7 is the standard rate and gets no suffix.
    EXPECT_EQ(AnalyzeNoLuckDialog::FormulaText(false, 0.7), "Attackers killed = Defending Armies * 0.7");
    EXPECT_EQ(AnalyzeNoLuckDialog::FormulaText(false, 0.5), "Attackers killed = Defending Armies * 0.5 (non-standard)");
    EXPECT_EQ(AnalyzeNoLuckDialog::FormulaText(true, 1), "Defenders killed = Attacking Armies * 1.0 (non-standard)");
    // Two decimals where the rate has them: 0.65 is not shown as 0.7.
    EXPECT_EQ(AnalyzeNoLuckDialog::FormulaText(true, 0.65),
              "Defenders killed = Attacking Armies * 0.65 (non-standard)");
}

}  // namespace
}  // namespace quorvel::test

#include "client/live_dialogs/info/info_dialogs.hpp"
#include "shared/model/income/player_income.hpp"
#include "tests/support/client/test_client.hpp"

namespace quorvel::test {
namespace {

TEST(IncomeBreakdown, EndsWithTheTotalInBold) {
    TestClient client;
    const GameZk game = GameBuilder(MapBuilder::Line(3).Bonus(1, 4, {1, 2})).Player(1).Player(2);
    const GameStanding standing = StandingBuilder(game).Own(1, {1, 2}, 3).Own(2, {3}, 3);
    const GamePlayer& player = game.Players.at(PlayerIDType(1));
    auto& dialog = client.Show<IncomeBreakdownDialog>(player, standing, 0, "Player 1 receives this each turn:");
    // ASSERT stops the test before back() is called on an empty list, which would be undefined.
    // Two lines mean at least one factor besides the total.
    ASSERT_GE(dialog.Lines().size(), 2u);
    EXPECT_EQ(dialog.Lines().back().Message, "Total Income");
    EXPECT_TRUE(dialog.Lines().back().Bold);
    EXPECT_EQ(dialog.Lines().back().Total, std::to_string(player.Income(0, standing).Total()));
    EXPECT_TRUE(client.Ui.HasTextContaining("Total Income"));
}

TEST(IncomeBreakdown, NamesThePlayerAsTheNameIsWritten) {
    TestClient client;
    const GameZk game = GameBuilder(MapBuilder::Line(2)).Player(1).Player(2);
    const GameStanding standing = StandingBuilder(game).Own(1, {1}, 3).Own(2, {2}, 3);
    // The angle brackets must come out unchanged: a name that looks like markup is shown as plain
    // text.
    client.Show<IncomeBreakdownDialog>(game.Players.at(PlayerIDType(2)), standing, 0,
                                       "<b>Bo</b>'s income is calculated from the following factors:");
    EXPECT_TRUE(client.Ui.HasTextContaining("<b>Bo</b>'s income"));
}

}  // namespace
}  // namespace quorvel::test

#include "shared/viewmodels/live/end_game_window_vm.hpp"

namespace quorvel::test {
namespace {

TEST(EndGameTexts, HowTheGameEnded) {
    GameZk game = GameBuilder().Player(1).Player(2).TurnsPlayed(7);
    // us and them refer to players inside game, so changing their State also changes what WonText
    // finds there.
    GamePlayer& us = game.Players.at(PlayerIDType(1));
    GamePlayer& them = game.Players.at(PlayerIDType(2));
    us.State = GamePlayerState::Won;
    them.State = GamePlayerState::Booted;
    EXPECT_EQ(EndGameWindowVM::HeaderTextFor(us), "Victory!");
    // A booted opponent adds the reason to the text; an eliminated one, below, adds none.
    EXPECT_EQ(EndGameWindowVM::WonText(game, us.ID()),
              "Congratulations! You won in 7 turns because your opponent was booted for running out of time.");
    game.NumberOfTurns = 1;
    them.State = GamePlayerState::Eliminated;
    EXPECT_EQ(EndGameWindowVM::WonText(game, us.ID()), "Congratulations! You won in 1 turn.");
    game.NumberOfTurns = -1;
    // A negative turn count is reported as 0.
    EXPECT_EQ(EndGameWindowVM::NumTurnsOf(game), 0);

    them.State = GamePlayerState::Won;
    us.State = GamePlayerState::SurrenderAccepted;
    EXPECT_EQ(EndGameWindowVM::HeaderTextFor(us), "Defeat");
    EXPECT_EQ(EndGameWindowVM::LossText(us, false), "You surrendered.");
    // The state is still SurrenderAccepted, so here the second argument alone replaces the
    // surrender text.
    EXPECT_EQ(EndGameWindowVM::LossText(us, true), "You'll get them next time.");
    us.State = GamePlayerState::EndedByVote;
    EXPECT_EQ(EndGameWindowVM::HeaderTextFor(us), "Ended by vote");
}

TEST_F(StatisticsGraph, EndOfGameFiguresOfTheViewer) {
    Play({Deploy(kAnn, 5, 1), Attack(kBob, 2, 1, 0, 0)});
    Play({Deploy(kAnn, 4, 1), Attack(kAnn, 1, 2, 0, 0)});
    Game.NumberOfTurns = 2;
    const auto stats = EndGameWindowVM::HistoryStats::Compute(Game, History, kAnn, 5);
    // kAnn's deployments over both turns, 5 + 4.
    EXPECT_EQ(stats.ArmiesProduced, 9);
    // Each attack here loses one attacker and kills nobody.
    EXPECT_EQ(stats.ArmiesLost, 1);
    EXPECT_EQ(stats.ArmiesKilled, 1);
    EXPECT_GE(stats.HighestIncome, 5);
}

}  // namespace
}  // namespace quorvel::test
