#include <gtest/gtest.h>

#include "shared/ai/bot_factory.hpp"
#include "shared/foundation/core/enum_names.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/model/orders/all_orders.hpp"
#include "shared/model/orders/order_validation.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "tests/support/model/builders.hpp"

namespace quorvel::test {
namespace {

/// The deployments of every bot's turn are judged as the game judges them when it takes the turn in.
std::string Judge(const GameZk& game, const GameStanding& standing, const OrderList& orders) {
    try {
        GameValidateOrders::ValidateOrders(game, standing, {}, Pid(1), orders);
        return "accepted";
    } catch (const ServerException& refusal) {
        return ToString(refusal.ErrorType);
    }
}

// Player 1 holds the farm (1 and 2, worth 3), whose armies may only go there, and the outpost 3 on the front; the
// enemy holds the rest. A bot that plans with its whole income goes for the front and puts the farm's armies there.
TEST(LocalDeployments, KeepEveryBotsBonusArmiesInsideTheirBonus) {
    const GameZk game = GameBuilder(MapBuilder::Line(7).Bonus(1, 3, {1, 2}).Bonus(2, 2, {6, 7}))
                            .Player(1)
                            .AI(2)
                            .TurnsPlayed(1)
                            .Settings([](GameSettings& s) {
                                s.OneArmyStandsGuard = true;
                                s.LocalDeployments = true;
                                s.FogLevel = GameFogLevel::NoFog;
                            });
    const GameStanding standing = StandingBuilder(game).Own(1, {1, 2}, 2).Own(1, {3}, 4).Own(2, {4, 5, 6, 7}, 6);
    const PlayerIncome income = game.Players.at(Pid(1)).Income(0, standing);
    ASSERT_EQ(income.BonusRestrictions.at(Bid(1)), 3);

    for (const Bot kind : BotFactory::All()) {
        SCOPED_TRACE(EnumName(kind));
        for (int seed = 1; seed <= 5; ++seed) {
            const ScopedRandomSeed seeded(seed);
            BotView view{.Game = game,
                         .Settings = game.LinkedSettings(),
                         .Map = game.LinkedMap(),
                         .PlayerID = Pid(1),
                         .Standing = standing};
            view.PreviousTurnStanding = &standing;
            for (const GamePlayer* player : game.PlayingPlayers()) {
                view.Incomes.emplace(player->ID(), player->Income(0, standing));
            }
            const OrderList orders = BotFactory::Construct(kind)->GetOrders(view);
            EXPECT_EQ(Judge(game, standing, orders), "accepted") << "seed " << seed;
            int inFarm = 0;
            for (const OrderPtr& order : orders) {
                if (const auto* deploy = order->TryAs<GameOrderDeploy>(); deploy && deploy->DeployOn != Tid(3)) {
                    inFarm += deploy->NumArmies;
                }
            }
            EXPECT_EQ(inFarm, 3) << "seed " << seed;
        }
    }
}

}  // namespace
}  // namespace quorvel::test
