#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "shared/foundation/core/ids.hpp"
#include "shared/viewmodels/live/live_enums.hpp"
#include "shared/viewmodels/map/sprite_vm.hpp"

// What an open game asks of its screen. Texts are plain. Any of these calls can come in the middle of a click on the
// view that receives it, so a view that is told to close must not be freed before the frame ends.

namespace quorvel {

class BeginFirstTurnCurrentStatusVM;
class BeginFirstTurnState;
class BuildingTurnCurrentStatusVM;
class BuildingTurnState;
class CurrentStatusVM;
class HistoryCurrentStatusVM;
class HistoryState;
class IOrdersListView;
class StaticCurrentStatusVM;
class StaticState;
class ViewingTeammateOrdersCurrentStatusVM;
class ViewingTeammateOrdersState;
class WatchingLatestTurnCurrentStatusVM;
class WatchingLatestTurnState;
class TerritorySvgObjectVM;
struct ActiveCard;
struct BonusDetails;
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
    /// Brings up the history's panel, before a position of the past is shown.
    virtual void OpenHistoryDialog() {}
    virtual void ShowOrHidePlayers(bool show) = 0;
    virtual void SetCycleIndicator(const std::optional<std::string>& label) = 0;

    /// Asked before the game handles the click. True means that the screen has used it.
    virtual bool TerritoryClicked(TerritorySvgObjectVM& territory, ModifierKeys keys) = 0;
    /// Asked before the game selects the bonus. True means that the screen has used the click.
    virtual bool BonusLinkClicked(const BonusDetails& bonus, ModifierKeys keys) = 0;

    /// Order animations stand still while this is true.
    virtual bool SuppressAnimations() const { return false; }
};

/// What building a turn asks of the screen beyond its status panel.
class IBuildingTurnScreen {
public:
    virtual ~IBuildingTurnScreen() = default;

    /// A commit was refused. The deploying phase is to be made current again.
    virtual void NotFullyDeployed(bool overDeployed) = 0;
    virtual void AttemptedToPickTooManyTerritories() = 0;
    /// Asked before a phase handles a click. True means that the screen has used it to place a city.
    virtual bool BuildingCityClick(TerritorySvgObjectVM& territory) = 0;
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

/// The screen's status panel of each state. Each state calls its factory once and keeps what it makes.
struct CurrentStatusFactories {
    std::function<std::unique_ptr<BeginFirstTurnCurrentStatusVM>(BeginFirstTurnState&)> BeginFirstTurn;
    std::function<std::unique_ptr<BuildingTurnCurrentStatusVM>(BuildingTurnState&)> BuildingTurn;
    std::function<std::unique_ptr<WatchingLatestTurnCurrentStatusVM>(WatchingLatestTurnState&)> WatchingLatestTurn;
    std::function<std::unique_ptr<HistoryCurrentStatusVM>(HistoryState&)> History;
    std::function<std::unique_ptr<StaticCurrentStatusVM>(StaticState&)> Static;
    std::function<std::unique_ptr<ViewingTeammateOrdersCurrentStatusVM>(ViewingTeammateOrdersState&)>
        ViewingTeammateOrders;
};

/// They must stay until the game is disposed, and are not called before its map has loaded.
struct LiveViews {
    ILiveView& Screen;
    IOrdersListView& OrdersList;
    IBuildingTurnScreen& BuildingTurn;
    IOrderEntryView& OrderEntry;
    /// Where the states put their panels up.
    CurrentStatusVM& CurrentStatus;
    CurrentStatusFactories CreateCurrentStatus;
};

}  // namespace quorvel
