/*
 * Redraws what an event, a boss event or a change in a player's state alters. Each FireStanding
 * replaces the base version, gathers territory IDs from its own kind of order and passes them on
 * in one call.
 */
#include "shared/viewmodels/live/visuals/event_visuals.hpp"

#include "shared/foundation/collections/sequences.hpp"
#include "shared/model/orders/game_order_event.hpp"
#include "shared/model/orders/special_orders.hpp"
#include "shared/viewmodels/live/standing_manager.hpp"
#include "shared/viewmodels/map/map_render_vm.hpp"

namespace quorvel {

std::optional<RectangleVM> EventVisual::GetJumpToActionSpot() const {
    return OrderRaw->As<GameOrderEvent>().JumpToActionSpotOpt();
}

void EventVisual::FireStanding() {
    const auto& event = OrderRaw->As<GameOrderEvent>();
    Standing().FireUpdateTerritories(
        SharedUtility::Select(event.TerritoryModifications, &TerritoryModification::TerritoryID));
    if (event.TouchesCards()) {
        Standing().FireCardChange();
    }
}

void BossEventVisual::FireStanding() {
    const auto& event = OrderRaw->As<GameOrderBossEvent>();
    std::vector<TerritoryIDType> changed;
    // The boss's own territory may not be among the modified ones, so it is looked up in the
    // standing on display; null means that the unit is not found there.
    if (const auto* lair = Standing().DisplayingStanding().TryFindSpecialUnitTerritory(event.SpecialUnitID)) {
        changed.push_back(lair->ID);
    }
    for (const TerritoryModification& modification : event.ModifyTerritories) {
        changed.push_back(modification.TerritoryID);
    }
    Standing().FireUpdateTerritories(changed);
}

void StateTransitionVisual::FireStanding() {
    const auto& transition = OrderRaw->As<GameOrderStateTransition>();
    if (transition.NewState != GamePlayerState::Playing) {
        // Without standing updates, the territories now filled for the player are redrawn instead.
        // An empty list of updates still counts as having them.
        Standing().FireUpdateTerritories(transition.StandingUpdates ? UpdatedTerritories()
                                                                    : TerritoriesInPlayersColor());
    }
    // This is sent for every new state, including Playing, which redraws no territories.
    Standing().FireStateTransition(transition.PlayerID);
}

std::vector<TerritoryIDType> StateTransitionVisual::TerritoriesInPlayersColor() const {
    std::vector<TerritoryIDType> territories;
    for (const auto& [id, territory] : Root.Territories()) {
        if (territory->CurrentlyFilledForPlayerID == OrderRaw->PlayerID) {
            territories.push_back(id);
        }
    }
    return territories;
}

}  // namespace quorvel
