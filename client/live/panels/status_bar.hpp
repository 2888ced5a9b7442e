#pragma once

#include <string>

#include "engine/scene/handle.hpp"
#include "engine/ui/view.hpp"
#include "shared/viewmodels/live/live_views.hpp"

namespace quorvel {

class CommerceBar;
class LiveVM;
class NotFullyDeployedDialog;

/// The panel along the bottom of the game: it shows what the current state lets the player do. Building a turn, it
/// holds the turn number, a button for each phase, the deployment still to do and the commit button; watching a turn,
/// the playback controls; in the history, the steps through the game; otherwise why the player cannot act.
class StatusBar final : public engine::View,
                        public IBeginFirstTurnView,
                        public IBuildingTurnView,
                        public IWatchingLatestTurnView,
                        public IHistoryView,
                        public IStaticView {
public:
    // Beginning.
    engine::ObjectRef BeginPanel;
    engine::LabelRef BeginLabel;
    engine::ButtonRef BeginBtn;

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

    // Watching the latest turn.
    engine::ObjectRef WatchingPanel;
    engine::LabelRef WatchingLabel;
    engine::ButtonRef WatchPrevBtn;
    engine::ButtonRef WatchPlayBtn;
    engine::ButtonRef WatchNextBtn;
    engine::ButtonRef WatchSkipBtn;

    // The history.
    engine::ObjectRef HistoryPanel;
    engine::LabelRef HistoryLabel;
    engine::SliderRef HistorySlider;
    engine::ButtonRef ExitHistoryBtn;
    engine::ButtonRef FirstTurnBtn;
    engine::ButtonRef PrevTurnBtn;
    engine::ButtonRef PrevOrderBtn;
    engine::ButtonRef HistoryPlayBtn;
    engine::ButtonRef NextOrderBtn;
    engine::ButtonRef NextTurnBtn;
    engine::ButtonRef LastTurnBtn;
    engine::LabelRef TurnDateLabel;
    /// Whose territory picks the map shows, while it shows the distribution.
    engine::ButtonRef ViewPicksBtn;
    /// Through whose fog a finished game is seen.
    engine::ButtonRef ViewPerspectiveBtn;

    // Nothing to do.
    engine::ObjectRef StaticPanel;
    engine::LabelRef StaticLabel;
    engine::ButtonRef RedoBtn;
    engine::ButtonRef TakeoverBtn;
    engine::ButtonRef GameSummaryBtn;

    // A teammate's orders.
    engine::ObjectRef TeammateOrdersPanel;
    engine::LabelRef TeammateOrdersLabel;
    engine::ButtonRef ResumeBtn;

    /// Wires the buttons to the game. Before it the panel shows "Loading...".
    void Init(LiveVM& vm);
    /// Shows the panel of a state.
    void ShowState(LiveStateKind state);
    LiveStateKind ShownState() const { return _shown; }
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
    /// Names the teammate whose orders are on show.
    void ShowTeammateOrders(const std::string& teammateName);

    // IBeginFirstTurnView.
    void PresentBeginDialog(const std::string& instructionLabel) override;
    void CloseDialogIfOpen() override;

    // IBuildingTurnView.
    void SetPhase(TakingTurnPhase phase) override;
    void SetHeaderText(const std::string& text, bool distributing) override;
    void SetCardText(const std::string& text, bool mustUse) override;
    void SetDistributionText(const std::string& text) override;
    void SetDeployText(const std::string& instruction, const std::string& progress,
                       const PlayerIncomeTracker& tracker) override;
    void SetArmyCapNotification(bool inEffect) override;
    void SetConfirmationText(const std::string& text) override;
    void NotFullyDeployed(bool overDeployed) override;
    void AttemptedToPickTooManyTerritories() override;
    bool BuildingCityClick(TerritorySvgObjectVM& territory) override;
    bool TerritoryClickedDuringDistribution(TerritoryIDType) override;

    // IWatchingLatestTurnView.
    void SetPlayButtonText(bool playing, bool isStartOfTurn) override;
    void EnablePreviousOrderButton(bool enabled) override;

    // IHistoryView.
    void OpenHistoryDialog() override {}
    void ClearState() override;
    void LeaveState() override {}
    bool AreOrdersHidden() const override { return false; }
    void SetPlayButtonLabel(const std::string& label) override;
    void UpdateDistributionState() override;
    void UpdateGameStartState() override;
    void UpdateTurn(const GameTurn& turn) override;
    void UpdateFinalState() override;

    // IStaticView.
    void ShowStatic(const StaticStatus& status) override;

private:
    void Build() override;
    engine::Node BeginRow();
    engine::Node BuildingRows();
    engine::Node WatchingRow();
    engine::Node HistoryRow();
    engine::Node StaticRows();
    engine::Node TeammateOrdersRow();
    void Wire();
    void RefreshTurnNumber();
    void UpdateHistoryButtons();
    void ShowChoosers(bool picks, bool perspective);

    LiveVM* _vm = nullptr;
    engine::Handle<NotFullyDeployedDialog> _notFullyDeployedDialog;
    std::optional<int> _cardsHeld;
    /// The skip button has shown every order of the watched turn, and now leaves it.
    bool _showingAllOrders = false;
    /// Set while the panel moves the history's slider itself.
    bool _updatingSlider = false;
    engine::LabelRef _loadingLabel;
    enum class PickingPhase { Inspecting, Picking, Confirmation };
    void SetPickingPhase(PickingPhase phase);
    void DeployBonusLinkClicked(std::size_t index);
    /// The hint of a phase. Holding Ctrl while attacking shows that of deploying, which Ctrl-clicks do.
    void SetHintAsIfPhase(TakingTurnPhase phase);
    void Highlight(const engine::ButtonRef& button, bool on);
    /// The commit hint of the attack phase, checked each second.
    bool RefreshCommitHint();

    LiveStateKind _shown = LiveStateKind::Loading;
    PickingPhase _pickingPhase = PickingPhase::Picking;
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
