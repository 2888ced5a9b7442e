#pragma once

#include <memory>
#include <string>

#include "engine/scene/handle.hpp"
#include "engine/ui/view.hpp"
#include "shared/viewmodels/live/live_views.hpp"

namespace quorvel {

class BuildingTurnCurrentStatusVM;
class BuildingTurnState;
class CommerceBar;
class LiveVM;
class NotFullyDeployedDialog;
class PlayerIncomeTracker;

/// The panel at the foot of the game while a turn is built: the turn number, a button for each phase, the deployment
/// still to do and the commit button. While starting territories are picked, it looks at the map, picks or confirms.
class BuildingTurnCurrentStatus final : public engine::View, public IBuildingTurnScreen {
public:
    // Building a turn.
    engine::ObjectRef BuildingPanel;
    engine::LabelRef TurnNumberLabel;
    engine::ButtonRef Phase_Inspect;
    engine::ButtonRef Phase_Deploy;
    engine::ButtonRef Phase_Attack;
    /// While territories are picked: the map is looked at, or clicks pick.
    engine::ButtonRef Phase_Picking;
    engine::ButtonRef CommitBtn;
    engine::ButtonRef CardsBtn;
    engine::ButtonRef IncomeBreakdownBtn;
    engine::LabelRef HeaderLabel;
    engine::ObjectRef DeployRow;
    engine::LabelRef DeployLabel;
    engine::LabelRef DistributionLabel;
    /// What the current phase is for and how to go about it, while that helps.
    engine::LabelRef PhaseHintLabel;
    engine::LabelRef MustUseCardsLabel;
    engine::ObjectRef ArmyCapContainer;
    engine::ButtonRef ArmyCapHelpBtn;
    /// The rows that the city-placing bar stands in for.
    engine::ObjectRef MainContainer;
    engine::Handle<CommerceBar> Commerce;

    /// Wires the buttons to the game, once, as the game makes its building state.
    std::unique_ptr<BuildingTurnCurrentStatusVM> Init(LiveVM& vm, BuildingTurnState& state);
    /// The cards button says how many whole cards the player holds, in a game with cards.
    void SetCardsHeld(std::optional<int> held);
    /// Dims the commit button while the orders cannot be committed, or cost more gold than there is.
    void RefreshCommitButton();
    /// The hints that pulse: commit once everything is in, deploy while armies are left.
    void RefreshHighlights();
    bool IsHighlighted(const engine::ButtonRef& button) const;

    // The A, Q and Z keys. While territories are picked they move between looking, picking and confirming.
    void AdvanceByHotkey();
    void PreviousPhaseByHotkey();
    void CommitByHotkey();

    // What the status shows.
    void SetPhase(TakingTurnPhase phase);
    void SetHeaderText(const std::string& text, bool distributing);
    void SetCardText(const std::string& text, bool mustUse);
    void SetDistributionText(const std::string& text);
    void SetDeployText(const std::string& instruction, const std::string& progress, const PlayerIncomeTracker& tracker);
    void SetArmyCapNotification(bool inEffect);
    void SetConfirmationText(const std::string& text);
    bool TerritoryClickedDuringDistribution(TerritoryIDType);

    // IBuildingTurnScreen.
    void NotFullyDeployed(bool overDeployed) override;
    void AttemptedToPickTooManyTerritories() override;
    bool BuildingCityClick(TerritorySvgObjectVM& territory) override;

private:
    void Build() override;
    void Wire(BuildingTurnState& building);
    void RefreshTurnNumber();

    LiveVM* _vm = nullptr;
    engine::Handle<NotFullyDeployedDialog> _notFullyDeployedDialog;
    std::optional<int> _cardsHeld;
    enum class PickingPhase { Inspecting, Picking, Confirmation };
    void SetPickingPhase(PickingPhase phase);
    void DeployBonusLinkClicked(std::size_t index);
    /// The hint of a phase. Holding Ctrl while attacking shows that of deploying, which Ctrl-clicks do.
    void SetHintAsIfPhase(TakingTurnPhase phase);
    void Highlight(const engine::ButtonRef& button, bool on);
    /// The commit hint of the attack phase, checked each second.
    bool RefreshCommitHint();

    PickingPhase _pickingPhase = PickingPhase::Picking;
    bool _pickingPhaseShown = false;
    void RefreshCommitButtonNow();
    /// The bonuses that the deploy text links to, in order.
    std::vector<BonusIDType> _deployBonuses;
    std::string _deployInstruction;
    bool _simulatingDeployPhase = false;
    /// Since start-up, in seconds.
    double _lastPhaseSwitch = 0;
    double _lastAttackInserted = 0;
    TakingTurnPhase _phase = TakingTurnPhase::Deploying;
};

}  // namespace quorvel
