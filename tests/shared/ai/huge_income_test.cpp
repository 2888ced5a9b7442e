#include <gtest/gtest.h>

#include "shared/ai/bot.hpp"
#include "shared/ai/bot_factory.hpp"
#include "shared/foundation/core/enum_names.hpp"
#include "shared/model/income/player_income.hpp"
#include "shared/model/orders/placement_orders.hpp"
#include "shared/model/standing/game_standing.hpp"
#include "tests/support/model/builders.hpp"

namespace quorvel::test {
namespace {

struct HugeIncome : testing::TestWithParam<Bot> {};

// An event may give a player nearly all the armies that a number holds. A bot places them as one number on each
// territory that it chooses, however many there are.
TEST_P(HugeIncome, IsPlacedAsOneNumberATerritory) {
    const GameZk game = GameBuilder(MapBuilder::Line(6)).Player(1).AI(2);
    GameStanding standing = StandingBuilder(game).Own(1, {1, 2, 3}, 5).Own(2, {4, 5, 6}, 5);
    constexpr int kGiven = 2'000'000'000;
    standing.AddIncomeMods(
        std::vector<IncomeMod>{{.PlayerID = Pid(1), .Mod = kGiven}, {.PlayerID = Pid(2), .Mod = kGiven}});
    for (const int seat : {1, 2}) {
        BotView view{.Game = game,
                     .Settings = game.LinkedSettings(),
                     .Map = game.LinkedMap(),
                     .PlayerID = Pid(seat),
                     .Standing = standing};
        for (const int player : {1, 2}) {
            view.Incomes.emplace(Pid(player), game.Players.at(Pid(player)).Income(0, standing));
        }
        const int income = view.Incomes.at(Pid(seat)).Total();
        ASSERT_GE(income, kGiven);
        const OrderList orders = BotFactory::MakerOf(GetParam())()->GetOrders(view);
        long long deployed = 0;
        Dictionary<TerritoryIDType, int> deploys;
        for (const OrderPtr& order : orders) {
            if (const auto* deploy = order->TryAs<GameOrderDeploy>()) {
                deployed += deploy->NumArmies;
                ++deploys[deploy->DeployOn];
            }
        }
        EXPECT_EQ(deployed, income) << seat;
        for (const auto& [territory, count] : deploys) {
            EXPECT_EQ(count, 1) << "territory " << territory.GetValue();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(, HugeIncome, testing::ValuesIn(BotFactory::All()),
                         [](const auto& bot) { return EnumName(bot.param); });

}  // namespace
}  // namespace quorvel::test
