/*
 * Asks Root which state is current, marks territories as selected and hands a state's panel to the
 * view; a null panel or an unset PopulateWith leaves the screen as it was, so states may run
 * without one.
 */
#include "shared/viewmodels/live/states/live_state.hpp"

#include "shared/foundation/core/enum_names.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/live/states/current_status.hpp"
#include "shared/viewmodels/map/map_objects.hpp"

namespace quorvel {

void MapInputHandler::SetTerritorySelection(TerritorySvgObjectVM& territory) {
    territory.SetSelected(true);
}

bool LiveState::IsCurrent() const {
    return Root.IsIn(Kind);
}

std::string LiveState::ToString() const {
    return "LiveState " + EnumName(Kind);
}

void LiveState::ShowStatusPanel(CurrentStatus* status) const {
    if (status && Root.Views.CurrentStatus.PopulateWith) {
        Root.Views.CurrentStatus.PopulateWith(*status);
    }
}

}  // namespace quorvel
