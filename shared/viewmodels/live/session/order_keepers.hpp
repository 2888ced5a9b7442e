#pragma once

#include <optional>
#include <string>

#include "shared/foundation/core/bytes.hpp"
#include "shared/foundation/core/lifetime.hpp"
#include "shared/model/orders/game_order.hpp"

// The orders being built survive a closed screen: on the server, or on the device for a single-player game.

namespace quorvel {

class LiveVM;

/// Saves a little while after a change, so that a burst of changes is saved once.
class DelayedOrdersKeeper {
public:
    virtual ~DelayedOrdersKeeper() = default;

    /// Saves now what would be saved later, unless its turn has passed.
    void SaveIfPending();

protected:
    explicit DelayedOrdersKeeper(LiveVM& root) : Root(root) {}

    LiveVM& Root;

    /// Does nothing while a save for this turn is waiting already.
    void Schedule(std::string timerName, int milliseconds);
    void Wait(std::string timerName, int milliseconds);
    virtual void FinalizePersist() { SaveIfPending(); }
    virtual void Save(int turnNumber) = 0;

private:
    std::optional<int> _pendingSaveForTurn;
    Lifetime _timer;
};

/// Uploads the orders of a multiplayer game, where teammates can see them too.
class InProgressOrdersManager final : public DelayedOrdersKeeper {
public:
    explicit InProgressOrdersManager(LiveVM& root) : DelayedOrdersKeeper(root) {}

    void OrdersChanged();

private:
    void FinalizePersist() override;
    void Save(int turnNumber) override;

    bool _pendingReplyFromServer = false;
    std::optional<int> _lastSentTurnNumber;
    OrderList _lastSentToServer;
};

/// Stores the orders of a single-player game.
class BuildingTurnPersister final : public DelayedOrdersKeeper {
public:
    static bool HasOrdersInLocalStorage(GameIDType gameID);

    explicit BuildingTurnPersister(LiveVM& root) : DelayedOrdersKeeper(root) {}

    void Persist();
    /// What is stored for another turn is deleted; what cannot be read is set aside (`SetAsideValues`).
    void CheckRestoreFromLocalStorage();

    /// The stored form, which is empty without orders.
    Bytes SaveState() const;
    /// Tells whether it loaded any orders.
    bool LoadState(ByteSpan state);

private:
    void Save(int turnNumber) override;
    /// Nothing when they are for another turn. Throws for a state that cannot be read, or was written by a newer
    /// build.
    OrderList ReadOrders(ByteSpan state) const;
};

}  // namespace quorvel
