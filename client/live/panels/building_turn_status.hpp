#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/scene/handle.hpp"
#include "engine/ui/view.hpp"
#include "shared/foundation/core/lifetime.hpp"
#include "shared/viewmodels/live/live_views.hpp"

namespace quorvel {

class BuildingTurnCurrentStatusVM;
class BuildingTurnState;
class LiveVM;
class NotFullyDeployedDialog;
class PickingCurrentStatus;
class PlayerIncomeTracker;
class PlayingCurrentStatus;

/// The panel at the foot of the game while a turn is built. It holds two bars and shows one: the picking bar while
/// starting territories are picked, the playing bar in every other phase. It keeps the commit button's look in step
/// with whether the orders can go, routes the phase keys, and keeps both bars' balloons on their buttons.
class BuildingTurnCurrentStatus final : public engine::View, public IBuildingTurnScreen {
public:
    engine::Handle<PickingCurrentStatus> PickingContainer;
    engine::Handle<PlayingCurrentStatus> PlayingContainer;

    /// Wires the bars to the game, once, as the game makes its building state.
    std::unique_ptr<BuildingTurnCurrentStatusVM> Init(LiveVM& vm, BuildingTurnState& state);
    /// Dims the commit button while the orders cannot be committed, or cost more gold than there is. Many changes
    /// in one frame come to one look, taken from the state as it is by then.
    void RefreshCommitButton();
    bool PickingShown() const;
    /// The commit button of the bar that is shown.
    engine::Object& CommitButton() const;

    // The A, Q and Z keys. While territories are picked they move between looking, picking and confirming.
    void AdvanceByHotkey();
    void PreviousPhaseByHotkey();
    void CommitByHotkey();

    void SetPhase(TakingTurnPhase phase);
    /// Leaving the building state closes the balloons of both bars.
    void LeaveState();
    void NotifyOrdersChanged();
    /// Whether the open chat drawer or the map's description covers the bars' balloons.
    void SetBalloonsCovered(bool covered);

    // IBuildingTurnScreen.
    void NotFullyDeployed(bool overDeployed) override;
    void AttemptedToPickTooManyTerritories() override;
    bool BuildingCityClick(TerritorySvgObjectVM& territory) override;

private:
    void Build() override;
    void LateUpdate() override;
    void RefreshCommitButtonNow();

    LifetimePtr<LiveVM> _vm;
    engine::Handle<NotFullyDeployedDialog> _notFullyDeployedDialog;
};

}  // namespace quorvel
