#pragma once

#include <optional>

#include "shared/model/income/player_income_tracker.hpp"
#include "shared/viewmodels/live/orders_list/orders_list_item_vm.hpp"
#include "shared/viewmodels/live/phases/building_turn_phase.hpp"

namespace quorvel {

struct OrdersCost;

/// Placing the turn's income, by clicks or with a slider. It keeps the books on that income for the whole turn.
class DeployingPhase final : public BuildingTurnPhase {
public:
    explicit DeployingPhase(BuildingTurnState& state);

    /// With the reinforcement cards being played. In a commerce game, what the gold that is left can buy.
    PlayerIncome Income;
    PlayerIncomeTracker IncomeTracker;

    /// Call it when an order that costs gold or gives armies comes or goes.
    void RefreshIncome();
    void UpdateDeployText();
    /// Only where gold limits local deployments is this below the largest `int`.
    int AdditionalArmiesCanAffordToDeploy() const;

    /// Deploys so many armies there in all, or as many as it can.
    void SliderChange(TerritoryIDType territoryID, int setToValue);
    void CloseDeploymentSlider();
    void Reset();

    void EnterPhase() override;
    bool TerritoryClick(TerritorySvgObjectVM& territory, TerritorySvgObjectVM*, ModifierKeys) override;
    void SetTerritorySelection(TerritorySvgObjectVM& territory) override;
    void Deselect(TerritorySvgObjectVM*, bool fromStateChange) override;

private:
    int ArmiesFromReinforcementCards() const;
    OrdersCost Cost() const;
    int ArmiesThatGoldBuys(const OrdersCost& cost) const;
    OrderRow DeployRow(TerritoryIDType territoryID) const;
    int DeployedOn(TerritoryIDType territoryID) const;
    int RoomOn(TerritoryIDType territoryID) const;

    void OwnTerritoryClicked(TerritoryIDType territoryID);
    void OthersTerritoryClicked(const TerritoryStanding& territory);
    /// Brings the order, the standing and the map in line with what the tracker has recorded.
    void ChangeDeployment(TerritoryIDType territoryID, int change);
    void PopDeploymentSlider(TerritoryIDType territoryID);
    void CheckBalloons(TerritoryIDType territoryID);

    std::optional<TerritoryIDType> _justDeployed;
    int _confusedClickCount = 0;
};

}  // namespace quorvel
