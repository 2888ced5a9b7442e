#include <gtest/gtest.h>

#include "shared/ai/production/bot_state.hpp"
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

}  // namespace
}  // namespace quorvel::test
