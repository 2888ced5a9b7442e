#include <map>

#include <gmock/gmock.h>

#include "shared/ai/bot_factory.hpp"
#include "shared/ai/common/seat.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/model/cards/card_type.hpp"
#include "shared/model/orders/attack_transfer.hpp"
#include "shared/model/orders/card_plays.hpp"
#include "shared/model/orders/placement_orders.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "tools/sim/core/game_setup.hpp"
#include "tools/sim/core/options.hpp"
#include "tools/sim/core/simulator.hpp"

namespace quorvel::test {
namespace {

/// One turn of a plan: where everything goes, and whether the turn's first order must come before the enemy's.
struct Step {
    TerritoryIDType To;
    bool First = false;
};

/// Plays the human's seat by a fixed plan: every army, the commander with them, marches step by step, each turn's
/// income and Reinforcement cards deployed where the march stands.
class PlannedMarch final : public ISendrakAI {
public:
    explicit PlannedMarch(std::vector<Step> plan) : _plan(std::move(plan)) {}

    std::vector<TerritoryIDType> GetPicks(const BotView&) override { return {}; }

    OrderList GetOrders(const BotView& view) override {
        const Seat seat(view);
        const auto stack =
            std::ranges::find_if(seat.OurTerritories(), std::bind_front(&Seat::HoldsOurCommander, &seat));
        if (stack == seat.OurTerritories().end() || view.Game.NumberOfTurns >= std::ssize(_plan)) {
            return {};
        }
        const Step& step = _plan[view.Game.NumberOfTurns];
        OrderList orders;
        int armies = seat.BaseIncome().FreeArmies;
        for (const CardInstance& card : seat.UnusedCards()) {
            if (card.CardID == CardType::Reinforcement.CardID) {
                orders.push_back(std::make_shared<GameOrderPlayCardReinforcement>(card.ID, seat.PlayerID));
                armies += card.Armies.value();
            } else if (card.CardID == CardType::OrderPriority.CardID && step.First) {
                orders.push_back(std::make_shared<GameOrderPlayCardOrderPriority>(card.ID, seat.PlayerID));
            }
        }
        orders.push_back(std::make_shared<GameOrderDeploy>(seat.PlayerID, armies, *stack));
        const Armies& standing = seat.ArmiesOn(*stack);
        orders.push_back(std::make_shared<GameOrderAttackTransfer>(
            seat.PlayerID, *stack, step.To, AttackTransferEnum::AttackTransfer, false,
            Armies(standing.NumArmies() + armies,
                   SpecialUnitList(standing.SpecialUnits().begin(), standing.SpecialUnits().end()))));
        // Orders go in the order of the phases that they happen in.
        std::ranges::stable_sort(orders, {}, [](const OrderPtr& order) { return order->OccursInPhase(); });
        return orders;
    }

    std::string Name() const override { return "PlannedMarch"; }
    std::string Description() const override { return "Marches its commander along a fixed route."; }
    bool SupportsSettings(const GameSettingsBase&, std::string&) const override { return true; }
    bool RecommendsSettings(const GameSettingsBase&, std::string&) const override { return true; }

private:
    std::vector<Step> _plan;
};

struct PuzzleLevel {
    TemplateIDType Level;
    std::vector<Step> Plan;
};

struct PuzzleLevels : testing::TestWithParam<PuzzleLevel> {};

// The levels that the bots cannot solve, solved by hand within their gold-star turns on twenty seeds.
TEST_P(PuzzleLevels, AreWonByTheirSolutionInTime) {
    const PuzzleLevel& level = GetParam();
    const int goldStar =
        BuiltInTemplate::GetBuiltInTemplate(level.Level).Template().SinglePlayerLevelData->GoldStar.value();
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        const ScopedRandomSeed seeded(seed);
        sim::Options options;
        options.Template = level.Level;
        ServerGameSP game = sim::StartGame(options);
        const sim::Contestants contestants{[&] { return std::make_unique<PlannedMarch>(level.Plan); },
                                           BotFactory::MakerOf(Bot::Prod2_0)};
        sim::PlayGame(game, contestants, goldStar);
        ASSERT_EQ(game.Game.State, GameState::Finished);
        EXPECT_THAT(game.Game.PlayersOfState(GamePlayerState::Won),
                    testing::Contains(testing::Property(&GamePlayer::IsAI, false)));
    }
}

// In Italy the enemy's commander runs from Foligno towards Trento; the player's crosses from Olbia to Grosseto and
// Arezzo, and strikes it in Rimini before it moves on.
INSTANTIATE_TEST_SUITE_P(, PuzzleLevels,
                         testing::Values(PuzzleLevel{
                             BuiltInTemplate::Prior,
                             {{TerritoryIDType(36)}, {TerritoryIDType(35)}, {TerritoryIDType(32), true}}}),
                         [](const auto& info) { return std::to_string(info.param.Level.GetValue()); });

}  // namespace
}  // namespace quorvel::test
