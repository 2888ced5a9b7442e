#include <gtest/gtest.h>

#include "shared/ai/production/bot_state.hpp"
#include "shared/ai/production/expand.hpp"
#include "shared/ai/production/map_analysis.hpp"
#include "tests/support/model/builders.hpp"

namespace quorvel::test {
namespace {

TEST(ProductionBot, GuessesFoggedArmiesFromWhatItKnows) {
    const GameZk game = GameBuilder(MapBuilder::Line(6)).Player(1).AI(2).Settings([](GameSettings& s) {
        s.OneArmyStandsGuard = true;
        s.InitialPlayerArmiesPerTerritory = 3;
        s.InitialNeutralsInDistribution = 4;
        s.InitialNonDistributionArmies = 2;
    });
    // At the start 2 was still to be picked, 3 neutral and 4 and 5 had been given to player 2, as a mod may do.
    const GameStanding atStart =
        StandingBuilder(game).Own(1, {1}, 5).Own(-2, {2}).Own(0, {3}, 7).Own(2, {4}, 6).Own(2, {5}, 9).Fog({5});
    // Now 6 is visibly player 2's, and all the others but our own lie in the fog.
    const GameStanding now = StandingBuilder(game).Own(1, {1}, 5).Own(2, {6}, 8).Fog({2, 3, 4, 5}).Build();

    const struct {
        int Territory;
        const GameStanding* Distribution;
        int Guess;
    } cases[] = {
        {1, &atStart, 5}, {6, &atStart, 8}, {2, &atStart, 4}, {3, &atStart, 7},
        {4, &atStart, 6}, {5, &atStart, 2}, {3, nullptr, 2},
    };
    for (const auto& [territory, distribution, guess] : cases) {
        const BotView view{.Game = game,
                           .Settings = game.LinkedSettings(),
                           .Map = game.LinkedMap(),
                           .PlayerID = Pid(1),
                           .Standing = now,
                           .DistributionStanding = distribution};
        const Prod::BotState bot(view, false);
        EXPECT_EQ(Prod::ExpansionHelper::GuessNumberOfArmies(bot, Tid(territory)).NumArmies(), guess) << territory;
    }

    GameStanding opponentHidden = now;
    opponentHidden.Territories.at(Tid(6)).NumArmies = Armies::CreateFogged();
    const BotView view{.Game = game,
                       .Settings = game.LinkedSettings(),
                       .Map = game.LinkedMap(),
                       .PlayerID = Pid(1),
                       .Standing = opponentHidden,
                       .DistributionStanding = &atStart};
    EXPECT_EQ(Prod::ExpansionHelper::GuessNumberOfArmies(Prod::BotState(view, false), Tid(6)).NumArmies(), 1);
}

struct ExpansionTurn {
    const GameZk& Game;
    GameStanding Standing;
    Dictionary<PlayerIDType, PlayerIncome> Incomes;
    std::optional<Prod::BotState> Bot;
    std::optional<Prod::OrdersManager> Orders;

    ExpansionTurn(const GameZk& game, GameStanding standing) : Game(game), Standing(std::move(standing)) {
        Incomes.emplace(Pid(1), game.Players.at(Pid(1)).Income(0, Standing));
        const BotView view{.Game = Game,
                           .Settings = Game.LinkedSettings(),
                           .Map = Game.LinkedMap(),
                           .PlayerID = Pid(1),
                           .Standing = Standing,
                           .Incomes = Incomes};
        Bot.emplace(view, false);
        Orders.emplace(*Bot);
    }

    int DeployedOn(int territory) {
        int armies = 0;
        for (const OrderPtr& order : Orders->Book().Orders()) {
            if (const auto* deploy = order->TryAs<GameOrderDeploy>(); deploy && deploy->DeployOn == Tid(territory)) {
                armies += deploy->NumArmies;
            }
        }
        return armies;
    }
    std::optional<int> AttackWith(int from, int to) {
        const auto* move = Orders->Book().FindMove(Tid(from), Tid(to));
        return move ? std::optional(move->NumArmies.NumArmies()) : std::nullopt;
    }
};

// 2 - 3 - 4 on a line, with our one territory between two neutrals: 2 costs more than the budget, 4 does not.
TEST(ProductionBot, ExpandsIntoWhatTheBudgetCoversAndSendsJustEnoughToTake) {
    const GameZk game = GameBuilder(MapBuilder::Line(5)).Player(1).AI(2);
    const GameStanding standing = StandingBuilder(game).Own(1, {3}, 1).Own(0, {2}, 12).Own(0, {4}, 2).Own(2, {5}, 1);
    {
        ExpansionTurn turn(game, standing);
        const int toTakeFour = turn.Bot->ArmiesToTake(Armies(2));
        const int need = toTakeFour - turn.Orders->GetArmiesAvailable(Tid(3));
        ASSERT_GT(need, 0);
        Prod::ExpandNormal expand(*turn.Bot, *turn.Orders);
        expand.Go(need, Prod::Expand::Targets::All);
        // Equal weights go lowest ID first: 2 is tried first and skipped, and 4 is still taken.
        EXPECT_EQ(turn.AttackWith(3, 2), std::nullopt);
        EXPECT_EQ(turn.AttackWith(3, 4), toTakeFour);
        EXPECT_EQ(turn.DeployedOn(3), need);
        // A second pass adds no second attack into 4.
        expand.Go(5, Prod::Expand::Targets::All);
        EXPECT_EQ(turn.AttackWith(3, 4), toTakeFour);
    }
    {
        // With plenty standing there, nothing is deployed and each attack carries what it takes, not all there is.
        GameStanding rich = standing;
        rich.Territories.at(Tid(3)).NumArmies = Armies(60);
        ExpansionTurn turn(game, rich);
        Prod::ExpandNormal expand(*turn.Bot, *turn.Orders);
        expand.Go(0, Prod::Expand::Targets::All);
        EXPECT_EQ(turn.DeployedOn(3), 0);
        EXPECT_EQ(turn.AttackWith(3, 2), turn.Bot->ArmiesToTake(Armies(12)));
        EXPECT_EQ(turn.AttackWith(3, 4), turn.Bot->ArmiesToTake(Armies(2)));
    }
}

}  // namespace
}  // namespace quorvel::test
