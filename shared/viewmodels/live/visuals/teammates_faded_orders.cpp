#include "shared/viewmodels/live/visuals/teammates_faded_orders.hpp"

#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/core/breadcrumb.hpp"
#include "shared/model/orders/placement_orders.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/live/orders_list/planned_orders.hpp"
#include "shared/viewmodels/live/standing_manager.hpp"
#include "shared/viewmodels/live/states/building_turn_state.hpp"
#include "shared/viewmodels/live/states/static_state.hpp"
#include "shared/viewmodels/live/states/viewing_teammate_orders_state.hpp"
#include "shared/viewmodels/live/visuals/map_visual.hpp"

namespace quorvel {

TeammatesFadedOrders::TeammatesFadedOrders(LiveVM& root) : _root(root) {}

TeammatesFadedOrders::~TeammatesFadedOrders() = default;

void TeammatesFadedOrders::SetIsEnabled(bool enabled) {
    if (std::exchange(_isEnabled, enabled) == enabled) {
        return;
    }
    if (enabled) {
        Refresh();
    } else {
        for (const PlayerIDType teammate : SharedUtility::ToVector(Keys(_displaying))) {
            RemoveOrders(teammate);
        }
    }
}

std::vector<PlayerIDType> TeammatesFadedOrders::Teammates() const {
    const GamePlayer* us = _root.Links.Us();
    std::vector<PlayerIDType> teammates;
    if (!us || us->Team == NoTeam) {
        return teammates;
    }
    for (const GamePlayer& player : Values(_root.Links.GameDetails().Players)) {
        if (player.ID() != us->ID() && player.Team == us->Team) {
            teammates.push_back(player.ID());
        }
    }
    return teammates;
}

bool TeammatesFadedOrders::ShouldShowTeammatesOrdersInCurrentState() const {
    Assert::Fatal(_root.Links.Latest.has_value(), "Root.VM.Links.Latest is null");
    if (!_root.Links.LatestStandingOpt() || _root.IsDisposed()) {
        return false;
    }
    return _root.IsIn(LiveStateKind::BuildingTurn) || _root.IsIn(LiveStateKind::Static);
}

void TeammatesFadedOrders::Refresh() {
    const std::vector<PlayerIDType> teammates = Teammates();
    if (teammates.empty() || !_isEnabled || _root.IsDisposed() || !_root.Links.Latest ||
        !_root.Links.LatestStandingOpt()) {
        return;
    }
    const auto& known = _root.Links.Latest->TeammatesOrders;
    for (const PlayerIDType teammate : teammates) {
        const TeammateOrders* orders = known ? SharedUtility::GetValueOrNull(*known, teammate) : nullptr;
        const bool displayed = _displaying.contains(teammate);
        if (orders) {
            displayed ? SwapOrders(teammate, *orders) : AddOrders(teammate, *orders);
        } else if (displayed) {
            RemoveOrders(teammate);
        }
    }
}

void TeammatesFadedOrders::StateChanged() {
    if (_root.IsDisposed() || !_root.Links.Latest) {
        return;
    }
    const bool show = ShouldShowTeammatesOrdersInCurrentState();
    for (TeammatesVisuals& visuals : Values(_displaying)) {
        for (const std::unique_ptr<MapVisual>& visual : visuals.List) {
            show ? visual->Fade() : visual->Hide();
        }
        // Entering a state draws its own standing, which the deployments have to be folded into again.
        if (show) {
            RefreshDeployments(visuals.TeammatesOrders);
        }
    }
}

void TeammatesFadedOrders::ColorChanged(PlayerIDType playerID) {
    if (_displaying.contains(playerID)) {
        RemoveOrders(playerID);
        Refresh();
    }
}

void TeammatesFadedOrders::GotTeammatesOrdersFromSocket(const Dictionary<PlayerIDType, TeammateOrders>& pushed) {
    GameLinks& links = _root.Links;
    if (_root.IsDisposed() || !links.Latest || !links.Latest->TeammatesOrders) {
        return;
    }
    for (const auto& [playerID, orders] : pushed) {
        // So that the next refresh does not fetch them again.
        if (GamePlayer* player = SharedUtility::GetValueOrNull(links.GameDetails().Players, playerID)) {
            player->OrdersRevision = orders.OrderRevision;
        }
        links.Latest->TeammatesOrders->insert_or_assign(playerID, orders);
    }
    // The team's cards are pooled: one that a teammate has just used is no longer offered here. No refresh would
    // tell, since the revisions are now the ones pushed.
    if (ILiveCards* cards = _root.CardsDialog()) {
        cards->RefreshTeammatePlayed();
    }
    if (_root.ViewingTeammateOrders().IsCurrent()) {
        _root.ViewingTeammateOrders().ChangedWhileViewing(pushed);
    }
    Refresh();
}

std::unique_ptr<MapVisual> TeammatesFadedOrders::CreateVisual(const OrderPtr& order) {
    if (!MapVisual::UsesFadedVisual(*order)) {
        return nullptr;
    }
    std::unique_ptr<MapVisual> visual = MapVisual::Create(_root, order, /*teammateFadedOrder=*/true);
    ShouldShowTeammatesOrdersInCurrentState() ? visual->Fade() : visual->Hide();
    return visual;
}

void TeammatesFadedOrders::AddOrders(PlayerIDType teammate, const TeammateOrders& orders) {
    TeammatesVisuals visuals{.TeammatesOrders = orders};
    for (const OrderPtr& order : OrdersOf(teammate, orders)) {
        if (std::unique_ptr<MapVisual> visual = CreateVisual(order)) {
            visuals.List.push_back(std::move(visual));
        }
    }
    _displaying.insert_or_assign(teammate, std::move(visuals));
    RefreshDeployments(orders);
}

void TeammatesFadedOrders::SwapOrders(PlayerIDType teammate, const TeammateOrders& orders) {
    TeammatesVisuals& visuals = _displaying.at(teammate);
    const TeammateOrders old = std::exchange(visuals.TeammatesOrders, orders);

    // The pictures of orders that have not changed stay as they are.
    std::vector<std::unique_ptr<MapVisual>> leftOver = std::move(visuals.List);
    visuals.List.clear();
    for (const OrderPtr& order : OrdersOf(teammate, orders)) {
        const auto same = std::ranges::find_if(leftOver, [&](const std::unique_ptr<MapVisual>& visual) {
            return visual && visual->OrderRaw->OrderEquals(*order);
        });
        if (same != leftOver.end()) {
            visuals.List.push_back(std::move(*same));
            leftOver.erase(same);
        } else if (std::unique_ptr<MapVisual> visual = CreateVisual(order)) {
            visuals.List.push_back(std::move(visual));
        }
    }
    for (const std::unique_ptr<MapVisual>& visual : leftOver) {
        visual->Hide();
    }
    RemoveDeployments(old);
    RefreshDeployments(orders);
}

void TeammatesFadedOrders::RemoveOrders(PlayerIDType teammate) {
    const auto found = _displaying.find(teammate);
    if (found == _displaying.end()) {
        return;
    }
    for (const std::unique_ptr<MapVisual>& visual : found->second.List) {
        visual->Hide();
    }
    const TeammateOrders orders = found->second.TeammatesOrders;
    _displaying.erase(found);
    RemoveDeployments(orders);
}

void TeammatesFadedOrders::RefreshDeployments(const TeammateOrders& orders) {
    Breadcrumb::Set("RefreshDeployments.start");
    if (!orders.Orders) {
        return Breadcrumb::Set("RefreshDeployments.end");
    }
    const GameStanding& latest = _root.Links.LatestStanding();
    const bool show = ShouldShowTeammatesOrdersInCurrentState();
    std::vector<GameStanding*> standings;
    for (GameStanding* standing :
         {_root.BuildingTurn().BuildingStanding.get(), _root.Static().DisplayingStanding.get()}) {
        if (standing) {
            standings.push_back(standing);
        }
    }

    Dictionary<TerritoryIDType, int> armyChanges;
    // What the map showed before this refresh: the displayed standing may be one of those changed below.
    Dictionary<TerritoryIDType, int> shownBefore;
    std::vector<TerritoryIDType> cityTerritories;
    for (const OrderPtr& order : *orders.Orders) {
        if (const auto* deploy = order->TryAs<GameOrderDeploy>()) {
            // Each deployment starts from the latest standing, so a later one on the same territory replaces it.
            const Armies armies = latest.Territories.at(deploy->DeployOn).NumArmies.Add(Armies(deploy->NumArmies));
            if (show) {
                const Armies& shown = _root.Standing().DisplayingStanding().Territories.at(deploy->DeployOn).NumArmies;
                const int before = shownBefore.try_emplace(deploy->DeployOn, shown.NumArmies()).first->second;
                armyChanges.insert_or_assign(deploy->DeployOn, armies.NumArmies() - before);
            }
            for (GameStanding* standing : standings) {
                standing->Territories.at(deploy->DeployOn).NumArmies = armies;
            }
        } else if (const auto* purchase = order->TryAs<GameOrderPurchase>()) {
            for (const auto& [territoryID, count] : purchase->BuildCities) {
                const int cities = latest.Territories.at(territoryID).NumStructures(StructureType::City) + count;
                for (GameStanding* standing : standings) {
                    standing->Territories.at(territoryID).SetNumberOfStructures(StructureType::City, cities);
                }
                cityTerritories.push_back(territoryID);
                armyChanges.erase(territoryID);
            }
        }
    }

    if (show) {
        StandingManager& manager = _root.Standing();
        for (const auto& [territoryID, change] : armyChanges) {
            if (change > 0) {
                manager.FireSingleTerritoryArmyAdd(territoryID, Armies(change));
            } else if (change < 0) {
                manager.FireSingleTerritoryArmyRemove(territoryID, Armies(-change));
            }
        }
        if (!cityTerritories.empty()) {
            manager.FireUpdateTerritories(cityTerritories, /*deselectTerritories=*/false);
        }
    }
    Breadcrumb::Set("RefreshDeployments.end");
}

void TeammatesFadedOrders::RemoveDeployments(const TeammateOrders& orders) {
    if (!orders.Orders || !ShouldShowTeammatesOrdersInCurrentState()) {
        return;
    }
    const GameStanding& latest = _root.Links.LatestStanding();
    GameStanding& displaying = _root.Standing().DisplayingStanding();
    std::vector<TerritoryIDType> deployed;
    std::vector<TerritoryIDType> purchased;
    for (const OrderPtr& order : *orders.Orders) {
        if (const auto* deploy = order->TryAs<GameOrderDeploy>()) {
            displaying.Territories.at(deploy->DeployOn).NumArmies = latest.Territories.at(deploy->DeployOn).NumArmies;
            if (!SharedUtility::Contains(deployed, deploy->DeployOn)) {
                deployed.push_back(deploy->DeployOn);
            }
        } else if (const auto* purchase = order->TryAs<GameOrderPurchase>()) {
            for (const TerritoryIDType territoryID : Keys(purchase->BuildCities)) {
                displaying.Territories.at(territoryID).Structures = latest.Territories.at(territoryID).Structures;
                purchased.push_back(territoryID);
            }
        }
    }
    deployed.insert(deployed.end(), purchased.begin(), purchased.end());
    if (!deployed.empty()) {
        _root.Standing().FireUpdateTerritories(deployed, /*deselectTerritories=*/false);
    }
}

}  // namespace quorvel
