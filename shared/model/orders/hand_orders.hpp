#pragma once

#include <memory>
#include <vector>

#include "shared/foundation/core/containers.hpp"
#include "shared/model/cards/player_cards.hpp"
#include "shared/model/orders/game_order.hpp"

// The orders by which cards come and go, other than by being played in plain sight.

namespace quorvel {

class GameOrderPlayCard;

/// The XML routine of a whole card.
void SerializeCardInstance(SerializeHelper h, CardInstance& card);

/// Gives a player card pieces, and the whole cards that they complete.
class GameOrderReceiveCard final : public GameOrder {
public:
    static constexpr OrderKind kKind = OrderKind::ReceiveCard;

    /// Pieces received of each card, counting those that go straight into whole cards.
    Dictionary<CardIDType, int> CardIDs;
    /// Each takes a card's worth of pieces from the player's team.
    std::vector<CardInstance> InstancesCreated;

    GameOrderReceiveCard() : GameOrder(kKind) {}
    GameOrderReceiveCard(PlayerIDType playerID, Dictionary<CardIDType, int> pieces,
                         std::vector<CardInstance> instancesCreated)
        : GameOrder(kKind, playerID), CardIDs(std::move(pieces)), InstancesCreated(std::move(instancesCreated)) {}

    /// For mods, which name whole cards and spare pieces apart. Refuses bad ones with a script error.
    static std::shared_ptr<GameOrderReceiveCard> CreateForMod(const GameSettings& settings, PlayerIDType playerID,
                                                              std::vector<CardInstance> instancesCreated,
                                                              Dictionary<CardIDType, int> pieces = {});

    std::string FriendlyDescription(const GameZk& game, const GameStanding* standing) const override;
    std::string ToString() const override;
    void Fields(BinaryIO& io) override;

private:
    bool OrderEqualsSpecific(const GameOrder& other) const override;
    void ApplySpecific(const GameZk& game, GameStanding& standing, int turnNumber) const override;
    void DoSerializeGameOrder(SerializeHelper h) override;
};

/// Throws away a whole card that the player or a teammate holds.
class GameOrderDiscard final : public ListedOrder<GameOrderDiscard> {
public:
    static constexpr OrderKind kKind = OrderKind::Discard;

    CardInstanceIDType CardInstanceID;

    GameOrderDiscard() : ListedOrder(kKind) {}
    GameOrderDiscard(PlayerIDType playerID, CardInstanceIDType cardInstanceID)
        : ListedOrder(kKind, playerID), CardInstanceID(cardInstanceID) {}

    std::string FriendlyDescription(const GameZk& game, const GameStanding* standing) const override;
    std::string ToString() const override;

    void OwnFields(auto& io) { io("CardInstanceID", CardInstanceID, Xml("Discard")); }

private:
    void ApplySpecific(const GameZk& game, GameStanding& standing, int turnNumber) const override;
};

/// Stands in a fogged turn for a card play or discard that the viewer may not see, so that the card still leaves
/// the hand. It has no XML form.
class GameOrderPlayCardFogged final : public GameOrder {
public:
    static constexpr OrderKind kKind = OrderKind::PlayCardFogged;

    CardInstanceIDType CardInstanceID;

    GameOrderPlayCardFogged() : GameOrder(kKind) {}
    GameOrderPlayCardFogged(PlayerIDType playerID, CardInstanceIDType cardInstanceID)
        : GameOrder(kKind, playerID), CardInstanceID(cardInstanceID) {}

    std::string FriendlyDescription(const GameZk& game, const GameStanding* standing) const override;
    std::string ToString() const override;
    void Fields(BinaryIO& io) override;

private:
    bool OrderEqualsSpecific(const GameOrder& other) const override;
    void ApplySpecific(const GameZk& game, GameStanding& standing, int turnNumber) const override;
    void DoSerializeGameOrder(SerializeHelper h) override;
};

/// Ends an active card.
class ActiveCardWoreOff final : public GameOrder {
public:
    static constexpr OrderKind kKind = OrderKind::ActiveCardWoreOff;

    /// The play that started it. Clones share it.
    std::shared_ptr<const GameOrderPlayCard> Card;

    ActiveCardWoreOff() : GameOrder(kKind) {}
    explicit ActiveCardWoreOff(std::shared_ptr<const GameOrderPlayCard> card);

    std::string FriendlyDescription(const GameZk& game, const GameStanding* standing) const override;
    std::string ToString() const override;
    void Fields(BinaryIO& io) override;

private:
    bool OrderEqualsSpecific(const GameOrder& other) const override;
    void ApplySpecific(const GameZk& game, GameStanding& standing, int turnNumber) const override;
    void DoSerializeGameOrder(SerializeHelper h) override;
};

}  // namespace quorvel
