/*
 * Works out what the turn's orders cost in gold and buys cities with what is left. TryBuildCity
 * checks permission, then price, and only then changes the purchase order, the standing being
 * built, the map and the deployable income. The price depends on that standing, so each purchase
 * affects the cost of the next.
 */
#include "shared/viewmodels/live/phases/commerce.hpp"

#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/model/orders/order_validation.hpp"
#include "shared/model/orders/placement_orders.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/viewmodels/facades/feedback.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/live/standing_manager.hpp"
#include "shared/viewmodels/live/states/building_turn_state.hpp"

namespace quorvel::Commerce {
namespace {

int CostOfThisTurn(const LiveVM& root) {
    // Until the turn state is initialized there are no orders to read, so the cost is worked out
    // for an empty list.
    const OrderList orders = root.BuildingTurn().IsInitialized() ? OrdersOf(root.BuildingTurn().Orders()) : OrderList();
    return GameValidateOrders::CostOfOrders(orders, root.Links.LatestStanding(), *root.Links.Settings).Total();
}

int Gold(const LiveVM& root) {
    return root.Links.LatestStanding().NumResources(root.Links.RequireUs().ID(), ResourceType::Gold);
}

}  // namespace

std::optional<int> GoldAfterOrders(const LiveVM& root) {
    const GameLinks& links = root.Links;
    // These tests must precede Gold, which needs both a player and a latest standing.
    if (!links.Settings->CommerceGame() || !links.Us() || !links.LatestStandingOpt()) {
        return std::nullopt;
    }
    return SaturatingSubtract(Gold(root), CostOfThisTurn(root));
}

bool CanBuildCities(const LiveVM& root) {
    const GameSettings& settings = *root.Links.Settings;
    return settings.CommerceGame() && settings.CommerceCityBaseCost.has_value() && root.Links.Us();
}

// Each city already on the territory adds one gold to the base cost: with a base of 10 and two
// cities there, the next costs 12. The building standing must exist, which TryBuildCity checks
// before it calls this.
int CityCostOn(const BuildingTurnState& state, TerritoryIDType territoryID) {
    const int built = state.BuildingStanding->Territories.at(territoryID).NumStructures(StructureType::City);
    return SaturatingAdd(state.Root.Links.Settings->CommerceCityBaseCost.value_or(0), built);
}

CityPurchase TryBuildCity(BuildingTurnState& state, TerritoryIDType territoryID) {
    LiveVM& root = state.Root;
    if (!CanBuildCities(root) || !state.BuildingStanding ||
        !root.Links.IsUs(state.BuildingStanding->Territories.at(territoryID).OwnerPlayerID)) {
        return CityPurchase::NotAllowed;
    }
    const int cityCost = CityCostOn(state, territoryID);
    const int totalCost = CostOfThisTurn(root);
    const int gold = Gold(root);
    // Gold that exactly covers the city is enough. With 30 gold and orders costing 19, 11 is left:
    // a city for 11 is built, and one for 12 is refused.
    if (SaturatingSubtract(gold, totalCost) < cityCost) {
        LoggingVM::Log("BuildingTurnStateImplementation", "Can't afford city.  have={} cityCostHere={} totalCost={}",
                       gold, cityCost, totalCost);
        return CityPurchase::CannotAfford;
    }

    // A turn has one purchase order, to which every city of the turn is added.
    if (const OrderRow row = state.FindRow<GameOrderPurchase>([](const auto&) { return true; })) {
        // This changes an order that is already in the list, without going through InsertOrder, so
        // both the row and the state are notified by hand.
        ++row->Order->As<GameOrderPurchase>().BuildCities[territoryID];
        row->NotifyOrderChanged();
        state.NotifyOrdersChanged();
    } else {
        const auto order = std::make_shared<GameOrderPurchase>(root.Links.RequireUs().ID(), territoryID, 1);
        Assert::Fatal(state.InsertOrder(order, true), "PurchaseOrder did not insert");
    }
    AudioVM::Play(AudioVM::Sound::City);

    // Recording the city here is what raises the price of the next one on this territory, so it
    // must follow the cost check above.
    state.BuildingStanding->Territories.at(territoryID).AddOrRemoveStructures(StructureType::City, 1);
    root.Standing().FireUpdateTerritories({territoryID}, /*deselectTerritories=*/true);
    // The gold that is left decides how many armies can still be bought.
    state.Deploying.RefreshIncome();
    return CityPurchase::Built;
}

}  // namespace quorvel::Commerce
