/*
 * Runs an open game from loading to disposal. The first reply with the latest turn creates the
 * standing, picks a state, restores saved orders and reveals the map; later news goes through the
 * refresher. A single pointer marks the current state, and changes of state go through one
 * function that leaves the old one, enters the new one and tells the listeners. Disposal ends
 * callbacks bound to the game but keeps the parts in memory, since a call into one of them may
 * still be running. An active tutorial can veto many of the player's actions.
 */
#include "shared/viewmodels/live/live_vm.hpp"

#include "shared/authority/local/server_game_sp.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/core/breadcrumb.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/live/live_texts.hpp"
#include "shared/viewmodels/live/orders_list/orders_list_vm.hpp"
#include "shared/viewmodels/live/orders_list/planned_orders.hpp"
#include "shared/viewmodels/live/session/live_refresher.hpp"
#include "shared/viewmodels/live/session/order_keepers.hpp"
#include "shared/viewmodels/live/session/refresh_button_vm.hpp"
#include "shared/viewmodels/live/standing_manager.hpp"
#include "shared/viewmodels/live/states/begin_first_turn_state.hpp"
#include "shared/viewmodels/live/states/building_turn_state.hpp"
#include "shared/viewmodels/live/states/history_state.hpp"
#include "shared/viewmodels/live/states/static_state.hpp"
#include "shared/viewmodels/live/states/viewing_teammate_orders_state.hpp"
#include "shared/viewmodels/live/states/watching_latest_turn_state.hpp"
#include "shared/viewmodels/map/map_render_vm.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "shared/viewmodels/singleplayer/spe_manager.hpp"
#include "shared/viewmodels/singleplayer/spe_message.hpp"
#include "shared/viewmodels/storage/turn_watch_manager.hpp"
#include "shared/viewmodels/toasts/toast_vm.hpp"

namespace quorvel {

// Each part receives the game while the game's own constructor is still running. The fields
// declared before `_parts` are ready by then, but the standing, the tutorial and the current state
// are not, so a part must not reach for those while it is being made. On destruction the standing
// goes before the parts.
struct LiveVM::Parts {
    LiveVM& Root;

    OrdersListVM OrdersList{Root};
    HistoryManager PastTurns{Root};
    RefreshButtonVM RefreshButton{Root.Links};
    LiveRefresher Refresher{Root};
    BuildingTurnPersister Persister{Root};
    InProgressOrdersManager InProgressOrders{Root};

    LiveState Loading{Root, LiveStateKind::Loading};
    BeginFirstTurnState BeginFirstTurn{Root};
    BuildingTurnState BuildingTurn{Root};
    HistoryState History{Root};
    WatchingLatestTurnState WatchingLatestTurn{Root};
    StaticState Static{Root};
    ViewingTeammateOrdersState ViewingTeammateOrders{Root};
};

// Fields are initialised in the order the class declares them, whatever the order here. `_links`
// must stay ahead of `Links`, and `_parts` ahead of `_currentState`, which points into it at the
// loading state.
LiveVM::LiveVM(StackRef stack, std::shared_ptr<GameLinks> links, MapRenderVM& map, const LiveViews& views,
               bool isKelvArena)
    : _links(std::move(links)),
      Stack(stack),
      Links(*_links),
      MapRender(map),
      Views(views),
      IsKelvArena(isKelvArena),
      _parts(new Parts{*this}),
      _currentState(&_parts->Loading) {}

LiveVM::~LiveVM() {
    // What is bound to the game ends before its parts go.
    _lifetime.Reset();
}

// Pending orders are saved first, while the game still counts as open. A second call returns at
// once, so the saves and the teardown run a single time.
void LiveVM::Dispose() {
    if (_isDisposed) {
        return;
    }
    Persister().SaveIfPending();
    InProgressOrders().SaveIfPending();

    // Set before the teardown, so that anything it sets off finds the game closed: refreshes and
    // tutorial triggers do nothing, and no other state can be entered.
    _isDisposed = true;
    _lifetime.Reset();
    // The panels go with the screen, so the replays that stop next tell them nothing.
    BeginFirstTurn().Dispose();
    BuildingTurn().Dispose();
    History().Dispose();
    WatchingLatestTurn().Dispose();
    Static().Dispose();
    ViewingTeammateOrders().Dispose();
    History().Abort();
    WatchingLatestTurn().Abort();
    MapRender.Dispose();
    Companions = {};
    _cardsDialog = nullptr;
}

// Once disposed, the game hands out an empty token instead of asking the lifetime that was reset,
// so `Bind` ties late callbacks to nothing that is still open.
LifetimeToken LiveVM::Token() const {
    return _isDisposed ? LifetimeToken() : _lifetime.Token();
}

// The standing exists from `EnterFirstState` onwards. Code that can run earlier must ask
// `IsLoaded` first, because this stops with a fatal assertion.
StandingManager& LiveVM::Standing() const {
    Assert::Fatal(_standing, "_standing is null");
    return *_standing;
}

// clang-format off
OrdersListVM& LiveVM::OrdersList() const { return _parts->OrdersList; }
HistoryManager& LiveVM::PastTurns() const { return _parts->PastTurns; }
RefreshButtonVM& LiveVM::RefreshButton() const { return _parts->RefreshButton; }
BuildingTurnPersister& LiveVM::Persister() const { return _parts->Persister; }
InProgressOrdersManager& LiveVM::InProgressOrders() const { return _parts->InProgressOrders; }
BeginFirstTurnState& LiveVM::BeginFirstTurn() const { return _parts->BeginFirstTurn; }
BuildingTurnState& LiveVM::BuildingTurn() const { return _parts->BuildingTurn; }
HistoryState& LiveVM::History() const { return _parts->History; }
WatchingLatestTurnState& LiveVM::WatchingLatestTurn() const { return _parts->WatchingLatestTurn; }
StaticState& LiveVM::Static() const { return _parts->Static; }
ViewingTeammateOrdersState& LiveVM::ViewingTeammateOrders() const { return _parts->ViewingTeammateOrders; }
// clang-format on

void LiveVM::MapLoaded(Action contOpt) {
    ListenToMap();
    // `RequestLatest` calls back even after the game is closed, so the reply is bound here to the
    // game's lifetime. `EndInitialLoad` therefore never runs on a disposed game.
    RequestLatest(
        WaitDialogVM::During(Stack, "Loading game...", "EndInitialLoad",
                             Bind([this, contOpt = std::move(contOpt)](Reply<std::optional<LatestGameInfo>> reply) {
                                 EndInitialLoad(std::move(reply), contOpt);
                             })));
}

void LiveVM::EndInitialLoad(Reply<std::optional<LatestGameInfo>> reply, const Action& contOpt) {
    Breadcrumb::Set("EndInitialLoad");
    // Any failure closes the screen. A missing game gets a friendly popup, while other errors are
    // thrown on after the close. Nothing has been created yet, so `IsLoaded` stays false and
    // `contOpt` does not run.
    if (reply.Error) {
        Views.Screen.CloseGame(true);
        if (reply.Error->ErrorType != ErrorTypes::ServerGameKeyNotFound) {
            reply.ThrowIfError();
        }
        AlertVM::DoPopup(Stack, "Sorry, this game has been deleted.");
        return;
    }

    const LatestGameInfo& latest = Links.Latest.emplace(std::move(reply.Require()));
    // Copied, so that the comparison at the end still uses the turn this reply brought, even if
    // `Links.Latest` has been replaced by then.
    const int turnNumber = latest.TurnNumber;
    LoggingVM::Log("LiveVM", "EndInitialLoad ret.TurnNumber={} ret.ActiveOrders={}", turnNumber,
                   latest.ActiveOrders ? std::to_string(latest.ActiveOrders->size()) : "null");
    // The state is still loading here, so these toasts are held back until the first state has
    // been entered.
    ShowToasts(latest.Toasts);
    // The order matters: the standing and the first state must exist before saved orders are
    // loaded into them, and listeners to `InitialLoadEnded` count on both.
    EnterFirstState();
    LoadSavedOrders();
    InitialLoadEnded.Raise();
    LatestInfoChanged.Raise();
    _parts->Refresher.RememberGame();
    Reveal();
    // Listeners and the reveal run code of the screen, which may have closed the game. If it is
    // still open, news that `Refresh` put aside during the load is fetched now.
    if (!_isDisposed) {
        _parts->Refresher.RefreshForNewsWhilePending();
    }

    if (Links.SinglePlayerGameOpt && SPEManager::GameFinishedLoading(Stack, Links.SinglePlayerGameOpt)) {
        Refresh(RefreshSource::SPETick);
    }
    LoggingVM::Log("LiveVM", "EndInitialLoad done");
    if (contOpt) {
        contOpt();
    }
    // The game record was read before the latest turn was asked for, so it can lag behind. If it
    // counts 4 turns and the reply brought turn 5, a refresh brings the record up to date.
    if (Links.GameDetails().NumberOfTurns < turnNumber) {
        LoggingVM::Log("LiveVM",
                       "Game advanced to {} before we finished loading it.  Firing a refresh to sync it back up",
                       turnNumber);
        Refresh();
    }
}

// Creating the standing comes first, as it makes `IsLoaded` true and the states may ask for it.
// The tutorial comes last, so it cannot veto the first change of state. Chat that was already
// there arrives without a sound.
void LiveVM::EnterFirstState() {
    _standing = std::make_unique<StandingManager>(*this);
    GotNewChat(Links.Latest->RecentChat, false);
    PastTurns().Populate(*Links.Latest);
    ChangeToInitialState();

    if (Companions.PlayersSummary) {
        Companions.PlayersSummary->Init();
    }
    Views.Screen.SetCycleIndicator(CycleIndicatorLabel(Links));
    if (Companions.CreateBalloons) {
        _balloons = Companions.CreateBalloons();
    }
}

void LiveVM::LoadSavedOrders() {
    if (Links.Settings->SinglePlayer) {
        Persister().CheckRestoreFromLocalStorage();
    } else {
        LoadOrdersIfPresent(*Links.Latest);
    }
}

// A spectator, or a game without a latest standing, has nothing to load. Orders count while the
// game is being played and picks while territories are being distributed; picks are turned into
// orders so that the building state can take both the same way.
void LiveVM::LoadOrdersIfPresent(const LatestGameInfo& latest) {
    const GamePlayer* us = Links.Us();
    if (!us || !latest.LatestStanding) {
        return;
    }
    if (Links.GameDetails().State == GameState::Playing && latest.ActiveOrders) {
        BuildingTurn().LoadOrders(*latest.ActiveOrders);
    } else if (Links.IsDistributing() && latest.ActivePicks) {
        BuildingTurn().LoadOrders(BuildPicks(us->ID(), *latest.ActivePicks));
    }
}

// Applies to a finished game with at least one logical turn and fewer than 300 turns: 299 still
// opens in the history, 300 does not. A player who has not yet seen the end-of-game window stays
// out of it, unless the configuration asks for the history.
bool LiveVM::OpensInHistory() const {
    constexpr int kTooLongToDownload = 300;
    const GameZk& game = Links.GameDetails();
    const GamePlayer* us = Links.Us();
    const bool askedFor = EqualsIgnoreCase(ConfigurationVM::Settings().ViewOpt.value_or(""), "history");
    return Links.IsFinished() && game.NumberOfLogicalTurns() > 0 && game.NumberOfTurns < kTooLongToDownload &&
           (!us || us->SeenEndGameWindow || askedFor);
}

void LiveVM::Reveal() {
    if (!OpensInHistory()) {
        return MapRender.RevealMap();
    }
    // Nothing shows until the game is back at its start, so as not to give away how it ended.
    LoggingVM::Log("LiveVM", "Defaulting to history");
    Views.Screen.ShowOrHidePlayers(false);
    Views.Screen.OpenHistoryDialog();
    // The callback ignores its argument, so players and map come back whichever result it reports.
    // Without that call the map would stay hidden.
    History().FirstTurnClick([this](bool) {
        Views.Screen.ShowOrHidePlayers(true);
        MapRender.RevealMap();
    });
}

bool LiveVM::IsIn(LiveStateKind state) const {
    return _currentState->Kind == state;
}

bool LiveVM::IsActivelyWatchingLatestTurn() const {
    return WatchingLatestTurn().IsCurrent() && WatchingLatestTurn().IsPlaying();
}

// Asking for the current state counts as success, but raises no event and leaves
// `OnNextStateChange` waiting. Force skips just that shortcut: a disposed game or a tutorial that
// blocks the history still refuses.
bool LiveVM::ChangeState(LiveState& newState, bool force) {
    if (!force && newState.IsCurrent()) {
        return true;
    }
    if (_isDisposed || (newState.Kind == LiveStateKind::History && !CanActivateHistory())) {
        return false;
    }

    LoggingVM::Log("LiveVM", "Changing state from {} to {}", _currentState->ToString(), newState.ToString());
    Views.OrdersList.CloseOrderManipPanelIfOpen();
    // The old state leaves while it is still the current one, and the new state is already current
    // when it enters, so `IsCurrent` is true for each during its own call.
    _currentState->LeaveState();
    _currentState = &newState;
    newState.EnterState();

    if (_cardsDialog) {
        _cardsDialog->LiveStateChanged();
    }
    StateChanged.Raise();
    // The list is emptied before its actions run. An action that adds another one is thus queuing
    // it for the next change, and does not alter the list being walked.
    for (const Action& action : std::exchange(OnNextStateChange, {})) {
        action();
    }
    return true;
}

// Force is withheld from the first-turn state: if the player is already in it, it is not left and
// entered again.
void LiveVM::ChangeToInitialState(bool force) {
    if (!_isDisposed) {
        LiveState& state = InitialState();
        ChangeState(state, force && state.Kind != LiveStateKind::BeginFirstTurn);
    }
}

// The checks run from the most to the least binding. For a player, committed orders win over an
// unwatched turn, and a missing standing leads to the first-turn state if they are still playing.
// With 7 turns and `HighestTurnWatched` at 6 the latest turn is played; at 7 the player goes on to
// building.
LiveState& LiveVM::InitialState() const {
    const int turns = Links.GameDetails().NumberOfTurns;
    const GameTurnPtr& latestTurn = Links.Latest->LatestTurn;
    // While the game record and the latest turn disagree, a refresh is on its way to bring that turn.
    const bool somethingHappened =
        turns > 0 && Links.Latest->TurnNumber == turns && latestTurn && !latestTurn->Orders.empty();

    const GamePlayer* us = Links.Us();
    if (!us) {
        // A spectator has no player record to hold the last turn watched, so `TurnWatchManager` is
        // asked instead. In a finished game a spectator goes straight to the static state.
        if (somethingHappened && !Links.IsFinished() && !TurnWatchManager::HasViewedTurn(Links.GameID, turns)) {
            return WatchingLatestTurn();
        }
        return Static();
    }
    if (us->HasCommittedOrders) {
        return Static();
    }
    if (!Links.LatestStandingOpt() && us->State == GamePlayerState::Playing) {
        return BeginFirstTurn();
    }
    if (somethingHappened && us->HighestTurnWatched < turns) {
        LoggingVM::Log("LiveVM", "Watching latest turn.  us.HighestTurnWatched={} NumTurns={}", us->HighestTurnWatched,
                       turns);
        return WatchingLatestTurn();
    }
    return BuildingTurn();
}

void LiveVM::Refresh(RefreshSource source, bool getChat, bool getNonChat) {
    if (_isDisposed || Links.Settings->IsArchived) {
        return;
    }
    if (!IsLoaded()) {
        // The load under way may have been answered before the change that the server tells of: it is fetched as
        // the load ends.
        _parts->Refresher.RememberNews(source, getChat, getNonChat);
        return;
    }
    _parts->Refresher.Refresh(source, getChat, getNonChat);
}

// Only a higher turn ID counts as news. With 12 as the highest seen, a mention of 12 does nothing
// and 13 refreshes.
void LiveVM::CheckRefresh(int seenTurnID) {
    if (seenTurnID > _parts->Refresher.HighestSeenTurnID()) {
        Refresh();
    }
}

void LiveVM::RequestLatest(MessageReply<std::optional<LatestGameInfo>> callback) const {
    SPEMessage::GetLatestGameInfoAuthenticated(Links.SinglePlayerGameOpt, SignIn::AuthOpt(), Links.GameID,
                                               std::move(callback));
}

void LiveVM::ShowToasts(const std::optional<Toasts>& toasts) const {
    // The check may be made long after this call, so the token is tested before any member is
    // touched. Once the game is disposed it answers false and no longer holds the toasts back.
    ToastVM::NewToasts(toasts, [this, self = Token()] {
        return self.Alive() && (IsIn(LiveStateKind::Loading) || IsActivelyWatchingLatestTurn());
    });
}

// Without a chat companion the messages are passed over here. A missing list reaches the chat as
// an empty one.
void LiveVM::GotNewChat(const std::optional<std::vector<GameMessage>>& messages, bool soundOnNewMessages) {
    if (ILiveChat* chat = Chat()) {
        chat->GotNewMessages(messages.value_or(std::vector<GameMessage>()), true, false, soundOnNewMessages);
    }
}

void LiveVM::FireEndGame() {
    GamePlayer* us = Links.Us();
    if (!us || us->SeenEndGameWindow || ZkUtility::RemovedAtLobby(us->State)) {
        return;
    }
    // Set before the event is raised, so a listener that leads back here does not open the window
    // twice. A single-player game holds its own player records, which must be marked as well.
    us->SeenEndGameWindow = true;
    if (Links.SinglePlayerGameOpt) {
        Links.SinglePlayerGameOpt->Game.Players.at(us->ID()).SeenEndGameWindow = true;
    }
    WatchingLatestTurn().RecordLatestTurnWatched();
    EndGameWindowDue.Raise();
}

// The factory is taken out before it is called, so it runs at most once. The first call returns
// true if a factory was set, and later calls return false unless a new one is put in.
bool LiveVM::CheckInitCardsDialog() {
    const auto create = std::exchange(Companions.CreateCardsDialog, nullptr);
    if (create) {
        _cardsDialog = create();
    }
    return create != nullptr;
}

ILiveChat* LiveVM::Chat() const {
    return Companions.GetChatVM ? Companions.GetChatVM() : nullptr;
}

void LiveVM::RefreshPlayersSummary() {
    if (Companions.PlayersSummary) {
        Companions.PlayersSummary->Refresh();
    }
}

void LiveVM::Trigger(BalloonTrigger trigger) {
    if (_balloons && !_isDisposed) {
        _balloons->Trigger(trigger);
    }
}

bool LiveVM::BalloonsActive() const {
    return _balloons && _balloons->IsActive();
}

bool LiveVM::TutorialIsActive(bool shouldFlash) const {
    return BalloonsActive() && _balloons->TutorialIsActive(shouldFlash);
}

// Here and in the checks below, the tutorial is consulted only while it is active. With no
// tutorial, or one that has ended, the answer is yes.
bool LiveVM::CanSelectTerritory(TerritoryIDType territoryID) const {
    return !BalloonsActive() || _balloons->CanSelectTerritory(territoryID);
}

bool LiveVM::CanSubmitAttack(const Armies& armies) const {
    return !BalloonsActive() || _balloons->CanSubmitAttack(armies);
}

bool LiveVM::CanChangeToPhase(TakingTurnPhase phase) const {
    return !BalloonsActive() || _balloons->CanChangeToPhase(phase);
}

bool LiveVM::CanCommit() const {
    return !BalloonsActive() || _balloons->CanCommit();
}

bool LiveVM::CanSurrender() const {
    return !BalloonsActive() || _balloons->CanSurrender();
}

}  // namespace quorvel
