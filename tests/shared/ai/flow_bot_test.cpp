#include <limits>

#include <gtest/gtest.h>

#include "shared/ai/flow_bot/bonus_analyzer.hpp"
#include "shared/ai/flow_bot/capture_costs.hpp"
#include "shared/ai/flow_bot/malvik_bot.hpp"
#include "shared/ai/flow_bot/map/bot_map.hpp"
#include "shared/ai/flow_bot/move/turn_planner.hpp"
#include "shared/model/orders/attack_transfer.hpp"
#include "shared/model/orders/placement_orders.hpp"
#include "tests/support/model/builders.hpp"

namespace quorvel::test {
namespace {

// The bot prices a capture at the defenders over the kill rate rounded up; where no attacker kills, no number of them
// takes a defended territory.
TEST(FlowBot, PricesACaptureAtTheDefendersOverTheKillRateRoundedUp) {
    GameSettings settings;
    settings.OffenseKillRate = 0.6;
    EXPECT_EQ(Malvik::ArmiesNeededToCapture(settings, 2), 4);
    EXPECT_EQ(Malvik::ArmiesNeededToCapture(settings, 3), 5);
    settings.OffenseKillRate = 0;
    EXPECT_EQ(Malvik::ArmiesNeededToCapture(settings, 3), std::numeric_limits<int>::max());
    EXPECT_EQ(Malvik::ArmiesNeededToCapture(settings, 0), 0);
}

// 1 - 2 - 3 - 4 - 5 on a line: the bot holds 2 and 3 with armies to spare, and the neutral beside each completes a
// bonus. Its plan comes out as plain orders: deployments first, then moves that may attack or transfer, each with a
// count of armies and never from a territory to itself.
TEST(FlowBot, TurnsItsPlanIntoDeploymentsAndThenMovesOfACount) {
    const GameZk game = GameBuilder(MapBuilder::Line(5).Bonus(1, 3, {1, 2}).Bonus(2, 3, {3, 4}))
                            .AI(1)
                            .AI(2)
                            .Settings([](GameSettings& s) { s.OneArmyStandsGuard = true; });
    const GameStanding standing =
        StandingBuilder(game).Own(0, {1}, 2).Own(1, {2}, 20).Own(1, {3}, 15).Own(0, {4}, 2).Own(2, {5}, 3);
    Dictionary<PlayerIDType, PlayerIncome> incomes;
    for (const int player : {1, 2}) {
        incomes.emplace(Pid(player), game.Players.at(Pid(player)).Income(0, standing));
    }
    const BotView view{.Game = game,
                       .Settings = game.LinkedSettings(),
                       .Map = game.LinkedMap(),
                       .PlayerID = Pid(1),
                       .Standing = standing,
                       .Incomes = incomes};
    const OrderList orders = Malvik::MalvikBot().GetOrders(view);

    int deployed = 0;
    int moves = 0;
    for (const OrderPtr& order : orders) {
        if (const auto* deploy = order->TryAs<GameOrderDeploy>()) {
            EXPECT_EQ(moves, 0) << "a deployment after a move";
            EXPECT_FALSE(deploy->Free);
            EXPECT_TRUE(deploy->DeployOn == Tid(2) || deploy->DeployOn == Tid(3));
            deployed += deploy->NumArmies;
        } else if (const auto* move = order->TryAs<GameOrderAttackTransfer>()) {
            ++moves;
            EXPECT_EQ(move->AttackTransfer, AttackTransferEnum::AttackTransfer);
            EXPECT_FALSE(move->ByPercent);
            EXPECT_FALSE(move->AttackTeammates);
            EXPECT_NE(move->From, move->To);
            EXPECT_GT(move->NumArmies.NumArmies(), 0);
            EXPECT_FALSE(move->NumArmies.Fogged());
            EXPECT_FALSE(move->NumArmies.HasSpecialUnits());
        } else {
            ADD_FAILURE() << "an order of another kind: " << order->ToString();
        }
    }
    EXPECT_EQ(deployed, incomes.at(Pid(1)).Total());
    EXPECT_GT(moves, 0) << "with twenty armies beside a weak neutral that completes a bonus";
}

// 1 - 2 - 3 - 4 - 5 - 6 on a line, seen by player 1: the neutrals 1 and 2, our 3 with 7 armies, the opponent's 4 alone
// in a bonus and its 5, on which it deployed 5 last turn, beside the hidden 6. A capture costs the defenders over the
// kill rate of 0.6, rounded up; each kind of territory expects its own reinforcement first.
TEST(FlowBot, PricesEachVisibleTerritoryByWhatItWillHoldWhenAttacked) {
    const struct {
        int LoneBonusReward;
        bool AttackedFiveLastTurn;
        int CostOfFour;
        int CostOfFive;
    } cases[] = {
        // 4 may be the opponent's whole bonus: it is met with our 7 minus one, above its own 1 + 2 over the kill rate.
        // 5 expects half of last turn's 5, twice over after our attack on it; its bonus cannot be whole yet.
        {1, false, 6, 9},
        {1, true, 6, 12},
        // A bonus worth more than 2 that 4 alone shows: the opponent's income, at the defence kill rate, is defended.
        {3, false, 7, 9},
    };
    for (const auto& c : cases) {
        const GameZk game = GameBuilder(MapBuilder::Line(6).Bonus(1, c.LoneBonusReward, {4}).Bonus(2, 1, {5, 6}))
                                .AI(1)
                                .AI(2)
                                .Settings([](GameSettings& s) {
                                    s.OneArmyStandsGuard = true;
                                    s.OffenseKillRate = 0.6;
                                    s.DefenseKillRate = 0.7;
                                    s.MinimumArmyBonus = 5;
                                    s.InitialNonDistributionArmies = 2;
                                });
        const GameStanding standing = StandingBuilder(game)
                                          .Own(0, {1}, 0)
                                          .Own(0, {2}, 2)
                                          .Own(1, {3}, 7)
                                          .Own(2, {4}, 1)
                                          .Own(2, {5}, 3)
                                          .Own(2, {6}, 4)
                                          .Fog({6});
        OrderList lastTurn;
        lastTurn.push_back(std::make_shared<GameOrderDeploy>(Pid(2), 5, Tid(5)));
        if (c.AttackedFiveLastTurn) {
            lastTurn.push_back(std::make_shared<GameOrderAttackTransfer>(
                Pid(1), Tid(4), Tid(5), AttackTransferEnum::AttackTransfer, false, Armies(3)));
        }
        Dictionary<PlayerIDType, PlayerIncome> incomes;
        PlayerIncome income;
        income.FreeArmies = 10;
        incomes.emplace(Pid(1), income);
        const BotView view{.Game = game,
                           .Settings = game.LinkedSettings(),
                           .Map = game.LinkedMap(),
                           .PlayerID = Pid(1),
                           .Standing = standing,
                           .PreviousTurn = &lastTurn,
                           .Incomes = incomes};
        const Seat seat(view);
        const Malvik::BotMap map(seat);
        Malvik::OpponentModel model;
        const Malvik::BonusAnalyzer analyzer(seat, map, model);
        ASSERT_EQ(analyzer.TroopEstimate(), 5);

        std::vector<std::pair<int, int>> costs;
        for (const auto& [id, cost] : Malvik::ConstructCaptureCosts(seat, map, analyzer)) {
            costs.emplace_back(id.GetValue(), cost);
        }
        // Ours holds against its own 7 over the kill rate, more than the opponent's 1 beside it plus 2 or half of
        // the opponent's income on top of the 7. The hidden 6 has no price.
        const std::vector<std::pair<int, int>> expected = {
            {1, 0}, {2, 4}, {3, 12}, {4, c.CostOfFour}, {5, c.CostOfFive}};
        EXPECT_EQ(costs, expected) << c.LoneBonusReward << " " << c.AttackedFiveLastTurn;
    }
}

// Ours 1 (3 armies) faces the opponent's 2, alone in a bonus that it may already hold; ours 3 (1 army) faces the
// neutral 4 of 4 armies, a bonus worth as much and scored a little higher. Each costs 4 at a kill rate of 1. The
// neutral is funded first with all 4; the opponent's bonus is aimed at with the larger of three fifths of the 6
// armies then left and one and a half times its cost, 6, of which 1 has 2 to spare and so gets 4. The 2 left over go
// to the start of the best candidate.
TEST(FlowBot, AimsHigherAtABonusThatAnOpponentMayHold) {
    const GameZk game = GameBuilder(MapBuilder().Connect(1, {2, 3}).Connect(3, {4}).Bonus(1, 2, {2}).Bonus(2, 2, {4}))
                            .AI(1)
                            .AI(2)
                            .Settings([](GameSettings& s) {
                                s.OneArmyStandsGuard = true;
                                s.OffenseKillRate = 1;
                                s.MinimumArmyBonus = 5;
                            });
    const GameStanding standing = StandingBuilder(game).Own(1, {1}, 3).Own(2, {2}, 2).Own(1, {3}, 1).Own(0, {4}, 4);
    Dictionary<PlayerIDType, PlayerIncome> incomes;
    PlayerIncome income;
    income.FreeArmies = 10;
    incomes.emplace(Pid(1), income);
    const BotView view{.Game = game,
                       .Settings = game.LinkedSettings(),
                       .Map = game.LinkedMap(),
                       .PlayerID = Pid(1),
                       .Standing = standing,
                       .Incomes = incomes};
    const Seat seat(view);
    Malvik::OpponentModel model;
    Malvik::TurnInformation turn(seat, model);
    ASSERT_EQ(turn.Costs.at(Tid(2)), 4);
    ASSERT_EQ(turn.Costs.at(Tid(4)), 4);

    std::vector<std::pair<int, int>> deployed;
    for (const auto& [id, armies] : Malvik::GetPlaceArmiesMoves(turn)) {
        deployed.emplace_back(id.GetValue(), armies);
    }
    EXPECT_EQ(deployed, (std::vector<std::pair<int, int>>{{3, 4 + 2}, {1, 4}}));
    EXPECT_EQ(turn.Map.Territories.at(Tid(1)).Armies, 3 + 4) << "the map plans the moves with what was deployed";
}

}  // namespace
}  // namespace quorvel::test
