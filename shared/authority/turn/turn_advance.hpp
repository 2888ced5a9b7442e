#pragma once

#include <deque>

#include "shared/authority/game/server_game.hpp"
#include "shared/authority/turn/order_results.hpp"
#include "shared/authority/turn/used_armies.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/model/cards/card_game.hpp"

namespace quorvel {

/// The resolution of one turn, on the game's latest standing. Processing an order can process others (those of mods,
/// bosses and eliminations) and empty any player's queue.
class TurnAdvance {
public:
    explicit TurnAdvance(ServerGame& server);

    /// Call it once.
    GameTurn Resolve(std::vector<PlayerIDType> moveOrder);

private:
    /// One player's committed orders that have yet to be resolved.
    struct OrderQueue {
        std::deque<OrderPtr> Orders;

        bool HasOrdersLeftIn(TurnPhase phase) const;
        bool IsWaitingOnDelay(TurnPhase phase) const;
        bool CanMove(TurnPhase phase) const { return HasOrdersLeftIn(phase) && !IsWaitingOnDelay(phase); }
        /// A copy, since other copies of the game share the committed order.
        OrderPtr Dequeue();
    };

    /// A playing player, and the position in the standing of the last territory that they were seen to own.
    struct Foothold {
        PlayerIDType PlayerID;
        std::size_t Position = 0;
    };

    /// What the mods asked for during one hook.
    struct ModRequests {
        ModOrderControl Skip = ModOrderControl::Keep;
        OrderList AddedAlways;
        OrderList AddedIfNotSkipped;
    };

    // The course of the turn.
    void ApplyPendingStateTransitions();
    void ResetIncomeMods();
    void ProcessPendingOrders();
    void RunTurnHook(ModHook hook);
    void ResolvePhase(TurnPhase phase, std::vector<OrderQueue*> queues);
    void PlayDelayCards(TurnPhase phase);
    void LetSpecialUnitsAct();
    void AwardCards();
    void ExpireActiveCards(ActiveCardExpireBehaviorOptions moment);
    void PayGold();

    // The course of one order.
    /// True when it used up its player's move in the round.
    bool ProcessOrder(const OrderPtr& order);
    void ProcessOrders(const OrderList& orders);
    AddOrderFn OrderProcessor();
    void Report(PlayerIDType playerID, std::string message);
    bool ProcessOrderWithMods(const OrderPtr& order);
    AddModOrder OrderCollector(std::shared_ptr<ModRequests> requests) const;
    /// Works out what the order does, and marks the armies that it takes as used.
    ServerOrder::Resolution Resolve(const GameOrder& order);
    void DoOrder(const OrderPtr& order, const ServerOrder::Resolution& resolution);
    /// Why the order cannot be carried out, if it cannot.
    std::optional<std::string> Obstacle(const GameOrder& order) const;
    int GoldCost(const GameOrder& order) const;
    void Pay(const GameOrder& order);
    void NoteCapture(const GameOrderAttackTransfer& move);
    void LetFallenUnitsReact(const GameOrderAttackTransfer& move);
    /// For the engine's own orders, which cost nothing and which mods neither see nor stop.
    void ApplyDirectly(const OrderPtr& order);

    /// True once the turn has taken more than five seconds to resolve, and from then on for the rest of it: every
    /// later battle throws its dice from the fast source.
    bool Fast();
    static constexpr double kFastAfterMilliseconds = 5000;

    void EliminateLandlessPlayers();
    bool HasBeenEliminated(Foothold& foothold) const;
    void Eliminate(GamePlayer& player);

    ServerGame& _server;
    GameZk& _game;
    const GameSettings& _settings;
    GameStanding& _standing;

    OrderList _buildingOrders;
    Dictionary<PlayerIDType, OrderQueue> _playersOrders;
    UsedArmies _usedArmies;
    HashSet<PlayerIDType> _playerIDsToGetCard;
    Dictionary<PlayerIDType, int> _armiesDeployedSoFarThisTurn;
    std::vector<Foothold> _footholds;
    bool _gameWasEndedByElimination = false;
    Stopwatch _timeElapsed;
    bool _fast = false;
    int _modNesting = 0;
};

}  // namespace quorvel
