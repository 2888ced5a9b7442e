#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "shared/model/standing/game_standing.hpp"
#include "shared/viewmodels/live/phases/building_turn_phase.hpp"

namespace quorvel {

class HelperArrowVM;
struct TerritoryDetails;

/// Ordering attacks and transfers: one click chooses the source, and a second one of its neighbours.
class AttackTransferPhase final : public BuildingTurnPhase {
public:
    explicit AttackTransferPhase(BuildingTurnState& state);
    ~AttackTransferPhase() override;

    /// A player who deploys by Ctrl-click in this phase does not want the slider to change phases.
    bool CtrlClickBeenUsed() const { return _ctrlClickBeenUsed; }
    /// The source that has been chosen.
    std::optional<TerritoryIDType> DisplayingHelperArrowsFor() const { return _displayingHelperArrowsFor; }
    const std::vector<std::unique_ptr<HelperArrowVM>>& HelperArrows() const { return _helperArrows; }

    /// Opens the attack dialog, after any question that must be asked first.
    void InvokeAttack(TerritorySvgObjectVM& to, TerritorySvgObjectVM& from);
    void CloseAttackDialogIfOpen();
    const ActiveCard* DiplomacyCardPreventsAttack(const TerritoryStanding& to) const;
    /// The player's units that are there now, or that the orders so far may bring there.
    SpecialUnitList AllSpecialUnitsThatCouldBeOnTerritoryInMultiAttack(TerritoryIDType territoryID) const;

    void EnterPhase() override;
    void LeavePhase() override;
    bool IgnoreTerritoryClick(TerritorySvgObjectVM& territory, ModifierKeys keys) override;
    bool TerritoryClick(TerritorySvgObjectVM& territory, TerritorySvgObjectVM* previouslySelected,
                        ModifierKeys keys) override;
    bool UnhandledClick(PointVM position) override;
    void SetTerritorySelection(TerritorySvgObjectVM& territory) override;
    void Deselect(TerritorySvgObjectVM* deselectInOrderToSelect, bool fromStateChange) override;
    void MouseIsOverTerritory(TerritorySvgObjectVM& territory) override;
    void MouseIsOutOfTerritory(TerritorySvgObjectVM& territory) override;

private:
    bool IsDeployClick(ModifierKeys keys) const;
    void ChooseSource(const TerritoryDetails& source);
    void ClearHelperArrows();
    HelperArrowVM* ArrowTo(TerritoryIDType territoryID) const;
    std::optional<std::string_view> WhyCannotAttackFrom(TerritoryIDType source) const;
    const TerritoryStanding& Displayed(TerritoryIDType territoryID) const;
    bool IsOursOrTeammates(const TerritoryStanding& territory) const;

    bool _ctrlClickBeenUsed = false;
    std::optional<TerritoryIDType> _displayingHelperArrowsFor;
    std::vector<std::unique_ptr<HelperArrowVM>> _helperArrows;
    /// A question that is answered after the phase has ended opens no dialog.
    Lifetime _questions;
};

}  // namespace quorvel
