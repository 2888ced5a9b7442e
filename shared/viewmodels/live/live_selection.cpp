// The part of `LiveVM` that routes clicks and keeps the selection.

#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/live/orders_list/orders_list_vm.hpp"
#include "shared/viewmodels/live/standing_manager.hpp"
#include "shared/viewmodels/live/states/live_state.hpp"
#include "shared/viewmodels/map/map_render_vm.hpp"
#include "shared/viewmodels/tutorial/tutorial_places.hpp"

namespace quorvel {
namespace {

std::vector<TerritoryIDType> TerritoriesOwnedBy(const GameStanding& standing, auto isOwner) {
    std::vector<TerritoryIDType> territories;
    for (const TerritoryStanding& territory : Values(standing.Territories)) {
        if (isOwner(territory.OwnerPlayerID)) {
            territories.push_back(territory.ID);
        }
    }
    return territories;
}

}  // namespace

void LiveVM::ListenToMap() {
    for (TerritorySvgObjectVM* territory : Values(MapRender.Territories())) {
        territory->RegisterMouseClickListener(Bind([this, territory](VMEventArgs& event) {
            event.StopPropagation = TerritoryClicked(*territory, event.Keys);
        }));
        territory->RegisterMouseOverListener(
            Bind([this, territory](VMEventArgs&) { CurrentState().MouseIsOverTerritory(*territory); }));
        territory->RegisterMouseOutListener(
            Bind([this, territory](VMEventArgs&) { CurrentState().MouseIsOutOfTerritory(*territory); }));
    }
    for (const auto& link : MapRender.BonusLinks()) {
        link->RegisterMouseClickListener(Bind([this, link = link.get()](VMEventArgs& event) {
            event.StopPropagation = true;
            BonusLinkClicked(link->Bonus(), event.Keys);
        }));
    }
}

bool LiveVM::TerritoryClicked(TerritorySvgObjectVM& territory, ModifierKeys keys) {
    if (Views.Screen.TerritoryClicked(territory, keys)) {
        return true;
    }
    if (!CanSelectTerritory(territory.TerritoryID) || CurrentState().IgnoreTerritoryClick(territory, keys)) {
        return false;
    }

    TerritorySvgObjectVM* previous = SelectedInfo.Terr();
    if (previous != &territory) {
        Deselect(&territory);
    }
    if (!CurrentState().TerritoryClick(territory, previous, keys)) {
        CurrentState().SetTerritorySelection(territory);
        SelectedInfo.ShowTerritory(territory);
    }
    return true;
}

void LiveVM::BonusLinkClicked(const BonusDetails& bonus, ModifierKeys keys) {
    if (const auto trigger = TutorialPlaces::BonusSelected(bonus.Name)) {
        Trigger(*trigger);
    }
    // A click that a mod waiting for a bonus or a link into the chat has used selects nothing.
    if (!Views.Screen.BonusLinkClicked(bonus, keys)) {
        SelectBonus(bonus);
    }
}

void LiveVM::UnhandledClick(PointVM position) {
    if (!_isDisposed && !CurrentState().UnhandledClick(position)) {
        Deselect();
    }
}

void LiveVM::Deselect(TerritorySvgObjectVM* deselectInOrderToSelect, bool fromStateChange) {
    if (_isDisposed) {
        return;
    }
    MapRender.DehighlightTerritories();
    if (!SelectedInfo.AnythingSelected()) {
        return;
    }

    for (TerritorySvgObjectVM* territory : Values(MapRender.Territories())) {
        if (territory->Selected()) {
            territory->SetSelected(false);
        }
    }
    SelectedInfo.Clear();
    CurrentState().Deselect(deselectInOrderToSelect, fromStateChange);
    if (!deselectInOrderToSelect) {
        Trigger(BalloonTrigger::Deselect);
    }
    Deselected.Raise();
}

void LiveVM::Highlight(const std::vector<TerritoryIDType>& territories) {
    Deselect();
    MapRender.HighlightTerritories(territories, 0.2f);
}

void LiveVM::SelectTerritory(TerritoryIDType territoryID) {
    Highlight({territoryID});
    SelectedInfo.ShowTerritory(MapRender.Territory(territoryID));
}

void LiveVM::SelectBonus(const BonusDetails& bonus) {
    Highlight(bonus.Territories);
    SelectedInfo.ShowBonus(bonus);
}

std::vector<TerritoryIDType> LiveVM::SelectPlayer(PlayerIDType playerID) {
    auto territories =
        TerritoriesOwnedBy(Standing().DisplayingStanding(), [&](PlayerIDType owner) { return owner == playerID; });
    Highlight(territories);
    if (Links.GameDetails().Players.contains(playerID)) {
        SelectedInfo.ShowPlayer(playerID, territories);
    }
    return territories;
}

std::vector<TerritoryIDType> LiveVM::SelectTeam(TeamIDType team) {
    Assert::Fatal(team != NoTeam);
    auto territories = TerritoriesOwnedBy(Standing().DisplayingStanding(), [&](PlayerIDType owner) {
        const GamePlayer* player = SharedUtility::GetValueOrNull(Links.GameDetails().Players, owner);
        return player && player->Team == team;
    });
    Highlight(territories);
    SelectedInfo.ShowTeam(team, territories);
    return territories;
}

void LiveVM::ClientColorChange(PlayerIDType playerID, GameColor color) {
    if (!Links.GameDetails().Players.contains(playerID)) {
        return;
    }
    Links.ClientColorChange(playerID, color);
    Standing().Redraw();
    if (Companions.PlayersSummary) {
        Companions.PlayersSummary->RefreshColor(playerID);
    }
    for (const OrderRow& row : OrdersList().ItemsList()) {
        if (row->Order->PlayerID == playerID) {
            row->RefreshColor();
        }
    }
    ColorChanged.Raise(playerID);
}

}  // namespace quorvel
