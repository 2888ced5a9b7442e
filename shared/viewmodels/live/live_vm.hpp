#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shared/foundation/core/event.hpp"
#include "shared/protocol/games/end_game_records.hpp"
#include "shared/viewmodels/facades/scene_stack_vm.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"
#include "shared/viewmodels/live/game_links.hpp"
#include "shared/viewmodels/live/live_companions.hpp"
#include "shared/viewmodels/live/live_views.hpp"
#include "shared/viewmodels/live/selected_info_vm.hpp"

namespace quorvel {

class BeginFirstTurnState;
class BuildingTurnPersister;
class BuildingTurnState;
class GameOrderReceiveCard;
class HistoryManager;
class HistoryState;
class InProgressOrdersManager;
class LiveState;
class MapRenderVM;
class OrdersListVM;
class RefreshButtonVM;
class StandingManager;
class StaticState;
class ViewingTeammateOrdersState;
class WatchingLatestTurnState;

/// One open game. The screen makes it, fills in `Companions`, listens to its events, loads the map and calls
/// `MapLoaded`. From then on it is in exactly one state, which decides what the map shows and what a click means.
///
/// It owns all its parts until it is destroyed, so `Dispose` is safe in the middle of any call. Destroying it is not.
class LiveVM {
    std::shared_ptr<GameLinks> _links;
    // Before the parts, whose panels bind to the game as they are made.
    bool _isDisposed = false;
    Lifetime _lifetime;

public:
    /// The links must be populated. The map must stay until `Dispose`.
    LiveVM(StackRef stack, std::shared_ptr<GameLinks> links, MapRenderVM& map, const LiveViews& views,
           bool isKelvArena = false);
    ~LiveVM();

    const StackRef Stack;
    GameLinks& Links;
    MapRenderVM& MapRender;
    const LiveViews Views;
    /// The game is being played for an arena of the Idle mode.
    const bool IsKelvArena;
    LiveCompanions Companions;
    SelectedInfoVM SelectedInfo{*this};

    /// The first state has been entered and any saved orders are back.
    Event<> InitialLoadEnded;
    /// A new game record has been taken in. What it calls for, such as loading the next turn, is still to come.
    Event<const RefreshChanges&> Refreshed;
    Event<> LatestInfoChanged;
    /// A new turn has been taken in, and the state is about to change.
    Event<> TurnAdvanced;
    Event<> StateChanged;
    Event<> Deselected;
    Event<PlayerIDType> ColorChanged;
    Event<bool> PlayingChanged;
    /// The viewer's team got these in the turn that was just watched, and the viewer wants to be told.
    Event<const std::vector<std::shared_ptr<const GameOrderReceiveCard>>&> CardsReceived;
    /// The moment to ask the player about surrenders that wait for an answer.
    Event<> SurrenderPromptDue;
    /// Raised once, when a refresh first finds the game finished.
    Event<> GameEnded;
    /// The game is over for the player, who has not seen the window that says so.
    Event<> EndGameWindowDue;

    /// What the server said of the game's end, kept for the next summary.
    std::optional<EndGameWindowData> CachedEndGameWindowData;
    std::optional<EndGameWindowDataSPE> CachedEndGameWindowDataSPE;

    /// Fetches the latest turn and enters the first state. `contOpt` runs if that succeeds.
    void MapLoaded(Action contOpt = {});
    /// Saves the orders being built, disposes the map, and drops every reply and timer that is still to come.
    void Dispose();
    bool IsDisposed() const { return _isDisposed; }
    /// Whether the latest turn has arrived, before which there is no `Standing`.
    bool IsLoaded() const { return _standing != nullptr; }
    /// Ends with `Dispose`.
    LifetimeToken Token() const;
    template <class Callback>
    auto Bind(Callback callback) const {
        return Token().Bind(std::move(callback));
    }

    const std::shared_ptr<GameLinks>& SharedLinks() const { return _links; }
    StandingManager& Standing() const;
    OrdersListVM& OrdersList() const;
    HistoryManager& PastTurns() const;
    RefreshButtonVM& RefreshButton() const;
    BuildingTurnPersister& Persister() const;
    InProgressOrdersManager& InProgressOrders() const;

    // States.

    BeginFirstTurnState& BeginFirstTurn() const;
    BuildingTurnState& BuildingTurn() const;
    HistoryState& History() const;
    WatchingLatestTurnState& WatchingLatestTurn() const;
    StaticState& Static() const;
    ViewingTeammateOrdersState& ViewingTeammateOrders() const;

    LiveState& CurrentState() const { return *_currentState; }
    bool IsIn(LiveStateKind state) const;
    bool IsActivelyWatchingLatestTurn() const;
    /// Forced, it also leaves and enters the current state. False when a tutorial keeps the player out of the history.
    bool ChangeState(LiveState& newState, bool force = false);
    /// Goes to the state that fits the game and the player now.
    void ChangeToInitialState(bool force = false);
    /// Each runs once, after the next change.
    std::vector<Action> OnNextStateChange;

    // Keeping in step with the server.

    void Refresh(RefreshSource source = RefreshSource::VMEvent, bool getChat = true, bool getNonChat = true);
    /// Refreshes if something, such as a chat message, has mentioned a turn that is not known here yet.
    void CheckRefresh(int seenTurnID);
    /// Asks for the latest turn, and calls back even if the game has been closed by then.
    void RequestLatest(MessageReply<std::optional<LatestGameInfo>> callback) const;
    /// Holds them back while the game is loading or its latest turn is playing.
    void ShowToasts(const std::optional<Toasts>& toasts) const;
    void GotNewChat(const std::optional<std::vector<GameMessage>>& messages, bool soundOnNewMessages);
    /// Takes the orders or picks that the server holds for this turn.
    void LoadOrdersIfPresent(const LatestGameInfo& latest);
    /// Has the end-of-game window shown, once for each player.
    void FireEndGame();

    // Clicks and the selection.

    /// Tells whether the click was used.
    bool TerritoryClicked(TerritorySvgObjectVM& territory, ModifierKeys keys = {});
    void BonusLinkClicked(const BonusDetails& bonus, ModifierKeys keys = {});
    /// A click on the map that no object took.
    void UnhandledClick(PointVM position);
    void Deselect(TerritorySvgObjectVM* deselectInOrderToSelect = nullptr, bool fromStateChange = false);
    void SelectTerritory(TerritoryIDType territoryID);
    void SelectBonus(const BonusDetails& bonus);
    /// These two return the territories that they selected.
    std::vector<TerritoryIDType> SelectPlayer(PlayerIDType playerID);
    std::vector<TerritoryIDType> SelectTeam(TeamIDType team);

    /// Shows a player in another colour, on this device only.
    void ClientColorChange(PlayerIDType playerID, GameColor color);

    // Companions.

    /// Null until `CheckInitCardsDialog`, which tells whether it made them.
    ILiveCards* CardsDialog() const { return _cardsDialog; }
    bool CheckInitCardsDialog();
    ILiveChat* Chat() const;
    void RefreshPlayersSummary();

    // A tutorial may forbid things. Without one, all is allowed.

    ITutorial* Balloons() const { return _balloons.get(); }
    void Trigger(BalloonTrigger trigger);
    bool BalloonsActive() const;
    bool TutorialIsActive(bool shouldFlash) const;
    bool CanSelectTerritory(TerritoryIDType territoryID) const;
    bool CanSubmitAttack(const Armies& armies) const;
    bool CanChangeToPhase(TakingTurnPhase phase) const;
    bool CanCommit() const;
    bool CanSurrender() const;
    bool CanStartOver() const { return !TutorialIsActive(true); }
    bool CanDeleteOrders() const { return !TutorialIsActive(true); }
    bool CanActivateHistory() const { return !TutorialIsActive(true); }

    // The menu.

    bool VoteToEndButtonEnabled() const;
    bool SurrenderButtonEnabled() const;
    std::string SurrenderButtonText() const;
    /// Asks, then surrenders or takes the surrender back.
    void SurrenderClick();

private:
    struct Parts;

    void ListenToMap();
    void EndInitialLoad(Reply<std::optional<LatestGameInfo>> reply, const Action& contOpt);
    void EnterFirstState();
    bool OpensInHistory() const;
    void Reveal();
    void LoadSavedOrders();
    LiveState& InitialState() const;
    void Highlight(const std::vector<TerritoryIDType>& territories);
    void Surrender();
    void EndSurrender(bool surrender, const Reply<>& reply);

    std::unique_ptr<Parts> _parts;
    std::unique_ptr<StandingManager> _standing;
    std::unique_ptr<ITutorial> _balloons;
    ILiveCards* _cardsDialog = nullptr;
    LiveState* _currentState;
};

}  // namespace quorvel
