#pragma once

#include "shared/ai/common/seat.hpp"
#include "shared/model/orders/attack_transfer.hpp"
#include "shared/model/orders/placement_orders.hpp"

namespace quorvel {

/// The orders of one player's turn while they are being written: at most one deployment to a territory and one move
/// along a connection, each found without a search.
class OrderBook {
public:
    using Move = GameOrderAttackTransfer;
    using MoveList = std::vector<Move*>;

    explicit OrderBook(const Seat& seat) : _seat(seat) {}

    /// For the orders that are neither deployments nor moves.
    template <class Order, class... Arguments>
    Order& Add(Arguments&&... arguments) {
        auto order = std::make_shared<Order>(std::forward<Arguments>(arguments)...);
        _orders.push_back(order);
        return *order;
    }
    void AddDeployment(TerritoryIDType on, int armies);
    /// There must be none along that connection yet.
    void AddMove(Move move);
    /// Sends more armies with a move. A percentage stops at 100.
    static void Reinforce(Move& move, int armies);

    Move* FindMove(TerritoryIDType from, TerritoryIDType to) const;
    std::span<Move* const> MovesFrom(TerritoryIDType from) const;
    std::span<Move* const> MovesInto(TerritoryIDType to) const;
    /// In the order of each territory's first move.
    const Dictionary<TerritoryIDType, MoveList>& MovesBySource() const { return _movesFrom; }

    /// Those standing there and those deployed, less those ordered away; negative when too many were.
    int ArmiesLeftOn(TerritoryIDType id) const;
    /// The special units there that no move takes along.
    SpecialUnitList UnitsLeftOn(TerritoryIDType id) const;

    /// By turn phase, and within a phase as they were added, without the moves that carry nothing.
    OrderList Orders() const;
    /// Every order, in the order in which it was added.
    const OrderList& AsAdded() const { return _orders; }

private:
    const Seat& _seat;
    OrderList _orders;
    Dictionary<TerritoryIDType, GameOrderDeploy*> _deployments;
    Dictionary<TerritoryIDType, MoveList> _movesFrom;
    Dictionary<TerritoryIDType, MoveList> _movesInto;
};

/// An attack-only or transfer-only move becomes an ordinary one where the rules do not offer it.
AttackTransferEnum AllowedKindOfMove(AttackTransferEnum wanted, const GameSettings& settings);

}  // namespace quorvel
