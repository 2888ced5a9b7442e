// The part of `BuildingTurnState` that sends the picks or the orders.

#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/core/breadcrumb.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/messages/message_type.hpp"
#include "shared/foundation/messages/turn_message_types.hpp"
#include "shared/model/orders/attack_transfer.hpp"
#include "shared/model/orders/card_plays.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/facades/feedback.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/live/orders_list/planned_orders.hpp"
#include "shared/viewmodels/live/states/building_turn_state.hpp"
#include "shared/viewmodels/live/states/commit_errors.hpp"
#include "shared/viewmodels/live/states/static_state.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "shared/viewmodels/singleplayer/spe_manager.hpp"
#include "shared/viewmodels/singleplayer/spe_message.hpp"

namespace quorvel {
namespace {

bool TeammateHasYetToCommit(const GameLinks& links) {
    const GamePlayer& us = links.RequireUs();
    return std::ranges::any_of(Values(links.GameDetails().Players), [&](const GamePlayer& player) {
        return &player != &us && us.IsTeammate(player.Team) && !player.HasCommittedOrders;
    });
}

}  // namespace

bool BuildingTurnState::CanCommit() const {
    if (!_myInitialized) {
        return true;
    }
    if (Root.Links.IsDistributing()) {
        return SharedUtility::Count(_orders) >= MinimumPicks().value_or(0);
    }
    const int cardsUsed = SharedUtility::CountWhere(
        _orders, [](const OrderRow& row) { return GetCardInstanceID(*row->Order).has_value(); });
    return Deploying.IncomeTracker.FullyDeployed() &&
           (cardsUsed >= Root.Links.MustUseCard() || TeammateHasYetToCommit(Root.Links));
}

std::optional<int> BuildingTurnState::MinimumPicks() const {
    const GameLinks& links = Root.Links;
    const DistributionIDType mode = links.Settings->DistributionModeID;
    if (mode == DistributionMode::CustomScenario || links.Map->IsScenarioDistribution(mode)) {
        return std::nullopt;
    }
    return links.Settings->MinimumNumberOfPicks(links.GameDetails(), *links.Map, links.LatestStanding());
}

void BuildingTurnState::Commit(bool skipNoAttacksWarning) {
    if (Distributing.IsCurrent()) {
        CommitPicks();
    } else if (Confirmation.IsCurrent()) {
        CommitOrders(skipNoAttacksWarning);
    }
}

void BuildingTurnState::CommitPicks() {
    const GameLinks& links = Root.Links;
    if (!links.IsDistributing()) {
        return LoggingVM::Log("BuildingTurnState", "Ignoring CommitPicks since state is not Distributing");
    }
    if (const int minimum = MinimumPicks().value_or(0); SharedUtility::Count(_orders) < minimum) {
        AlertVM::DoPopup(
            Root.Stack,
            fmt::format("You must pick at least {} {}, but it is recommended you pick at least double that amount.",
                        minimum, minimum == 1 ? "territory" : "territories"));
        return;
    }

    const std::vector<TerritoryIDType> picks = PickedTerritories(OrdersOf(_orders));
    SPEMessage::SendTerritoryPicks(
        links.SinglePlayerGameOpt, SignIn::AuthOpt(), links.GameID, picks, AutopilotUsed,
        links.UsesMods(MessageTypes::SendTerritoryPicks),
        WaitDialogVM::During(Root.Stack, "Sending territory picks...", "EndCommitPicks",
                             Root.Bind([this, picks](const Reply<bool>& reply) { EndCommitPicks(picks, reply); })));
}

void BuildingTurnState::EndCommitPicks(const std::vector<TerritoryIDType>& picks, const Reply<bool>& reply) {
    if (reply.Error) {
        AlertVM::DoPopup(Root.Stack, ExplainRefusedPicks(*reply.Error));
        return;
    }
    Root.Links.Latest->ActivePicks = picks;
    Committed(-1, reply.Value);
}

bool BuildingTurnState::OrderDelayCardIsLastOrder() const {
    for (const OrderRow& row : std::views::reverse(_orders)) {
        if (row->Order->Is<GameOrderAttackTransfer>() || row->Order->Is<GameOrderPlayCardOrderDelay>()) {
            return row->Order->Is<GameOrderPlayCardOrderDelay>();
        }
    }
    return false;
}

void BuildingTurnState::CommitOrders(bool skipNoAttackWarning) {
    if (WaitDialogVM::IsActive(Root.Stack) || !Root.CanCommit()) {
        return;
    }

    if (!Deploying.IncomeTracker.FullyDeployed() && !Root.Links.Settings->CommerceGame()) {
        SetPhase(Deploying, /*userInitiated=*/true);
        Root.Views.BuildingTurn.NotFullyDeployed(Deploying.IncomeTracker.OverDeployed());
    } else if (OrderDelayCardIsLastOrder()) {
        AlertVM::DoPopup(
            Root.Stack,
            "Order delay cards work by delaying all of the attacks that happen after them.  You've "
            "positioned an order delay card as your last order, which would have no effect.  You should "
            "move the order delay card up by clicking on it in the Orders panel on the right and using the "
            "up arrow button.");
    } else if (!skipNoAttackWarning && !FindRow<GameOrderAttackTransfer>([](const auto&) { return true; })) {
        AskWhetherToCommitWithoutAttacks();
    } else {
        SendOrders();
    }
}

void BuildingTurnState::AskWhetherToCommitWithoutAttacks() {
    AlertVM::DoPrompt(Root.Stack, "Are you sure you want to commit with no attack/transfers?",
                      {"Yes, I don't need to attack this turn", "Cancel"},
                      Root.Bind([this, askedInTurn = _ordersTurnNumber](int button) {
                          if (button != 1 && askedInTurn == _ordersTurnNumber) {
                              CommitOrders(true);
                          }
                      }));
}

void BuildingTurnState::SendOrders() {
    const GameLinks& links = Root.Links;
    const OrderList orders = OrdersOf(_orders);
    const int turnNumber = _ordersTurnNumber + 1;
    auto sent = [this, orders, turnNumber](const Reply<bool>& reply) { EndCommitOrders(orders, turnNumber, reply); };
    SPEMessage::SendOrders(links.SinglePlayerGameOpt, SignIn::AuthOpt(), links.GameID, orders, turnNumber,
                           AutopilotUsed, links.UsesMods(MessageTypes::SendOrders),
                           WaitDialogVM::During(Root.Stack, "Sending orders...", "EndCommitOrders", Root.Bind(sent)));
}

void BuildingTurnState::EndCommitOrders(const OrderList& orders, int turnNumber, const Reply<bool>& reply) {
    Breadcrumb::Set("EndCommitOrders");
    if (reply.Error) {
        LoggingVM::Log("BuildingTurnState", "EndCommitOrders got error {}, turnSubmittingFor={}",
                       quorvel::ToString(reply.Error->ErrorType), turnNumber);
        ReportRefusedOrders(Root, _orders, *reply.Error);
        Breadcrumb::Set("EndCommitOrders error refresh");
        return Root.Refresh();
    }
    if (turnNumber - 1 == _ordersTurnNumber) {
        Root.Links.Latest->ActiveOrders = orders;
    }
    Committed(turnNumber - 1, reply.Value);
}

void BuildingTurnState::Committed(int ordersTurnNumber, bool vacationEnded) {
    AudioVM::Play(AudioVM::Sound::Commit);
    AlertVM::DoPopupIf(Root.Stack, vacationEnded,
                       "This action has ended your vacation.  Welcome back!  You will become bootable in one hour, so "
                       "make sure to take your turns before then.");

    GameLinks& links = Root.Links;
    if (links.SinglePlayerGameOpt) {
        SPEManager::CheckTakeTurns(Root.Stack, links.SinglePlayerGameOpt, /*isRefresh=*/false);
    } else if (ordersTurnNumber == links.GameDetails().NumberOfTurns) {
        // Otherwise a pushed update has overtaken the reply, and it is a new turn that the player has yet to play.
        links.RequireUs().HasCommittedOrders = true;
        Root.ChangeState(Root.Static());
    }
    Root.Refresh();
}

}  // namespace quorvel
