#include <gtest/gtest.h>

#include "shared/ai/flow_bot/malvik_bot.hpp"
#include "shared/model/orders/attack_transfer.hpp"
#include "shared/model/orders/placement_orders.hpp"
#include "tests/support/model/builders.hpp"

namespace quorvel::test {
namespace {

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

}  // namespace
}  // namespace quorvel::test
