/*
 * Handles the time in which the viewer has nothing to decide. EnterState works out either a reason
 * why the viewer is out of the game or the committed turn, makes its own copy of the latest
 * standing, fires it and presents the order rows. A re-do runs from RedoClicked, through a prompt
 * if time is short, to RedoInternal and the server, and EndUnCommit then passes the orders to the
 * building state. TakeOverFromAIClicked and EndTakeOver form a second, shorter round trip. The
 * panel may be null throughout, so each use of it is guarded.
 */
#include "shared/viewmodels/live/states/static_state.hpp"

#include <algorithm>

#include "shared/foundation/core/breadcrumb.hpp"
#include "shared/foundation/core/enum_names.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/protocol/requests/game_action_requests.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/live/orders_list/orders_list_vm.hpp"
#include "shared/viewmodels/live/orders_list/planned_orders.hpp"
#include "shared/viewmodels/live/session/clock_vm.hpp"
#include "shared/viewmodels/live/standing_manager.hpp"
#include "shared/viewmodels/live/states/building_turn_state.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {
namespace {

// These two throw the errors that are not to be expected.

std::string ExplainRedo(const ServerException& error) {
    switch (error.ErrorType) {
        case ErrorTypes::InvalidGameState: return "Could not re-do because the game is over.";
        case ErrorTypes::InvalidPlayerState:
        case ErrorTypes::HumanTurnedIntoAICannotDoThat:
            return "Could not re-do because you are no longer active in the game.";
        case ErrorTypes::NotComitted:
            return "We're sorry! Other players submitted their orders already.  The turn will now advance.";
        default: throw error;
    }
}

std::string ExplainTakeOver(const ServerException& error) {
    switch (error.ErrorType) {
        case ErrorTypes::InvalidGameState: return "Sorry, the game has ended";
        case ErrorTypes::InvalidPlayerState:
            return "Sorry, you can't take over from the AI since your AI is no longer in the game.";
        case ErrorTypes::CameBackFromAITooManyTimes:
            return "Sorry, you've reached the limit of the number of times you can come back from being an AI in one "
                   "game.";
        default: throw error;
    }
}

}  // namespace

StaticState::StaticState(LiveVM& root) : LiveState(root, LiveStateKind::Static) {
    // The factory is unset when there is no screen. _currentStatus then stays null for the life of
    // the state.
    if (const auto& create = Root.Views.CreateCurrentStatus.Static) {
        _currentStatus = create(*this);
    }
}

void StaticState::Dispose() {
    if (_currentStatus) {
        _currentStatus->Dispose();
    }
}

void StaticState::EnterState() {
    Breadcrumb::Set("StaticState.EnterState.start 0.1");
    Assert::Fatal(Root.IsLoaded(), "Root.Standing is null");
    const GameLinks& links = Root.Links;
    const GamePlayer* us = links.Us();
    // An engaged optional means out of the game, even if its text is empty; nullopt means the
    // viewer is waiting with a committed turn. The test further down relies on that difference.
    const std::optional<std::string> outOfTheGame = us ? OutOfTheGameLabel(*us) : "Spectating";

    Breadcrumb::Set("StaticState.EnterState.0.4");
    // The old rows were made with a plain pointer into the old DisplayingStanding, so they go
    // before that standing is replaced.
    DropRows(_orders);
    const GameStanding* latest = links.LatestStandingOpt();
    // A copy is needed because the committed placements are added to it, and the latest standing
    // must not change. Before there is any standing, a fully fogged one is made from the map.
    DisplayingStanding =
        std::make_shared<GameStanding>(latest ? *latest : GameStanding::CreateFoggedStanding(*links.Map));
    Breadcrumb::Set("StaticState.EnterState.1");
    if (_currentStatus) {
        _currentStatus->SetRedoButtonVisible(false);
        // Offered only while the viewer is still playing through an AI and has returns left. With
        // a limit of 2, a player who came back once sees the button, and one who came back twice
        // does not.
        _currentStatus->SetTakeoverButtonVisible(us && us->State == GamePlayerState::Playing && us->HumanTurnedIntoAI &&
                                                 us->TimesComeBackFromAI < links.Settings->TimesCanComeBackFromAI);
    }
    // Listeners run when DisplayingStanding is new but Orders() is still empty, since the
    // committed orders are listed further down.
    EnteredWith.Raise(us);
    Breadcrumb::Set("StaticState.EnterState.2");
    if (outOfTheGame) {
        if (_currentStatus) {
            _currentStatus->SetLabel(*outOfTheGame);
        }
    } else {
        ShowCommittedTurn(*us);
    }
    // The committed deployments and cities are in the standing by now.
    Root.Standing().FireNewStanding(DisplayingStanding);
    Breadcrumb::Set("StaticState.EnterState.0.5");
    // A spectator never gets the end of the game from here; a player gets it when the game is
    // finished or they have lost, and again on each later entry.
    if (us && (links.IsFinished() || ZkUtility::Lost(us->State))) {
        Root.FireEndGame();
    }
    OrdersListVM& list = Root.OrdersList();
    list.PresentList(_orders, [&list](bool) { list.FollowSelectionOnMap(); });
    list.FollowSelectionOnMap();
    ShowStatusPanel(_currentStatus.get());
    Breadcrumb::Set("StaticState.EnterState.end");
}

void StaticState::ShowCommittedTurn(const GamePlayer&) {
    Breadcrumb::Set("ShowCommittedTurn 1");
    if (_currentStatus) {
        _currentStatus->SetLabel(WaitingLabel());
        // Re-do makes sense only while somebody else is still to commit; after that the turn is
        // about to advance.
        _currentStatus->SetRedoButtonVisible(!AllPlayersCommitted());
    }
    Breadcrumb::Set("ShowCommittedTurn 2");
    ListCommittedOrders();
    Breadcrumb::Set("ShowCommittedTurn done");
}

void StaticState::LeaveState() {
    DropRows(_orders);
}

std::optional<std::string> StaticState::OutOfTheGameLabel(const GamePlayer& us) const {
    // The order of the checks decides the text. Final results come first, so they also show in
    // single player, where anything else gives an empty label. The AI text comes before the second
    // switch, so a player who was booted and replaced by an AI reads about the AI, not the boot.
    const GameSettings& settings = *Root.Links.Settings;
    switch (us.State) {
        case GamePlayerState::Eliminated: return "You have been eliminated.";
        case GamePlayerState::SurrenderAccepted:
            return settings.InstantSurrender ? "You surrendered." : "Your surrender has been accepted.";
        case GamePlayerState::Won: return "You won!";
        default: break;
    }
    if (settings.SinglePlayer) {
        return "";
    }
    if (us.HumanTurnedIntoAI) {
        return "You have been replaced with an AI due to surrendering or being booted.  You may still chat, but your "
               "orders will be determined automatically by the AI.  If your AI wins, you will get credit for a win "
               "just as if you had won.";
    }
    switch (us.State) {
        case GamePlayerState::Declined: return "You declined this game.";
        case GamePlayerState::RemovedByHost: return "You were removed from the game by the host before it started.";
        case GamePlayerState::Booted: return "You have been booted from this game.";
        case GamePlayerState::EndedByVote: return "The game has ended by vote.";
        case GamePlayerState::Playing:
            // A playing viewer may be here only after committing. EnterState takes the nullopt as
            // the sign to show the committed turn.
            Assert::Fatal(us.HasCommittedOrders, "Invalid static state");
            return std::nullopt;
        default: Assert::Fail("Unexpected state: {}", EnumName(us.State));
    }
}

std::string StaticState::WaitingLabel() const {
    if (AllPlayersCommitted()) {
        return std::string(GameAdvancingLabel);
    }
    std::string label = Root.Links.IsDistributing() ? "Your territory picks have been sent.  Waiting on other players."
                                                    : "Your orders have been sent.  Waiting on other players.";
    if (!Root.Links.Settings->RealTimeGame) {
        label += "  You will be sent a notification when it is time for you to play again.";
    }
    return label;
}

bool StaticState::AllPlayersCommitted() const {
    // Only players still playing count, and an empty list gives true, which leads to the label
    // that the game is advancing.
    return std::ranges::all_of(Root.Links.GameDetails().PlayingPlayers(), &GamePlayer::HasCommittedOrders);
}

std::optional<OrderList> StaticState::CommittedOrders() const {
    const LatestGameInfo& latest = *Root.Links.Latest;
    // During distribution the committed turn consists of picks, which are turned into orders here
    // so that listing and re-do can treat both alike. Nullopt means that nothing committed is at
    // hand.
    if (!Root.Links.IsDistributing()) {
        return latest.ActiveOrders;
    }
    if (!latest.ActivePicks) {
        return std::nullopt;
    }
    return BuildPicks(Root.Links.RequireUs().ID(), *latest.ActivePicks);
}

void StaticState::ListCommittedOrders() {
    for (const OrderPtr& order : CommittedOrders().value_or(OrderList())) {
        // The row is made before its own order is placed, so it starts from the standing as the
        // orders above it left it. Missing orders simply give no rows.
        _orders.push_back(std::make_shared<OrdersListItemVM>(order, Root, DisplayingStanding.get()));
        AddPlacement(*DisplayingStanding, *order);
    }
}

void StaticState::RedoClicked() {
    // With 20 seconds or more the re-do starts at once. With 12 left the viewer is warned that the
    // boot timer is close, and with 0 or less that it has passed.
    const double secondsLeft = ClockVM(Root.Links).GetClockData(Root.Links.RequireUs()).TotalSeconds;
    if (secondsLeft >= 20) {
        return RedoInternal();
    }
    AlertVM::DoPrompt(Root.Stack,
                      secondsLeft > 0 ? "This game is close to the boot timer!  If you're not quick in modifying your "
                                        "orders, you may be booted.  Are you sure you want to do this?"
                                      : "This game is past the boot timer!  You'll likely be booted if you modify "
                                        "orders now.  Are you sure you want to do this?",
                      {"Yes", "Cancel"}, Root.Bind([this](int button) {
                          // Button 0 is "Yes". The state is checked again because the game may
                          // have moved on while the prompt was open.
                          if (button == 0 && IsCurrent()) {
                              RedoInternal();
                          }
                      }));
}

void StaticState::RedoInternal() {
    // The orders are fetched before the request and copied into the callback, so the re-do still
    // has them if the latest game data is replaced while the server is answering.
    const std::optional<OrderList> orders = CommittedOrders();
    if (Root.Links.IsDistributing()) {
        Assert::Fatal(orders.has_value(), "Redo distribution orders are null");
    }
    Assert::Fatal(orders, "Redo orders is null, turnNumber={}", Root.Links.GameDetails().NumberOfTurns);
    Message::UnCommitAsync(
        SignIn::AuthOpt(), Root.Links.GameID,
        WaitDialogVM::During(Root.Stack, "Un-commiting your orders...", "EndUnCommit",
                             Root.Bind([this, orders](const Reply<>& reply) { EndUnCommit(*orders, reply); })));
}

void StaticState::EndUnCommit(const OrderList& orders, const Reply<>& reply) {
    if (reply.Error) {
        AlertVM::DoPopup(Root.Stack, ExplainRedo(*reply.Error));
    } else {
        // The flag is cleared locally first, so that the players' summary refreshed next already
        // shows the viewer as not committed.
        Root.Links.RequireUs().HasCommittedOrders = false;
        Root.RefreshPlayersSummary();
        // The building state must receive the orders before it is entered, so BeginRedo comes
        // ahead of ChangeState.
        Root.BuildingTurn().BeginRedo(orders);
        Root.ChangeState(Root.BuildingTurn());
    }
    Root.Refresh();
}

void StaticState::TakeOverFromAIClicked() {
    Message::TakeOverForAIAsync(SignIn::AuthOpt(), Root.Links.GameID,
                                WaitDialogVM::During(Root.Stack, "Taking over from AI...", "EndTakeOver",
                                                     Root.Bind([this](const Reply<>& reply) { EndTakeOver(reply); })));
}

void StaticState::EndTakeOver(const Reply<>& reply) {
    // NotAI means the viewer already plays for themselves, which is what they asked for, so there
    // is no popup and the refresh does the rest.
    if (reply.Error && reply.Error->ErrorType != ErrorTypes::NotAI) {
        AlertVM::DoPopup(Root.Stack, ExplainTakeOver(*reply.Error));
    }
    Root.Refresh();
}

}  // namespace quorvel
