#pragma once

#include <memory>
#include <string>
#include <vector>

#include "shared/ai/search_bot/map/bot_map.hpp"
#include "shared/model/orders/game_order.hpp"
#include "shared/model/orders/turn_phase.hpp"

namespace quorvel::Veduridevev {

/// A mark that later steps of the turn read.
enum class AttackMessage { None = 0, EarlyAttack = 1, TryoutAttack = 2, Snipe = 3 };

/// One of the bot's decisions while it plans, or one that it guesses for an opponent.
struct BotOrder {
    explicit BotOrder(PlayerIDType playerID) : PlayerID(playerID) {}
    virtual ~BotOrder() = default;

    PlayerIDType PlayerID;

    virtual std::string ToString() const { return "BotOrder"; }
    virtual TurnPhase OccursInPhase() const = 0;
};

using BotOrderPtr = std::shared_ptr<BotOrder>;

struct BotOrderDeploy final : BotOrder {
    BotOrderDeploy(PlayerIDType playerID, BotTerritory* territory, int armies)
        : BotOrder(playerID), Territory(territory), Armies(armies) {}

    BotTerritory* Territory;
    int Armies;

    TurnPhase OccursInPhase() const override { return TurnPhase::Deploys; }
};

/// An attack where the target is not ours when it happens, a transfer where it is.
struct BotOrderAttackTransfer final : BotOrder {
    BotOrderAttackTransfer(PlayerIDType playerID, BotTerritory* from, BotTerritory* to, quorvel::Armies armies,
                           std::string source)
        : BotOrder(playerID), From(from), To(to), Armies(std::move(armies)), Source(std::move(source)) {}

    BotTerritory* From;
    BotTerritory* To;
    quorvel::Armies Armies;
    AttackMessage Message = AttackMessage::None;
    /// The step that made it, for the log.
    std::string Source;

    std::string ToString() const override;
    TurnPhase OccursInPhase() const override { return TurnPhase::Attacks; }
};

/// Any other order, card plays and discards among them, carried unchanged.
struct BotOrderGeneric final : BotOrder {
    explicit BotOrderGeneric(OrderPtr order) : BotOrder(order->PlayerID), Order(std::move(order)) {}

    OrderPtr Order;

    TurnPhase OccursInPhase() const override;
};

/// Orders kept in the order of the phases in which the turn runs them.
class Moves {
public:
    std::vector<BotOrderPtr> Orders;

    /// After every order of its own phase and of earlier ones.
    void AddOrder(BotOrderPtr orderToAdd);
    void MergeMoves(const Moves& newMoves);
    int GetTotalDeployment() const;
    OrderList Convert() const;

    template <class Order, class... Arguments>
    std::shared_ptr<Order> Add(Arguments&&... arguments) {
        auto order = std::make_shared<Order>(std::forward<Arguments>(arguments)...);
        AddOrder(order);
        return order;
    }
    /// The attacks and transfers, in order.
    std::vector<MovePtr> AttackTransfers() const;
    std::vector<DeployPtr> Deploys() const;
};

using MovesPtr = std::shared_ptr<Moves>;

/// Writes decided moves into the territories that they name, so that later steps see them.
namespace MovesCommitter {
void CommittPlaceArmiesMove(const DeployPtr& placeArmiesMove);
void CommittPlaceArmiesMove(const DeployPtr& placeArmiesMove, DeploymentType type);
void CommittAttackTransferMove(BotMain& state, const MovePtr& attackTransferMove);
void CommittMoves(BotMain& state, const Moves& moves);
}  // namespace MovesCommitter

/// Merges the moves that share a territory or a connection, and commits the result afresh.
namespace MovesCleaner {
void CleanupMoves(BotMain& state, Moves& moves);
void DeleteOldMovesFromMap(BotMain& state);
void MergeMoves(BotMain& state, Moves& moves);
}  // namespace MovesCleaner

}  // namespace quorvel::Veduridevev
