#include "shared/ai/common/local_deployments.hpp"

#include <algorithm>

#include "shared/ai/common/seat.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/model/cards/card_game.hpp"
#include "shared/model/income/player_income_tracker.hpp"
#include "shared/model/orders/card_plays.hpp"
#include "shared/model/orders/placement_orders.hpp"

namespace quorvel {
namespace {

/// The armies that the reinforcement cards played in these orders add to the free armies.
int ArmiesFromCards(const Seat& seat, const OrderList& orders) {
    int armies = 0;
    for (const OrderPtr& order : orders) {
        if (const auto* play = order->TryAs<GameOrderPlayCardReinforcement>()) {
            const auto card = std::ranges::find(seat.Cards, play->CardInstanceID, &CardInstance::ID);
            if (card != seat.Cards.end() && card->Armies) {
                armies = SaturatingAdd(armies, *card->Armies);
            }
        }
    }
    return armies;
}

/// Where the unplaced armies of a bonus go: the territory of it that already takes the most, else one that borders
/// land not ours, else its first that we hold.
std::optional<TerritoryIDType> HomeInBonus(const Seat& seat, BonusIDType bonusID,
                                           const Dictionary<TerritoryIDType, int>& deployed) {
    std::optional<TerritoryIDType> best;
    int mostDeployed = 0;
    std::optional<TerritoryIDType> border;
    std::optional<TerritoryIDType> first;
    for (const TerritoryIDType id : seat.TerritoriesOf(bonusID)) {
        if (!seat.Owns(id)) {
            continue;
        }
        if (const auto here = deployed.find(id); here != deployed.end() && here->second > mostDeployed) {
            best = id;
            mostDeployed = here->second;
        }
        if (!border && seat.IsBorderTerritory(seat.Standing, id)) {
            border = id;
        }
        if (!first) {
            first = id;
        }
    }
    return best ? best : border ? border : first;
}

}  // namespace

void KeepDeploymentsLocal(const BotView& view, OrderList& orders) {
    PlayerIncome income = view.Incomes.at(view.PlayerID);
    if (income.BonusRestrictions.empty()) {
        return;
    }
    const Seat seat(view);
    income.FreeArmies = SaturatingAdd(income.FreeArmies, ArmiesFromCards(seat, orders));
    PlayerIncomeTracker tracker(income, seat.Map);

    // Each deployment keeps what the income pays for there, in the order in which the game will count them.
    Dictionary<TerritoryIDType, int> deployed;
    int unplaced = 0;
    for (const OrderPtr& order : orders) {
        const auto* deploy = order->TryAs<GameOrderDeploy>();
        if (!deploy || deploy->Free || deploy->NumArmies <= 0) {
            continue;
        }
        int kept = deploy->NumArmies;
        if (const DeploymentOutcome outcome = tracker.TryRecordUsedArmies(deploy->DeployOn, kept); !outcome) {
            kept = std::max(0, kept - outcome.NumShort);
            if (kept > 0 && !tracker.TryRecordUsedArmies(deploy->DeployOn, kept)) {
                kept = 0;
            }
        }
        unplaced += deploy->NumArmies - kept;
        deployed[deploy->DeployOn] += kept;
    }
    if (unplaced == 0) {
        return;
    }

    // What was taken off goes where the income still has armies bound to a bonus.
    for (const PlayerIncomeProgress& bonus : tracker.RestrictedBonusProgress()) {
        const int room = std::min(unplaced, bonus.TotalToDeploy - bonus.Deployed);
        if (room <= 0) {
            continue;
        }
        const std::optional<TerritoryIDType> home = HomeInBonus(seat, bonus.Restriction, deployed);
        if (home && tracker.TryRecordUsedArmies(*home, room)) {
            deployed[*home] += room;
            unplaced -= room;
        }
    }

    // The deploy orders are written again where the first of them stood, one to a territory, in their order.
    std::vector<TerritoryIDType> order;
    for (const OrderPtr& each : orders) {
        if (const auto* deploy = each->TryAs<GameOrderDeploy>(); deploy && !deploy->Free) {
            if (std::ranges::find(order, deploy->DeployOn) == order.end()) {
                order.push_back(deploy->DeployOn);
            }
        }
    }
    for (const auto& [id, armies] : deployed) {
        if (std::ranges::find(order, id) == order.end()) {
            order.push_back(id);
        }
    }
    auto at = std::ranges::find_if(orders, [](const OrderPtr& each) {
        const std::optional<TurnPhase> phase = each->OccursInPhase();
        return phase && *phase >= TurnPhase::Deploys;
    });
    OrderList rewritten(orders.begin(), at);
    for (const TerritoryIDType id : order) {
        if (const int armies = deployed[id]; armies > 0) {
            rewritten.push_back(std::make_shared<GameOrderDeploy>(seat.PlayerID, armies, id));
        }
    }
    for (; at != orders.end(); ++at) {
        const auto* deploy = (*at)->TryAs<GameOrderDeploy>();
        if (!deploy || deploy->Free) {
            rewritten.push_back(*at);
        }
    }
    orders = std::move(rewritten);
}

}  // namespace quorvel
