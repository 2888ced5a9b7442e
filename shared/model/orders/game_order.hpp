#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/records/fields.hpp"
#include "shared/model/game/game_enums.hpp"
#include "shared/model/orders/turn_phase.hpp"
#include "shared/model/standing/territory_standing.hpp"

namespace quorvel {

class BinaryIO;
class GameOrder;
class GameZk;
class SerializeHelper;
struct XmlAttributeOrder;
struct GameSettings;
struct GameStanding;

/// The kind of an order and of its result. The values are the tokens that tag both in the binary and XML forms.
enum class OrderKind : std::uint8_t {
    /// Exists only in the client's list of picks, and is never serialized.
    Pick = 0,
    AttackTransfer = 1,
    Deploy = 2,
    StateTransition = 3,
    ReceiveCard = 4,
    PlayCardReinforcement = 5,
    PlayCardSpy = 6,
    ActiveCardWoreOff = 7,
    PlayCardAbandon = 8,
    Discard = 9,
    PlayCardOrderPriority = 10,
    PlayCardOrderDelay = 11,
    PlayCardAirlift = 12,
    PlayCardGift = 13,
    PlayCardDiplomacy = 14,
    PlayCardSanctions = 15,
    PlayCardReconnaissance = 16,
    PlayCardSurveillance = 17,
    PlayCardBlockade = 18,
    PlayCardFogged = 19,
    PlayCardBomb = 20,
    BossEvent = 21,
    Event = 22,
    Custom = 23,
    Purchase = 24,
};

/// The name of the kind's class, as mods and error reports know it: "GameOrderDeploy".
std::string_view OrderTypeName(OrderKind kind);

/// What orders and results share: a kind, and casts that are checked against it.
template <class Family>
class OrderRecord {
public:
    OrderKind Kind() const { return _kind; }
    std::uint8_t GetToken() const { return static_cast<std::uint8_t>(_kind); }

    template <class T>
    bool Is() const {
        static_assert(std::is_base_of_v<Family, T>);
        if constexpr (requires { T::kKind; }) {
            return _kind == T::kKind;
        } else {
            return T::Includes(_kind);
        }
    }

    /// Null for any other kind.
    template <class T>
    const T* TryAs() const {
        return Is<T>() ? static_cast<const T*>(this) : nullptr;
    }
    template <class T>
    T* TryAs() {
        return Is<T>() ? static_cast<T*>(this) : nullptr;
    }

    /// Fails an assertion for any other kind.
    template <class T>
    const T& As() const {
        if (!Is<T>()) [[unlikely]] {
            Assert::Fail("Passed object is {}", OrderTypeName(_kind));
        }
        return static_cast<const T&>(*this);
    }
    template <class T>
    T& As() {
        return const_cast<T&>(std::as_const(*this).template As<T>());
    }

protected:
    explicit OrderRecord(OrderKind kind) : _kind(kind) {}

private:
    OrderKind _kind;
};

/// What the turn engine decided about an order. For most kinds it says no more than that the order was carried out;
/// attacks, airlifts and events have derived classes with data. The order that holds a result applies it.
class GameOrderResult : public OrderRecord<GameOrderResult> {
public:
    /// An empty result of the class that the kind calls for.
    static std::shared_ptr<GameOrderResult> Create(OrderKind kind);
    /// Null for a token that names no kind.
    static std::shared_ptr<GameOrderResult> CreateFromToken(std::uint8_t token);

    virtual ~GameOrderResult() = default;

    virtual std::shared_ptr<GameOrderResult> Clone() const;
    virtual std::string ToString() const;

    virtual void Fields(BinaryIO& io);
    virtual void SerializeResult(SerializeHelper h);

protected:
    explicit GameOrderResult(OrderKind kind) : OrderRecord(kind) {}
    GameOrderResult(const GameOrderResult&) = default;
    GameOrderResult& operator=(const GameOrderResult&) = default;
};

using OrderPtr = std::shared_ptr<GameOrder>;
using OrderList = std::vector<OrderPtr>;

/// One thing that a player, a mod or the game itself does in a turn. Orders live in shared pointers, because a turn,
/// an active card, a row of the orders list and a mod's proxy can all hold the same one.
class GameOrder : public OrderRecord<GameOrder>, public std::enable_shared_from_this<GameOrder> {
public:
    /// Events that belong to nobody name the neutral player.
    PlayerIDType PlayerID;
    /// Null until the order has been resolved.
    std::shared_ptr<GameOrderResult> ResultObj;
    /// Only in a player's fogged view of a turn: the territories as that player sees them after the order.
    std::optional<std::vector<TerritoryStanding>> StandingUpdates;

    /// The longest message of an event or a custom order, in UTF-16 units.
    static constexpr int kMaxMessageLength = 512;

    /// An empty order, or null for a token that names no kind.
    static OrderPtr CreateFromToken(std::uint8_t token);

    virtual ~GameOrder() = default;

    bool ResultsKnown() const { return ResultObj != nullptr; }
    /// Nothing for the orders that the turn engine inserts where they happen.
    std::optional<TurnPhase> OccursInPhase() const;

    /// A deep copy, result included, without the standing updates.
    OrderPtr Clone() const;
    /// Compares player, kind and the kind's own fields, but not results or standing updates.
    bool OrderEquals(const GameOrder& other) const;

    /// As `As<T>()`, sharing ownership. An order that no shared pointer owns is cloned.
    template <class T>
    std::shared_ptr<const T> ShareAs() const {
        return std::static_pointer_cast<const T>(As<T>().Share());
    }

    virtual bool CanHaveCost() const { return false; }
    /// The price in a commerce game.
    virtual int Cost(ResourceType resource, const GameSettings& settings, int armiesDeployedSoFarThisTurn,
                     const GameStanding& standing) const;

    /// Changes a standing, whole or fogged, as the result says. A standing that contradicts the result fails an
    /// assertion and may be left partly changed. Standing updates are for the caller to merge afterwards.
    void ApplyResults(const GameZk& game, GameStanding& standing, int turnNumber) const;

    /// The sentence in the orders list: an instruction until the order is resolved, then what happened. The game must
    /// be linked to its settings and map. The standing, from before the order, adds names of cards and owners.
    virtual std::string FriendlyDescription(const GameZk& game, const GameStanding* standing) const = 0;
    /// For logs and error reports.
    virtual std::string ToString() const = 0;

    virtual void Fields(BinaryIO& io);
    /// The XML routine for an order of any kind: `h.Collection("Orders", orders, GameOrder::DoSerialize)`.
    static void DoSerialize(SerializeHelper h, OrderPtr& order);

protected:
    explicit GameOrder(OrderKind kind, PlayerIDType playerID = {}) : OrderRecord(kind), PlayerID(playerID) {}
    GameOrder(const GameOrder&) = default;
    GameOrder& operator=(const GameOrder&) = default;

    /// The result, which must be there.
    const GameOrderResult& RequireResult() const;

private:
    /// `other` is of the same kind.
    virtual bool OrderEqualsSpecific(const GameOrder& other) const = 0;
    virtual void ApplySpecific(const GameZk& game, GameStanding& standing, int turnNumber) const = 0;
    virtual void DoSerializeGameOrder(SerializeHelper h) = 0;

    std::shared_ptr<const GameOrder> Share() const;
    void DoSerializeResult(SerializeHelper h);
};

/// Gives a kind of order every form of its own fields, which it lists once in `OwnFields`: the binary form (before
/// the fields of every order), XML and equality. A kind whose attributes have an order of their own in XML gives it as
/// `static const XmlAttributeOrder& XmlOrder()`.
template <class Self>
class ListedOrder : public GameOrder {
public:
    void Fields(BinaryIO& io) override;

protected:
    using GameOrder::GameOrder;

private:
    bool OrderEqualsSpecific(const GameOrder& other) const override;
    void DoSerializeGameOrder(SerializeHelper h) override;
};

/// Gives a kind of result both forms of its own fields, which it lists once in `OwnFields`, as `ListedOrder` does.
template <class Self>
class ListedResult : public GameOrderResult {
public:
    void Fields(BinaryIO& io) override;
    void SerializeResult(SerializeHelper h) override;

protected:
    using GameOrderResult::GameOrderResult;
};

}  // namespace quorvel
