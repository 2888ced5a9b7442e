#pragma once

#include <memory>
#include <vector>

#include "shared/foundation/core/containers.hpp"
#include "shared/model/cards/player_cards.hpp"
#include "shared/model/orders/card_plays.hpp"
#include "shared/model/orders/game_order.hpp"

// The orders by which cards come and go, other than by being played in plain sight.

namespace quorvel {

class GameOrderPlayCard;

/// Gives a player card pieces, and the whole cards that they complete.
class GameOrderReceiveCard final : public ListedOrder<GameOrderReceiveCard> {
public:
    static constexpr OrderKind kKind = OrderKind::ReceiveCard;

    /// Pieces received of each card, counting those that go straight into whole cards.
    Dictionary<CardIDType, int> CardIDs;
    /// Each takes a card's worth of pieces from the player's team.
    std::vector<CardInstance> InstancesCreated;

    GameOrderReceiveCard() : ListedOrder(kKind) {}
    GameOrderReceiveCard(PlayerIDType playerID, Dictionary<CardIDType, int> pieces,
                         std::vector<CardInstance> instancesCreated)
        : ListedOrder(kKind, playerID), CardIDs(std::move(pieces)), InstancesCreated(std::move(instancesCreated)) {}

    /// For mods, which name whole cards and spare pieces apart. Refuses bad ones with a script error.
    static std::shared_ptr<GameOrderReceiveCard> CreateForMod(const GameSettings& settings, PlayerIDType playerID,
                                                              std::vector<CardInstance> instancesCreated,
                                                              Dictionary<CardIDType, int> pieces = {});

    std::string FriendlyDescription(const GameZk& game, const GameStanding* standing) const override;
    std::string ToString() const override;

    /// Whole cards compare by card and armies, whatever their instance.
    void OwnFields(auto& io) {
        io("CardIDs", CardIDs, InAnyOrder);
        io("InstancesCreated", InstancesCreated, XmlWith(InstancesXml), ComparedBy<&CardInstance::ZkEquals>);
    }

private:
    static void InstancesXml(SerializeHelper h, const char* name, std::vector<CardInstance>& cards);

    void ApplySpecific(const GameZk& game, GameStanding& standing, int turnNumber) const override;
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
class GameOrderPlayCardFogged final : public ListedOrder<GameOrderPlayCardFogged> {
public:
    static constexpr OrderKind kKind = OrderKind::PlayCardFogged;

    CardInstanceIDType CardInstanceID;

    GameOrderPlayCardFogged() : ListedOrder(kKind) {}
    GameOrderPlayCardFogged(PlayerIDType playerID, CardInstanceIDType cardInstanceID)
        : ListedOrder(kKind, playerID), CardInstanceID(cardInstanceID) {}

    std::string FriendlyDescription(const GameZk& game, const GameStanding* standing) const override;
    std::string ToString() const override;

    void OwnFields(auto& io) { io("CardInstanceID", CardInstanceID); }

private:
    void ApplySpecific(const GameZk& game, GameStanding& standing, int turnNumber) const override;
    /// Refuses: a fogged view is never saved.
    void DoSerializeGameOrder(SerializeHelper h) override;
};

/// Ends an active card.
class ActiveCardWoreOff final : public ListedOrder<ActiveCardWoreOff> {
public:
    static constexpr OrderKind kKind = OrderKind::ActiveCardWoreOff;

    /// The play that started it. Clones share it.
    std::shared_ptr<const GameOrderPlayCard> Card;

    ActiveCardWoreOff() : ListedOrder(kKind) {}
    explicit ActiveCardWoreOff(std::shared_ptr<const GameOrderPlayCard> card);

    std::string FriendlyDescription(const GameZk& game, const GameStanding* standing) const override;
    std::string ToString() const override;
    /// Refuses a record without its card.
    void Fields(BinaryIO& io) override;

    /// The plays compare as orders.
    void OwnFields(auto& io) { io("Card", Card, XmlWith(PlayedCardXml), ComparedBy<&SamePlay>); }

private:
    using Play = std::shared_ptr<const GameOrderPlayCard>;

    static bool SamePlay(const Play& a, const Play& b);

    void ApplySpecific(const GameZk& game, GameStanding& standing, int turnNumber) const override;
};

}  // namespace quorvel
