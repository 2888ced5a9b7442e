#pragma once

#include "shared/foundation/core/ids.hpp"
#include "shared/viewmodels/live/states/live_state.hpp"

namespace quorvel {

class BuildingTurnState;

/// A step in building a turn. The current one decides what the pointer does on the map.
class BuildingTurnPhase : public MapInputHandler {
public:
    BuildingTurnState& State;
    LiveVM& Root;
    const TakingTurnPhase Phase;

    bool IsCurrent() const;

    virtual void EnterPhase() {}
    virtual void LeavePhase() {}
    virtual void OrdersMovedOrDeleted() {}

protected:
    BuildingTurnPhase(BuildingTurnState& state, TakingTurnPhase phase);
};

/// Picking starting territories, in order of preference.
class DistributingPhase final : public BuildingTurnPhase {
public:
    explicit DistributingPhase(BuildingTurnState& state) : BuildingTurnPhase(state, TakingTurnPhase::Distributing) {}

    bool TerritoryClick(TerritorySvgObjectVM& territory, TerritorySvgObjectVM*, ModifierKeys) override;
    void SetTerritorySelection(TerritorySvgObjectVM&) override {}
    void OrdersMovedOrDeleted() override;

private:
    void Pick(TerritoryIDType territoryID);
    bool BelongsToAnotherScenario(TerritoryIDType territoryID) const;
    void ClickedNonPickable();

    int _timesClickedNonPickable = 0;
};

/// Looking at the map, without giving orders.
class InspectingPhase final : public BuildingTurnPhase {
public:
    explicit InspectingPhase(BuildingTurnState& state) : BuildingTurnPhase(state, TakingTurnPhase::Inspecting) {}
};

/// A last look at all the orders.
class ConfirmationPhase final : public BuildingTurnPhase {
public:
    explicit ConfirmationPhase(BuildingTurnState& state) : BuildingTurnPhase(state, TakingTurnPhase::Confirmation) {}

    void EnterPhase() override;
    /// Gives the deployment line back its progress, which the confirmation text had replaced.
    void LeavePhase() override;
    void SetTerritorySelection(TerritorySvgObjectVM&) override {}
};

}  // namespace quorvel
