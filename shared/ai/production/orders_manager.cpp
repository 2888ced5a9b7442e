/*
 * Turns what the planning stages ask for into orders, and keeps the income that pays for them up
 * to date. A deployment must pass the avoid list, the ownership check and the income tracker
 * before it enters the order book, while attacks along one connection are joined into a single
 * move. Cards and cities change `_effectiveIncome`, which has to be supplied to the tracker again
 * after every change. In a commerce game it is recomputed from the gold that the purchases leave.
 */
#include "shared/ai/production/orders_manager.hpp"

#include "shared/foundation/numbers/rounding.hpp"
#include "shared/model/orders/card_plays.hpp"
#include "shared/model/settings/game_settings.hpp"

namespace quorvel::Prod {
namespace {

using namespace SharedUtility;

/// Stands for "all of them" where the rules have no percentages.
constexpr int kEveryArmy = 1'000'000;

}  // namespace

// The tracker is built from `_effectiveIncome`, so that member has to stay declared before it.
OrdersManager::OrdersManager(const BotState& bot)
    : _bot(bot), _book(bot), _effectiveIncome(bot.BaseIncome()), _incomeTracker(_effectiveIncome, bot.Map) {
    UpdateEffectiveIncome();
}

int OrdersManager::GetArmiesAvailable(TerritoryIDType id) const {
    Assert::Fatal(_bot.Owns(id), "Not owned by us");
    // Counted in 64 bits so that the subtractions cannot overflow.
    std::int64_t armies = _book.ArmiesLeftOn(id);
    for (const OrderPtr& order : _book.AsAdded()) {
        // An abandoned territory keeps all of its armies, and those that an airlift takes cannot move as well.
        if (const auto* abandon = order->TryAs<GameOrderPlayCardAbandon>();
            abandon && abandon->TargetTerritoryID == id) {
            return 0;
        }
        if (const auto* airlift = order->TryAs<GameOrderPlayCardAirlift>(); airlift && airlift->FromTerritoryID == id) {
            armies -= airlift->Armies().NumArmies();
        }
    }
    // With 10 armies left, an airlift of 4 and a guard of 1, 5 can still leave. A negative rest
    // counts as none.
    return SaturateToInt(std::max<std::int64_t>(armies - _bot.Guard(), 0));
}

std::optional<std::string> OrdersManager::TryDeployWithReason(TerritoryIDType id, int armies, bool force) {
    if (!force && Avoids(id)) {
        return "AvoidTerritories and !force";
    }
    if (!_bot.Owns(id)) {
        return "Not owned";
    }
    // Zero armies succeed without an order, but only after the checks above: an avoided territory
    // refuses even zero unless forced.
    if (armies == 0) {
        return std::nullopt;
    }
    Assert::Fatal(armies > 0, "Armies negative 1");
    // The tracker comes first, so armies that the income does not cover never get into the book.
    if (const DeploymentOutcome outcome = _incomeTracker.TryRecordUsedArmies(id, armies); !outcome) {
        return "IncomeTracker " + outcome.Reason;
    }
    _book.AddDeployment(id, armies);
    return std::nullopt;
}

void OrdersManager::Deploy(TerritoryIDType id, int armies, bool force) {
    if (const auto reason = TryDeployWithReason(id, armies, force)) {
        throw std::runtime_error(
            fmt::format("Deploy failed. reason={}  Territory={}, armies={}, us={}, Income={}, IncomeTracker={}",
                        *reason, id, armies, _bot.PlayerID, _effectiveIncome.ToString(), _incomeTracker.ToString()));
    }
}

void OrdersManager::AddAttack(TerritoryIDType from, TerritoryIDType to, int numArmies, AttackOptions options) {
    Assert::Fatal(_bot.Map.Territories.at(from).ConnectsTo(to), "{} does not connect to {}", from, to);
    // 100 percent becomes a plain count of 1,000,000 here.
    if (options.ByPercent && !_bot.Settings.AllowPercentageAttacks) {
        options.ByPercent = false;
        numArmies = kEveryArmy;
    }
    const AttackTransferEnum kind = AllowedKindOfMove(options.Kind, _bot.Settings);

    // The later call decides the kind and whether the number is a percentage. Its options for
    // units and teammates are not read when it joins a move.
    if (OrderBook::Move* planned = _book.FindMove(from, to)) {
        planned->ByPercent = options.ByPercent;
        planned->AttackTransfer = kind;
        OrderBook::Reinforce(*planned, numArmies);
        return;
    }
    SpecialUnitList units = _book.UnitsLeftOn(from);
    std::erase_if(units, [&](const SpecialUnitPtr& unit) {
        return (!options.Bosses && unit->IsBoss()) ||
               (!options.Commanders && unit->Kind() == SpecialUnitKind::Commander);
    });
    _book.AddMove({_bot.PlayerID, from, to, kind, options.ByPercent, Armies(numArmies, std::move(units)),
                   options.AttackTeammates});
}

void OrdersManager::PlayReinforcementCard(const CardInstance& card) {
    _book.Add<GameOrderPlayCardReinforcement>(card.ID, _bot.PlayerID);
    // Remembered separately because `UpdateEffectiveIncome` starts again from the gold, and would
    // otherwise lose the armies from cards when a city is bought later.
    _armiesFromReinforcementCards = SaturatingAdd(_armiesFromReinforcementCards, card.Armies.value());
    _effectiveIncome.FreeArmies = SaturatingAdd(_effectiveIncome.FreeArmies, card.Armies.value());
    _incomeTracker.SupplyIncome(_effectiveIncome);
}

void OrdersManager::BuyCity(TerritoryIDType id) {
    // All cities of the turn share one purchase order, so its cost covers them together.
    if (!_purchaseOrder) {
        _purchaseOrder = &_book.Add<GameOrderPurchase>(_bot.PlayerID);
    }
    ++_purchaseOrder->BuildCities[id];
    UpdateEffectiveIncome();
}

void OrdersManager::UpdateEffectiveIncome() {
    const GameSettings& settings = _bot.Settings;
    if (!settings.CommerceGame()) {
        return;
    }
    int gold = std::max(0, _bot.Standing.NumResources(_bot.PlayerID, ResourceType::Gold));
    if (_purchaseOrder) {
        gold -= _purchaseOrder->Cost(ResourceType::Gold, settings, 0, _bot.Standing);
    }
    const int affordable = SaturatingAdd(settings.HowManyArmiesCanAfford(gold), _armiesFromReinforcementCards);
    LowerIncomeTo(affordable);

    int& free = _effectiveIncome.FreeArmies;
    // Free armies absorb what the bonuses could not give up. With 10 free, 15 tied of which 3 are
    // unspent, and 20 affordable, the tied ones drop to 12 and the free ones to 8.
    free += affordable - _effectiveIncome.Total();
    // With local deployments, gold beyond the base income does not turn into extra free armies;
    // only cards raise this limit.
    if (settings.LocalDeployments) {
        free = std::min(free, SaturatingAdd(_bot.BaseIncome().FreeArmies, _armiesFromReinforcementCards));
    }
    // Fails when the armies still tied to bonuses alone exceed what is affordable.
    Assert::Fatal(free >= 0, "FreeArmies went negative");
    _incomeTracker.SupplyIncome(_effectiveIncome);
}

// The armies that are tied to a bonus are the less useful ones, so they are given up first.
void OrdersManager::LowerIncomeTo(int affordable) {
    auto& restrictions = _effectiveIncome.BonusRestrictions;
    // A bonus is never lowered below what is already deployed to it: with 5 armies and 3 of them
    // used, it can give up 2.
    const auto hasUnspent = [&](BonusIDType id) {
        return _incomeTracker.ArmiesDeployedToBonus(id) < restrictions.at(id);
    };
    // Sorted so that the choice below does not depend on the order of the dictionary.
    auto candidates = OrderBy(Where(Keys(restrictions), hasUnspent), std::identity());

    // Takes one army at a time from a chosen bonus. It may stop with some excess left, which the
    // caller then takes from the free armies.
    for (int excess = _effectiveIncome.Total() - affordable; excess > 0 && !candidates.empty(); --excess) {
        const BonusIDType bonusID = _bot.Choose(candidates);
        --restrictions.at(bonusID);
        if (!hasUnspent(bonusID)) {
            RemoveOne(candidates, bonusID);
        }
    }
    RemoveWhere(restrictions, [](const auto& restriction) { return restriction.second == 0; });
}

}  // namespace quorvel::Prod
