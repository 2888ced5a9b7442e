/*
 * Replays the latest turn order by order and then moves on to building the next one. EnterState
 * chooses the source of the turn, displays it with its orders concealed and fires the standing.
 * The panel's clicks go through an IsCurrent check before they steer the replay. Running past the
 * last order and skipping both finish in EndWatching, which announces cards, records the turn as
 * watched and changes the state.
 */
#include "shared/viewmodels/live/states/watching_latest_turn_state.hpp"

#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/breadcrumb.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/model/orders/hand_orders.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/live/orders_list/orders_list_vm.hpp"
#include "shared/viewmodels/live/standing_manager.hpp"
#include "shared/viewmodels/live/states/building_turn_state.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "shared/viewmodels/singleplayer/spe_message.hpp"
#include "shared/viewmodels/storage/turn_watch_manager.hpp"

namespace quorvel {

void WatchingLatestTurnState::Dispose() {
    if (_currentStatus) {
        _currentStatus->Dispose();
    }
}

void WatchingLatestTurnState::EnterState() {
    if (!_currentStatus && Root.Views.CreateCurrentStatus.WatchingLatestTurn) {
        _currentStatus = Root.Views.CreateCurrentStatus.WatchingLatestTurn(*this);
    }
    Assert::Fatal(!Root.IsDisposed(), "Root is disposed");
    Assert::Fatal(Root.IsLoaded(), "Root.Standing is null");
    ShowStatusPanel(_currentStatus.get());
    const GameLinks& links = Root.Links;
    const GamePlayer* us = links.Us();
    const int turnsPlayed = NumberOfTurns();

    // Source() prefers this cache whenever it is set, so one left from an earlier entry has to go
    // before the turn is displayed.
    _simulatedFog.reset();
    if (us && links.IsFinished() && links.Latest->PreviousTurnStanding) {
        // PastTurns receives the latest turn before the cache is built on top of it.
        Root.PastTurns().Populate(*links.Latest);
        _simulatedFog.emplace(us->ID(), Root.PastTurns(), links, turnsPlayed - 1);
    }
    DisplayNewTurn(TurnCounter(turnsPlayed), true);
    ConcealFrom(0);
    Root.Standing().FireNewStanding(DisplayingStanding());
    SetPlayingButton();
    // Single player starts by itself; in other games the viewer has to press play.
    if (us && links.Settings->SinglePlayer) {
        StartPlaying();
    }
}

void WatchingLatestTurnState::TurnAdvanced() {
    if (IsCurrent()) {
        // Leaving and entering again restarts the replay with the new turn without a change of
        // state. If another state is current, nothing is needed, as the next entry reads the
        // latest turn anyway.
        LeaveState();
        EnterState();
    }
}

ITurnSource& WatchingLatestTurnState::Source() {
    if (_simulatedFog) {
        return *_simulatedFog;
    }
    return Root.PastTurns();
}

void WatchingLatestTurnState::SetPlayingButton() {
    if (_currentStatus) {
        _currentStatus->SetPlayButtonText(IsPlaying(), OrdersApplied() == 0);
    }
}

void WatchingLatestTurnState::ShownOrderChanged() {
    if (_currentStatus) {
        _currentStatus->EnablePreviousOrderButton(OrdersApplied() > 0);
    }
}

bool WatchingLatestTurnState::AdvancePastEndOfTurn() {
    EndWatching();
    return false;
}

void WatchingLatestTurnState::EndWatching() {
    // The cards are gathered from the rows this state displays, so this has to happen before the
    // state is left.
    AnnounceReceivedCards();
    Breadcrumb::Set("EndWatching calling RecordTurnViewed");
    RecordLatestTurnWatched();
    Root.ChangeState(Root.BuildingTurn());
}

void WatchingLatestTurnState::AnnounceReceivedCards() {
    const GamePlayer* us = Root.Links.Us();
    if (!us || !ConfigurationVM::ReceiveCardDialogEnabled()) {
        return;
    }
    std::vector<std::shared_ptr<const GameOrderReceiveCard>> received;
    for (const OrderRow& row : DisplayingOrders()) {
        // Only cards that went to someone AreTeammates accepts for the viewer are announced. The
        // orders are passed as shared pointers, so listeners can keep them after the rows are
        // gone.
        if (row->Order->Is<GameOrderReceiveCard>() &&
            Root.Links.GameDetails().AreTeammates(us->ID(), row->Order->PlayerID)) {
            received.push_back(row->Order->ShareAs<GameOrderReceiveCard>());
        }
    }
    if (!received.empty()) {
        Breadcrumb::Set("EndWatching launching receive card dialog");
        Root.CardsReceived.Raise(received);
    }
}

void WatchingLatestTurnState::RecordLatestTurnWatched() {
    const GameLinks& links = Root.Links;
    GamePlayer* us = links.Us();
    if (!us) {
        // A spectator has no player record to mark, so the turn is recorded under the game's ID
        // instead.
        return TurnWatchManager::RecordTurnViewed(links.GameID, NumberOfTurns());
    }
    LoggingVM::Log("WatchingLatestTurnState", "Setting HighestTurnWatched locally from {} to {} and notifying server",
                   us->HighestTurnWatched, NumberOfTurns());
    // Set at once, without waiting for the server, so local checks already see the turn as
    // watched. The log line above comes first to show the old value.
    us->HighestTurnWatched = NumberOfTurns();
    SPEMessage::RegisterTurnWatched(links.SinglePlayerGameOpt, SignIn::AuthOpt(), links.GameID, NumberOfTurns());
}

void WatchingLatestTurnState::WatchTurnClick() {
    Control([this] { TogglePlaying(); });
}

void WatchingLatestTurnState::NextOrderClick() {
    Control([this] {
        StopPlaying();
        AdvanceOneOrder();
    });
}

void WatchingLatestTurnState::PrevOrderClick() {
    StopPlaying();
    // With 3 orders applied, index 1 is selected, which is the second order. With 1 applied there
    // is no earlier row to select, so the selection is cleared, and with 0 the click only stops
    // the playing.
    if (OrdersApplied() == 1) {
        Control([this] { Root.OrdersList().DeselectAll(true); });
    } else if (OrdersApplied() > 1) {
        Control([this] { Root.OrdersList().SelectItems({DisplayingOrders()[OrdersApplied() - 2]}, true); });
    }
}

void WatchingLatestTurnState::SelectAllClick() {
    Control([this] {
        StopPlaying();
        for (const OrderRow& row : DisplayingOrders()) {
            // EnterState concealed the rows, so they are revealed before all of them are selected.
            row->SetConcealed(false);
        }
        Root.OrdersList().SelectAll();
    });
}

void WatchingLatestTurnState::SkipToEndClick() {
    Breadcrumb::Set("SkipToEndClick start");
    if (!IsCurrent()) {
        return;
    }
    StopPlaying();
    Breadcrumb::Set("SkipToEndClick calling EndWatching");
    EndWatching();
    Breadcrumb::Set("SkipToEndClick calling Balloon");
    Root.Trigger(BalloonTrigger::WatchTurnClicked);
    Breadcrumb::Set("SkipToEndClick done");
}

void WatchingLatestTurnState::Control(const Action& action) {
    // The state is checked only before the action, so the trigger is still raised if the action
    // itself ends the replay.
    if (IsCurrent()) {
        action();
        Root.Trigger(BalloonTrigger::WatchTurnClicked);
    }
}

}  // namespace quorvel
