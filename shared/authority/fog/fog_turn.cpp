#include "shared/authority/fog/fog_turn.hpp"

#include "shared/authority/fog/standing_updates.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/model/orders/all_orders.hpp"
#include "shared/model/orders/order_lists.hpp"
#include "shared/model/settings/game_settings.hpp"

namespace quorvel::ServerOrder {
namespace {

bool HideOrderPart(const GameOrderAttackTransferResult& result, MoveActionFog verdict) {
    switch (verdict) {
        case MoveActionFog::Visible: return false;
        case MoveActionFog::OwnershipChange: return !result.IsAttack || !result.IsSuccessful;
        case MoveActionFog::Success: return !result.IsSuccessful;
        case MoveActionFog::Hidden: break;
    }
    return true;
}

/// The rule of each kind of order: the copy that the viewer gets, or null.
class OrderFog {
public:
    OrderFog(const FogViewer& viewer, const GameStanding& standing)
        : _viewer(viewer), _settings(viewer.Settings()), _standing(standing) {}

    OrderPtr operator()(const GameOrderStateTransition& transition) const { return transition.Clone(); }

    OrderPtr operator()(const GameOrderDeploy& deploy) const {
        return ShowIf(_viewer.SeesArmies(deploy.DeployOn, _standing), deploy);
    }

    OrderPtr operator()(const GameOrderPlayCard& play) const {
        return _viewer.SeesCardPlay(play, &_standing) ? play.Clone() : StandIn(play, play.CardInstanceID);
    }

    OrderPtr operator()(const GameOrderDiscard& discard) const {
        const bool isSeen = IsOurs(discard) || !_settings.CardPlayingsFogged;
        return isSeen ? discard.Clone() : StandIn(discard, discard.CardInstanceID);
    }

    OrderPtr operator()(const ActiveCardWoreOff& woreOff) const {
        return ShowIf(_viewer.SeesCardPlay(*woreOff.Card, nullptr), woreOff);
    }

    OrderPtr operator()(const GameOrderReceiveCard& receive) const {
        return ShowIf(IsOurs(receive) || !_settings.CardHoldingsAndReceivesFogged, receive);
    }

    OrderPtr operator()(const GameOrderCustom& custom) const {
        return ShowIf(_viewer.PlayerID() == custom.PlayerID, custom);
    }

    OrderPtr operator()(const GameOrderPurchase& purchase) const {
        OrderPtr copy = purchase.Clone();
        if (IsOurs(purchase)) {
            return copy;
        }
        auto& cities = copy->As<GameOrderPurchase>().BuildCities;
        SharedUtility::RemoveWhere(cities,
                                   [&](const auto& site) { return FogOn(site.first) == StandingFogLevel::Fogged; });
        return cities.empty() ? nullptr : copy;
    }

    OrderPtr operator()(const GameOrderBossEvent& event) const {
        OrderPtr copy = event.Clone();
        copy->As<GameOrderBossEvent>().ModifyTerritories = FogModifyTerritories(event.ModifyTerritories);
        return copy;
    }

    OrderPtr operator()(const GameOrderEvent& whole) const {
        const OrderPtr copy = whole.Clone();
        auto& event = copy->As<GameOrderEvent>();
        event.TerritoryModifications = FogModifyTerritories(whole.TerritoryModifications);
        if (auto& resources = event.SetResourceOpt) {
            SharedUtility::RemoveWhere(*resources, [&](const auto& purse) { return !_viewer.IsAlly(purse.first); });
            if (resources->empty()) {
                resources.reset();
            }
        }
        const std::optional<PlayerIDType> playerID = _viewer.PlayerID();
        const bool isAddressed =
            !event.VisibleToOpt || playerID == event.PlayerID || (playerID && event.VisibleToOpt->contains(*playerID));
        return isAddressed || event.SetResourceOpt || !event.TerritoryModifications.empty() ? copy : nullptr;
    }

    OrderPtr operator()(const GameOrderAttackTransfer& whole) const {
        Assert::Fatal(whole.ResultsKnown(), "Results not known");
        const StandingFogLevel from = FogOn(whole.From);
        const StandingFogLevel to = FogOn(whole.To);
        const auto hides = [&](auto verdict) { return HideOrderPart(*whole.Result(), verdict(from, to)); };
        const bool isOurs = IsOurs(whole);
        if (!isOurs && hides(TerritoryStanding::CanSeeAttack)) {
            return nullptr;
        }

        OrderPtr copy = whole.Clone();
        auto& move = copy->As<GameOrderAttackTransfer>();
        GameOrderAttackTransferResult& result = *move.Result();
        if (!isOurs && hides(TerritoryStanding::CanSeeNumArmiesAttacking)) {
            move.NumArmies = result.ActualArmies = Armies::CreateFogged();
        }
        if (hides(TerritoryStanding::CanSeeNumAttackersDied)) {
            result.AttackingArmiesKilled = Armies::CreateFogged();
        }
        if (hides(TerritoryStanding::CanSeeNumDefendersDied)) {
            result.DefendingArmiesKilled = Armies::CreateFogged();
        }
        if (!ZkUtility::AreArmiesVisible(from) || !ZkUtility::AreArmiesVisible(to)) {
            result.OffenseLuck = result.DefenseLuck = std::nullopt;
        }
        SharedUtility::RemoveWhere(result.DamageToSpecialUnits, [&](const auto& wound) {
            return !SeesUnit(wound.first, move.From) && !SeesUnit(wound.first, move.To);
        });
        return copy;
    }

    OrderPtr operator()(const GameOrder& order) const {
        throw std::runtime_error(fmt::format("Need fog handler for {}", OrderTypeName(order.Kind())));
    }

private:
    static OrderPtr ShowIf(bool isSeen, const GameOrder& order) { return isSeen ? order.Clone() : nullptr; }

    bool IsOurs(const GameOrder& order) const { return _viewer.IsAlly(order.PlayerID); }
    StandingFogLevel FogOn(TerritoryIDType id) const { return _viewer.FogLevelForSpot(id, _standing); }

    bool SeesUnit(const Guid& unitID, TerritoryIDType territoryID) const {
        return _viewer.SeesArmies(territoryID, _standing) &&
               _standing.Territories.at(territoryID).NumArmies.ContainsSpecialUnit(unitID);
    }

    /// A viewer who can see the hand must still see the card leave it.
    OrderPtr StandIn(const GameOrder& hidden, CardInstanceIDType cardInstanceID) const {
        if (_settings.CardHoldingsAndReceivesFogged) {
            return nullptr;
        }
        const auto standIn = std::make_shared<GameOrderPlayCardFogged>(hidden.PlayerID, cardInstanceID);
        standIn->ResultObj = GameOrderResult::Create(standIn->Kind());
        return standIn;
    }

    /// Whether the modification itself brings its territory into sight.
    bool Reveals(const TerritoryModification& modification) const {
        const std::optional<PlayerIDType>& owner = modification.SetOwnerOpt;
        return std::ranges::any_of(modification.AddSpecialUnits, &SpecialUnit::IsAlwaysVisible) ||
               (owner && (_viewer.IsAlly(*owner) || _viewer.IsSpyingOn(*owner, _standing)));
    }

    std::vector<TerritoryModification> FogModifyTerritories(std::span<const TerritoryModification> all) const {
        std::vector<TerritoryModification> seen;
        for (const TerritoryModification& modification : all) {
            const StandingFogLevel fog = FogOn(modification.TerritoryID);
            const bool setsStructures = modification.SetStructuresOpt && !modification.SetStructuresOpt->empty();
            if (ZkUtility::AreArmiesVisible(fog) || Reveals(modification)) {
                seen.push_back(modification);
            } else if (fog == StandingFogLevel::OwnerOnly && (modification.SetOwnerOpt || setsStructures)) {
                TerritoryModification& withoutArmies = seen.emplace_back(modification);
                withoutArmies.SetArmiesTo.reset();
                withoutArmies.AddSpecialUnits.clear();
            }
        }
        return seen;
    }

    const FogViewer& _viewer;
    const GameSettings& _settings;
    const GameStanding& _standing;
};

}  // namespace

OrderPtr FogOrder(const FogViewer& viewer, const GameOrder& order, const GameStanding& standingBefore) {
    return VisitOrder(order, OrderFog(viewer, standingBefore));
}

FoggedTurn FogTurn(const FogViewer& viewer, const GameTurn& turn, GameStanding& standing, int ordersAppliedReference) {
    const GameSettings& settings = viewer.Settings();
    FoggedTurn fogged{.Turn = {.TurnNumber = turn.TurnNumber, .TurnTime = turn.TurnTime}};
    if (viewer.Game().State == GameState::Finished || settings.MoveOrder == MoveOrderEnum::NoLuckCycle) {
        fogged.Turn.MoveOrder = turn.MoveOrder;
    }
    if (turn.Orders.empty()) {
        standing.ManuallyIncrementTurnNumber(turn.TurnNumber);
    }
    if (!settings.HasAnySortOfFog() && !settings.HasMods()) {
        fogged.Turn.Orders = ZkUtility::CloneOrders(turn.Orders);
        fogged.OrdersApplied = ordersAppliedReference;
        return fogged;
    }

    int position = 0;
    for (const OrderPtr& order : turn.Orders) {
        const bool wasApplied = position++ < ordersAppliedReference;
        const OrderPtr seen = FogOrder(viewer, *order, standing);
        if (!seen) {
            standing.ApplyOrder(viewer.Game(), turn, *order);
            continue;
        }
        StandingUpdateWriter updates(viewer, *seen, standing);
        standing.ApplyOrder(viewer.Game(), turn, *order);
        updates.WriteStandingUpdates(standing);
        fogged.Turn.Orders.push_back(seen);
        fogged.OrdersApplied += wasApplied ? 1 : 0;
    }
    return fogged;
}

}  // namespace quorvel::ServerOrder
