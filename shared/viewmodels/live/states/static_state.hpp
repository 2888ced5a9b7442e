#pragma once

#include <string_view>

#include "shared/foundation/core/event.hpp"
#include "shared/protocol/messaging/reply.hpp"
#include "shared/viewmodels/live/orders_list/orders_list_item_vm.hpp"
#include "shared/viewmodels/live/states/current_status.hpp"
#include "shared/viewmodels/live/states/live_state.hpp"

namespace quorvel {

struct GamePlayer;

/// The viewer cannot act: they have committed their turn, are out of the game, or are only watching.
class StaticState final : public LiveState {
public:
    static constexpr std::string_view GameAdvancingLabel = "The game is advancing to the next turn. Please wait...";

    explicit StaticState(LiveVM& root);

    /// Null without a screen.
    StaticCurrentStatusVM* CurrentStatus() const { return _currentStatus.get(); }
    void Dispose();
    /// Raised on every entry with the viewer, or null for a spectator.
    Event<const GamePlayer*> EnteredWith;

    /// The latest standing with the committed deployments and cities. Null before the first entry.
    std::shared_ptr<GameStanding> DisplayingStanding;

    const OrderRows& Orders() const { return _orders; }
    bool AllPlayersCommitted() const;

    /// Takes the committed orders back, to change them.
    void RedoClicked();
    void TakeOverFromAIClicked();

    void EnterState() override;
    void LeaveState() override;

private:
    /// Nothing for a player who has committed and is waiting for the others.
    std::optional<std::string> OutOfTheGameLabel(const GamePlayer& us) const;
    std::string WaitingLabel() const;
    /// Sets the line and the re-do control for a player who has committed, and lists what they committed.
    void ShowCommittedTurn(const GamePlayer& us);
    void ListCommittedOrders();
    std::optional<OrderList> CommittedOrders() const;
    void RedoInternal();
    void EndUnCommit(const OrderList& orders, const Reply<>& reply);
    void EndTakeOver(const Reply<>& reply);

    std::unique_ptr<StaticCurrentStatusVM> _currentStatus;
    OrderRows _orders;
};

}  // namespace quorvel
