#pragma once

#include <functional>
#include <optional>
#include <string>

#include "shared/foundation/core/ids.hpp"
#include "shared/viewmodels/live/live_enums.hpp"
#include "shared/viewmodels/map/sprite_vm.hpp"

// What an open game asks of its screen. Texts are plain. Any of these calls can come in the middle of a click on the
// view that receives it, so a view that is told to close must not be freed before the frame ends.

namespace quorvel {

class IOrdersListView;
class PlayerIncomeTracker;
class TerritorySvgObjectVM;
struct ActiveCard;
struct BonusDetails;
struct GameTurn;
struct TerritoryDetails;

/// What a refresh found.
struct RefreshChanges {
    RefreshSource Source = RefreshSource::VMEvent;
    bool TurnAdvanced = false;
    bool GameSuddenlyEnded = false;
    bool NoLongerPlaying = false;
    bool TeammatesOrdersOutOfDate = false;
    bool CommitStatusChanged = false;
    bool LastTurnChanged = false;
};

/// The screen as a whole. What it only needs to hear of, it can take from `LiveVM`'s events.
class ILiveView {
public:
    virtual ~ILiveView() = default;

    virtual void CloseGame(bool closingDueToLoadFailure) = 0;
    /// Swaps in the status panel of a state.
    virtual void ShowStatus(LiveStateKind state) = 0;
    virtual void ShowOrHidePlayers(bool show) = 0;
    virtual void SetCycleIndicator(const std::optional<std::string>& label) = 0;

    /// Asked before the game handles the click. True means that the screen has used it.
    virtual bool TerritoryClicked(TerritorySvgObjectVM& territory, ModifierKeys keys) = 0;
    /// Told after the bonus has been selected.
    virtual void BonusLinkClicked(const BonusDetails& bonus, ModifierKeys keys) = 0;

    /// Order animations stand still while this is true.
    virtual bool SuppressAnimations() const { return false; }
};

class IBeginFirstTurnView {
public:
    virtual ~IBeginFirstTurnView() = default;

    virtual void PresentBeginDialog(const std::string& instructionLabel) = 0;
    virtual void CloseDialogIfOpen() = 0;
};

/// The status panel while a turn is being built.
class IBuildingTurnView {
public:
    virtual ~IBuildingTurnView() = default;

    virtual void SetPhase(TakingTurnPhase phase) = 0;
    virtual void SetHeaderText(const std::string& text, bool distributing) = 0;
    virtual void SetCardText(const std::string& text, bool mustUse) = 0;
    virtual void SetDistributionText(const std::string& text) = 0;
    virtual void SetDeployText(const std::string& instruction, const std::string& progress,
                               const PlayerIncomeTracker& tracker) = 0;
    virtual void SetArmyCapNotification(bool inEffect) = 0;
    virtual void SetConfirmationText(const std::string& text) = 0;

    /// A commit was refused. The deploying phase is current again.
    virtual void NotFullyDeployed(bool overDeployed) = 0;
    virtual void AttemptedToPickTooManyTerritories() = 0;

    // Asked before a phase handles a click. True means that the panel has used it.
    virtual bool BuildingCityClick(TerritorySvgObjectVM& territory) = 0;
    virtual bool TerritoryClickedDuringDistribution(TerritoryIDType territoryID) = 0;
};

/// A diplomacy card in force that forbids an attack.
struct DiplomacyWarning {
    const ActiveCard& Card;
    std::string CardPlayedBy;
    PlayerIDType OtherPlayerID;
    std::string OtherPlayerName;
};

/// The slider and the dialogs in which orders are entered.
class IOrderEntryView {
public:
    virtual ~IOrderEntryView() = default;

    /// Opens the slider, or adjusts the one that is open. It reports to `DeployingPhase::SliderChange`.
    virtual void OpenDeploymentSlider(TerritoryIDType territoryID, int max, int initial) = 0;
    virtual void CloseDeploymentSlider() = 0;

    /// The dialog makes an `AttackTransferDialogVM` and passes these on to its `OnOpen`.
    virtual void LaunchAttackDialog(TerritorySvgObjectVM& from, TerritorySvgObjectVM& to,
                                    AttackTransferDialogVMTeamAttack treatTeammatesAsEnemies) = 0;
    virtual void CloseAttackDialogIfOpen() = 0;
    /// Territories take no clicks meanwhile.
    virtual bool AttackDialogIsOpening() const = 0;

    /// Asks whether to attack the teammate's territory (`Yes`) or to reinforce it (`No`).
    virtual void LaunchAttackTeammateDialog(std::function<void(AttackTransferDialogVMTeamAttack)> launchDialog,
                                            const TerritoryDetails& to) = 0;
    virtual void LaunchDiplomacyDialog(std::function<void()> continueWithAttack, const DiplomacyWarning& warning) = 0;
};

class IWatchingLatestTurnView {
public:
    virtual ~IWatchingLatestTurnView() = default;

    virtual void SetPlayButtonText(bool playing, bool isStartOfTurn) = 0;
    virtual void EnablePreviousOrderButton(bool enabled) = 0;
};

class IHistoryView {
public:
    virtual ~IHistoryView() = default;

    virtual void OpenHistoryDialog() = 0;
    virtual void ClearState() = 0;
    virtual void LeaveState() = 0;
    virtual bool AreOrdersHidden() const = 0;
    virtual void SetPlayButtonLabel(const std::string& label) = 0;

    // The position that is shown now.
    virtual void UpdateDistributionState() = 0;
    virtual void UpdateGameStartState() = 0;
    virtual void UpdateTurn(const GameTurn& turn) = 0;
    virtual void UpdateFinalState() = 0;
};

/// Why the viewer cannot act, and what they may do about it.
struct StaticStatus {
    std::string Label;
    bool RedoButtonIsVisible = false;
    bool TakeoverButtonIsVisible = false;
};

class IStaticView {
public:
    virtual ~IStaticView() = default;

    /// Called on every entry into the state.
    virtual void ShowStatic(const StaticStatus& status) = 0;
};

/// They must stay until the game is disposed, and are not called before its map has loaded.
struct LiveViews {
    ILiveView& Screen;
    IOrdersListView& OrdersList;
    IBeginFirstTurnView& BeginFirstTurn;
    IBuildingTurnView& BuildingTurn;
    IOrderEntryView& OrderEntry;
    IWatchingLatestTurnView& WatchingLatestTurn;
    IHistoryView& History;
    IStaticView& Static;
};

}  // namespace quorvel
