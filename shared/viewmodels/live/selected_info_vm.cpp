#include "shared/viewmodels/live/selected_info_vm.hpp"

#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/map/map_objects.hpp"

namespace quorvel {

const GamePlayer* SelectedInfoVM::Player() const {
    return _selection && _selection->Player ? &_root.Links.GameDetails().Players.at(*_selection->Player) : nullptr;
}

std::optional<std::string> SelectedInfoVM::TeamName() const {
    if (!_selection || !_selection->Team) {
        return std::nullopt;
    }
    return GamePlayer::TeamName(*_selection->Team);
}

void SelectedInfoVM::ShowTerritory(TerritorySvgObjectVM& territory) {
    Show(Selection{.Terr = &territory, .TerrIDs = {territory.TerritoryID}});
}

void SelectedInfoVM::ShowBonus(const BonusDetails& bonus) {
    Show(Selection{.Bonus = &_root.Links.Map->Bonuses.at(bonus.ID), .TerrIDs = bonus.Territories});
}

void SelectedInfoVM::ShowPlayer(PlayerIDType playerID, TerritoryIDs territories) {
    Show(Selection{.Player = playerID, .TerrIDs = std::move(territories)});
}

void SelectedInfoVM::ShowTeam(TeamIDType team, TerritoryIDs territories) {
    Show(Selection{.Team = team, .TerrIDs = std::move(territories)});
}

void SelectedInfoVM::Show(std::optional<Selection> selection) {
    _selection = std::move(selection);
    FireSelectionChanged();
}

void SelectedInfoVM::FireSelectionChanged() {
    SelectionChanged.Raise();
    if (ILiveCards* cards = _root.CardsDialog()) {
        cards->SelectionChanged();
    }
}

}  // namespace quorvel
