/*
 * Lets the viewer move through a game's positions by turn, by order or by playing, and see them as
 * a given player saw them. A click passes through Navigate, which stops playback, makes this state
 * current and loads the turns before running the move. Jumps then meet in JumpToSpot, which shows
 * the position and selects rows; within a turn, the base class derives the standing from that
 * selection. Playback bypasses Navigate once started and crosses turns through
 * AdvancePastEndOfTurn. Rows and standings come from Source(), so changing the perspective changes
 * both.
 */
#include "shared/viewmodels/live/states/history_state.hpp"

#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/collections/joins.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/breadcrumb.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/live/orders_list/orders_list_vm.hpp"
#include "shared/viewmodels/live/orders_list/planned_orders.hpp"
#include "shared/viewmodels/live/standing_manager.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "shared/viewmodels/singleplayer/spe_message.hpp"

namespace quorvel {

int HistoryState::LowestTurnNumber() const {
    return Root.Links.Settings->AutomaticTerritoryDistribution ? 0 : -1;
}

TurnCounter HistoryState::LatestTurn() const {
    return TurnCounter(NumberOfTurns() < 0 ? -1 : NumberOfTurns() + 1);
}

int HistoryState::NumVisibleTurns() const {
    // Counts the positions from the lowest to N + 1, both included: 5 turns give 8 with picks (-1
    // to 6) and 7 without (0 to 6).
    return NumberOfTurns() + 2 - LowestTurnNumber();
}

bool HistoryState::HighlightOrders() const {
    // True for an empty list as well, so a position without rows counts as wholly selected.
    // SwitchPerspective relies on this to tell a whole turn from a single order.
    return std::ranges::all_of(DisplayingOrders(), &OrdersListItemVM::Selected);
}

bool HistoryState::HasPast() const {
    // With picks the lowest position is -1, so a game with 0 turns already has a past; with
    // automatic distribution it takes at least 1.
    return NumberOfTurns() > LowestTurnNumber();
}

void HistoryState::Dispose() {
    if (_currentStatus) {
        _currentStatus->Dispose();
    }
}

void HistoryState::EnterState() {
    Breadcrumb::Set("History.EnterState.start");
    // The panel is made once and reused on later entries. It stays null when the screen offers no
    // factory, which is why its users test for it.
    if (!_currentStatus && Root.Views.CreateCurrentStatus.History) {
        _currentStatus = Root.Views.CreateCurrentStatus.History(*this);
    }
    Breadcrumb::Set("History.EnterState.1");
    Assert::Fatal(!Root.Links.IsDisposed(), "Root.Links is disposed");
    Assert::Fatal(Root.Links.Latest.has_value(), "Root.Links.Latest is null");
    Assert::Fatal(Root.Links.LatestStandingOpt() != nullptr, "Root.Links.Latest.LatestStanding is null");
    Breadcrumb::Set("History.EnterState.2");
    if (_currentStatus) {
        _currentStatus->ClearState();
    }
    ShowStatusPanel(_currentStatus.get());
    Breadcrumb::Set("History.EnterState.3");
    // Starts without rows, on the latest standing. Relative moves that caused the entry count from
    // this position.
    ResetTo(ZkUtility::ToTurnCounter(NumberOfTurns()), Root.Links.LatestStanding());
}

void HistoryState::LeaveState() {
    // Goes first because it may still set the play button's label on the panel, which is cleared
    // afterwards.
    HistoryOrWatchingLatestTurnState::LeaveState();
    if (_currentStatus) {
        _currentStatus->ClearState();
        _currentStatus->LeaveState();
    }
}

ITurnSource& HistoryState::Source() {
    // The chosen perspective is kept when the state is left, and applies again on the next entry.
    if (_currentPerspective) {
        return *_currentPerspective;
    }
    return Root.PastTurns();
}

void HistoryState::SetPlayingButton() {
    if (_currentStatus) {
        _currentStatus->SetPlayButtonLabel(IsPlaying() ? "Stop" : "Play");
    }
}

bool HistoryState::HideOrders() const {
    return _currentStatus && _currentStatus->AreOrdersHidden();
}

bool HistoryState::AdvancePastEndOfTurn() {
    if (Turn() >= LatestTurn()) {
        return false;
    }
    ShowPosition(TurnCounter(Turn().GetValue() + 1), false);
    // DisplayNewTurn does not redraw the map, so the new position's standing is sent here.
    Root.Standing().FireNewStanding(DisplayingStanding());
    // A single step ends with false after crossing into the next position, so it pauses there with
    // no order applied. During play the caller carries on, and at N + 1 AdvanceToATurn stops the
    // replay.
    return IsPlaying();
}

void HistoryState::ShowPosition(TurnCounter position, bool forceRefreshOrdersList) {
    DisplayNewTurn(position, forceRefreshOrdersList);
    if (const HistoryCurrentStatusVM* view = _currentStatus.get()) {
        if (IsDisplayingPicks()) {
            view->UpdateDistributionState();
        } else if (IsDisplayingInitialEmptyTurn()) {
            view->UpdateGameStartState();
        } else if (IsDisplayingFinalState()) {
            view->UpdateFinalState();
        } else {
            view->UpdateTurn(*Root.PastTurns().GetTurn(TurnNumber()));
        }
    }
    if (IsPlaying()) {
        // Rows may have just been rebuilt for the new turn, so they are concealed again until
        // Apply reaches them.
        ConcealFrom(0);
    }
}

void HistoryState::Navigate(Action move, Action failedOpt) {
    StopPlaying();
    // EnterState asserts that a latest standing exists, so that is tested before the state is
    // changed.
    if (NumberOfTurns() < 0 || !Root.Links.LatestStandingOpt() || !Root.ChangeState(*this)) {
        if (failedOpt) {
            failedOpt();
        }
        return;
    }
    Root.PastTurns().LoadAllTurns(true, failedOpt, [this, move = std::move(move), failedOpt] {
        // A new turn may have taken the player elsewhere during the download.
        if (IsCurrent()) {
            move();
        } else if (failedOpt) {
            failedOpt();
        }
    });
}

void HistoryState::FirstTurnClick(std::function<void(bool)> contOpt) {
    const auto cont = contOpt ? std::move(contOpt) : [](bool) {};
    if (!HasPast()) {
        return cont(false);
    }
    Navigate(
        [this, cont] {
            JumpToTurn(LowestTurnNumber());
            cont(true);
        },
        [cont] { cont(false); });
}

void HistoryState::PrevTurnClick() {
    if (HasPast()) {
        // Turn() is read when the move runs, not at the click, because entering the state resets
        // the position.
        Navigate([this] { JumpToTurn(Turn().GetValue() - 1); });
    }
}

void HistoryState::PrevOrderClick() {
    if (HasPast()) {
        Navigate([this] { StepBack(); });
    }
}

void HistoryState::StepBack() {
    if (OrdersApplied() > 0) {
        // With 3 orders applied this goes to 2. At the start of turn 3, when turn 2 has 7 orders,
        // it goes to turn 2 with all 7 applied, which selects its last row. Positions below 1 have
        // no orders, so they get 0.
        JumpToSpot(Turn(), OrdersApplied() - 1, false, false);
    } else if (TurnNumber() != LowestTurnNumber()) {
        const TurnCounter previous(Turn().GetValue() - 1);
        const int orders = previous.GetValue() < 1
                               ? 0
                               : SharedUtility::Count(Source().GetTurn(ZkUtility::ToTurnNumber(previous))->Orders);
        JumpToSpot(previous, orders, false, false);
    }
}

void HistoryState::NextOrderClick() {
    if (IsCurrent()) {
        Navigate([this] { AdvanceOneOrder(); });
    }
}

void HistoryState::NextTurnClick() {
    if (IsCurrent() && Turn() < LatestTurn()) {
        Navigate([this] { JumpToTurn(Turn().GetValue() + 1); });
    }
}

void HistoryState::LastTurnClick() {
    if (IsCurrent()) {
        Navigate([this] { JumpToTurn(LatestTurn().GetValue(), true); });
    }
}

void HistoryState::PlayPauseClick() {
    if (IsPlaying()) {
        StopPlaying();
    } else if (IsCurrent() && !IsDisplayingFinalState()) {
        Navigate([this] { StartPlaying(); });
    }
}

void HistoryState::SetByTurnCounter(int position) {
    Navigate([this, position] { JumpToTurn(position); });
}

void HistoryState::LaunchHistory(int turnNumber) {
    // Numbers beyond the last turn are ignored here, whereas JumpToTurn would pull them back into
    // range.
    if (turnNumber <= NumberOfTurns()) {
        SetByTurnCounter(ZkUtility::ToTurnCounter(turnNumber).GetValue());
    }
}

void HistoryState::TurnOffHistory() {
    if (IsCurrent()) {
        Root.ChangeToInitialState();
    }
}

void HistoryState::JumpToTurn(int position, bool forceRefreshOrdersList) {
    // With 5 turns and no picks, 9 becomes 6 and -4 becomes 0. std::clamp needs its lower bound
    // not to exceed the upper one; a negative number of turns could give 0 and -1, but Navigate
    // refuses the move in that case.
    const TurnCounter spot(std::clamp(position, LowestTurnNumber(), LatestTurn().GetValue()));
    JumpToSpot(spot, 0, forceRefreshOrdersList, true);
}

void HistoryState::JumpToSpot(TurnCounter position, int ordersApplied, bool forceRefreshOrdersList,
                              bool selectAllIfStartOfTurn) {
    LoggingVM::Log("HistoryState", "JumpToSpot turnNumber={} ordersApplied={}", position, ordersApplied);
    // Playback must be off before the rows change, or ShowPosition would conceal them all.
    StopPlaying();
    Root.Views.Screen.OpenHistoryDialog();
    ShowPosition(position, forceRefreshOrdersList);

    // Within a turn, the standing follows the selection.
    OrdersListVM& list = Root.OrdersList();
    if (!IsDisplayingATurn()) {
        Root.Standing().FireNewStanding(DisplayingStanding());
        list.DeselectAll(false);
    } else if (ordersApplied > 0) {
        // The selection handler turns the row back into the count: 4 applied orders select row 3,
        // and its index plus one gives 4 again. A count beyond the list makes `at` throw.
        list.SelectItems({DisplayingOrders().at(ordersApplied - 1)}, true);
    } else if (selectAllIfStartOfTurn) {
        list.SelectAll();
    } else {
        list.DeselectAll(false);
    }
}

std::vector<const GamePlayer*> HistoryState::PlayersWhosePicksWeCanAccess() const {
    const GameLinks& links = Root.Links;
    const GamePlayer* us = links.Us();
    const bool areSecret =
        ZkUtility::ContainsFoggedTerritories(links.Settings->FogLevel) && !links.IsFinished() && !SignIn::IsAdmin();

    std::vector<const GamePlayer*> players;
    for (const GamePlayer& player : Values(links.GameDetails().Players)) {
        // While picks are secret, a viewer who is not a player has no team, so nobody is listed.
        if (!ZkUtility::RemovedAtLobby(player.State) &&
            (!areSecret || (us && links.GameDetails().AreTeammates(us->ID(), player.ID())))) {
            players.push_back(&player);
        }
    }
    return players;
}

void HistoryState::ShowPlayersPicks(PlayerIDType playerID, Action shown) {
    if (const auto cached = _cachedPicks.find(playerID); cached != _cachedPicks.end()) {
        if (DisplayPicks(cached->second, playerID) && shown) {
            shown();
        }
        return;
    }
    auto arrived = [this, playerID, shown](Reply<std::optional<std::vector<TerritoryIDType>>> reply) {
        // Nothing is cached for such a player, so asking again sends a new request.
        if (reply.Error && reply.Error->ErrorType == ErrorTypes::PlayerDoesNotHavePicks) {
            AlertVM::DoPopup(Root.Stack, "This player did not pick territories.");
            return;
        }
        const std::vector<TerritoryIDType>& picks = reply.Require();
        // Stored before the display is attempted, so a reply that comes after the viewer has moved
        // on still saves a later fetch.
        _cachedPicks[playerID] = picks;
        if (DisplayPicks(picks, playerID) && shown) {
            shown();
        }
    };
    SPEMessage::GetTerritoryPicks(
        Root.Links.SinglePlayerGameOpt, SignIn::AuthOpt(), Root.Links.GameID, playerID,
        WaitDialogVM::During(Root.Stack, "Getting territory picks...", "EndGetPicks", Root.Bind(arrived)));
}

bool HistoryState::DisplayPicks(const std::vector<TerritoryIDType>& picks, PlayerIDType playerID) {
    if (!IsCurrent() || !IsDisplayingPicks()) {
        return false;
    }
    const auto makeRow = [this](const OrderPtr& pick) {
        return std::make_shared<OrdersListItemVM>(pick, Root, nullptr);
    };
    // _displayingTurn is null at this position, so selecting a pick never changes the standing.
    // RefreshVisuals draws the picks even while they are unselected.
    DisplayRows(SharedUtility::Select(BuildPicks(playerID, picks), makeRow), true);
    RefreshVisuals();
    return true;
}

std::optional<PlayerIDType> HistoryState::CurrentPerspective() const {
    return _currentPerspective ? std::optional(_currentPerspective->Perspective) : std::nullopt;
}

PerspectiveCache& HistoryState::GetPerspective(PlayerIDType playerID) {
    Assert::Fatal(Root.PastTurns().AllTurnsLoaded(), "Turns not loaded before creating PerspectiveCache");
    // Builds a perspective only when the player has none yet. _currentPerspective points into this
    // map, which works because std::map keeps its elements in place when others are added.
    return _perspectives.try_emplace(playerID, playerID, Root.PastTurns(), Root.Links).first->second;
}

void HistoryState::SwitchPerspective(std::optional<PlayerIDType> playerID) {
    Assert::Fatal(Root.Links.IsFinished(), "Not finished");
    LoggingVM::Log("HistoryState", "SwitchPerspective {}", SharedUtility::TextOf(playerID));
    // Returns before Navigate, so choosing the perspective already in use does not interrupt
    // playback.
    if (playerID == CurrentPerspective()) {
        return;
    }

    Navigate([this, playerID] {
        // The same moment can have a different count in each perspective, so the count is
        // converted from the old perspective to the full list and from there to the new one. If 8
        // in the full list becomes 5, row 4 of the new list is selected. Zero needs no second
        // conversion.
        int applied = OrdersApplied();
        if (_currentPerspective) {
            applied = _currentPerspective->OrdersAppliedInAdminPerspective(TurnNumber(), applied);
        }
        _currentPerspective = playerID ? &GetPerspective(*playerID) : nullptr;
        if (_currentPerspective && applied > 0) {
            applied = _currentPerspective->OrdersAppliedInThisPerspective(TurnNumber(), applied);
        }
        // Has to be read before the jump, while the old rows and their selection are still there.
        // A whole turn is passed on as 0 with select-all, which then covers the new list whatever
        // its length.
        const bool showingWholeTurn = HighlightOrders();
        JumpToSpot(Turn(), showingWholeTurn ? 0 : applied, true, showingWholeTurn);
    });
}

}  // namespace quorvel
