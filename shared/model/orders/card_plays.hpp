#pragma once

#include <optional>
#include <vector>

#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/records/fields.hpp"
#include "shared/model/orders/game_order.hpp"
#include "shared/model/units/armies.hpp"

namespace quorvel {

/// Plays a whole card that the player or a teammate holds. Applying it spends the card and, if the card's settings
/// give it a duration, leaves an active card, from which the rules of fog, income and combat take its effect.
class GameOrderPlayCard : public GameOrder {
public:
    CardInstanceIDType CardInstanceID;

    /// A fogged card play is not one of these: its card is unknown.
    static bool Includes(OrderKind kind);

    CardIDType CardID() const;

    /// Replaces the players that the order names. False, with nothing changed, when the map lacks a player that the
    /// card targets or, for a card without target players, the one who plays it.
    bool SwapPlayerIDs(const Dictionary<PlayerIDType, PlayerIDType>& pidMap);

    /// "Player 4 plays Spy card 77 targetting 2": each kind names its card and its targets.
    std::string ToString() const override;
    void Fields(BinaryIO& io) override;

protected:
    explicit GameOrderPlayCard(OrderKind kind, CardInstanceIDType cardInstanceID = {}, PlayerIDType playerID = {})
        : GameOrder(kind, playerID), CardInstanceID(cardInstanceID) {}

private:
    virtual bool TargetEquals(const GameOrderPlayCard& other) const;
    virtual void DoSerializePlayCard(SerializeHelper h);
    virtual std::vector<PlayerIDType*> TargetPlayers();
    /// What the card does to the standing at once.
    virtual void ApplyEffect(const GameZk& game, GameStanding& standing) const;

    bool OrderEqualsSpecific(const GameOrder& other) const final;
    void ApplySpecific(const GameZk& game, GameStanding& standing, int turnNumber) const final;
    void DoSerializeGameOrder(SerializeHelper h) final;
};

/// The XML of a card play that another record holds, as an element of its own. The kind is checked before the
/// order is read, or plays that hold plays could nest without end.
void PlayedCardXml(SerializeHelper h, const char* name, std::shared_ptr<const GameOrderPlayCard>& card);

/// Gives a kind of card play every form of its own fields, which it lists once in `OwnFields`: the binary form
/// (before the fields of every card play), XML, equality and the players that it targets (its player ids).
template <class Self, class Base = GameOrderPlayCard>
class ListedCardPlay : public Base {
public:
    void Fields(BinaryIO& io) override;

protected:
    using Base::Base;

private:
    bool TargetEquals(const GameOrderPlayCard& other) const override;
    void DoSerializePlayCard(SerializeHelper h) override;
    std::vector<PlayerIDType*> TargetPlayers() override;
};

/// A kind of card play with no fields of its own: the card alone says what it does.
template <OrderKind PlayKind>
class PlainCardPlay : public GameOrderPlayCard {
public:
    static constexpr OrderKind kKind = PlayKind;

    PlainCardPlay() : GameOrderPlayCard(kKind) {}
    PlainCardPlay(CardInstanceIDType cardInstanceID, PlayerIDType playerID)
        : GameOrderPlayCard(kKind, cardInstanceID, playerID) {}
};

/// Adds the card's armies to this turn's income.
class GameOrderPlayCardReinforcement final : public PlainCardPlay<OrderKind::PlayCardReinforcement> {
public:
    using PlainCardPlay::PlainCardPlay;

    std::string FriendlyDescription(const GameZk& game, const GameStanding* standing) const override;
};

/// Moves the player ahead in this turn's move order.
class GameOrderPlayCardOrderPriority final : public PlainCardPlay<OrderKind::PlayCardOrderPriority> {
public:
    using PlainCardPlay::PlainCardPlay;

    std::string FriendlyDescription(const GameZk& game, const GameStanding* standing) const override;
};

/// Holds back the player's later attacks until the others have made theirs.
class GameOrderPlayCardOrderDelay final : public PlainCardPlay<OrderKind::PlayCardOrderDelay> {
public:
    using PlainCardPlay::PlainCardPlay;

    std::string FriendlyDescription(const GameZk& game, const GameStanding* standing) const override;
};

/// Shows every territory of a player, or the neutral ones, for a time.
class GameOrderPlayCardSpy final : public ListedCardPlay<GameOrderPlayCardSpy> {
public:
    static constexpr OrderKind kKind = OrderKind::PlayCardSpy;

    PlayerIDType TargetPlayerID;

    GameOrderPlayCardSpy() : ListedCardPlay(kKind) {}
    GameOrderPlayCardSpy(CardInstanceIDType cardInstanceID, PlayerIDType playerID, PlayerIDType targetPlayerID)
        : ListedCardPlay(kKind, cardInstanceID, playerID), TargetPlayerID(targetPlayerID) {}

    std::string FriendlyDescription(const GameZk& game, const GameStanding* standing) const override;

    void OwnFields(auto& io) { io("TargetPlayerID", TargetPlayerID, Xml("TargetPlayer")); }
};

/// Shows a territory and its neighbours for a time.
class GameOrderPlayCardReconnaissance final : public ListedCardPlay<GameOrderPlayCardReconnaissance> {
public:
    static constexpr OrderKind kKind = OrderKind::PlayCardReconnaissance;

    TerritoryIDType TargetTerritory;

    GameOrderPlayCardReconnaissance() : ListedCardPlay(kKind) {}
    GameOrderPlayCardReconnaissance(CardInstanceIDType cardInstanceID, PlayerIDType playerID,
                                    TerritoryIDType targetTerritory)
        : ListedCardPlay(kKind, cardInstanceID, playerID), TargetTerritory(targetTerritory) {}

    std::string FriendlyDescription(const GameZk& game, const GameStanding* standing) const override;

    void OwnFields(auto& io) { io("TargetTerritory", TargetTerritory, Xml("Terr")); }
};

/// Shows the territories of a bonus for a time.
class GameOrderPlayCardSurveillance final : public ListedCardPlay<GameOrderPlayCardSurveillance> {
public:
    static constexpr OrderKind kKind = OrderKind::PlayCardSurveillance;

    BonusIDType TargetBonus;

    GameOrderPlayCardSurveillance() : ListedCardPlay(kKind) {}
    GameOrderPlayCardSurveillance(CardInstanceIDType cardInstanceID, PlayerIDType playerID, BonusIDType targetBonus)
        : ListedCardPlay(kKind, cardInstanceID, playerID), TargetBonus(targetBonus) {}

    std::string FriendlyDescription(const GameZk& game, const GameStanding* standing) const override;

    void OwnFields(auto& io) { io("TargetBonus", TargetBonus); }
};

/// Stops two players from attacking each other for a time.
class GameOrderPlayCardDiplomacy final : public ListedCardPlay<GameOrderPlayCardDiplomacy> {
public:
    static constexpr OrderKind kKind = OrderKind::PlayCardDiplomacy;

    PlayerIDType PlayerOne;
    PlayerIDType PlayerTwo;

    GameOrderPlayCardDiplomacy() : ListedCardPlay(kKind) {}
    GameOrderPlayCardDiplomacy(CardInstanceIDType cardInstanceID, PlayerIDType playerID, PlayerIDType playerOne,
                               PlayerIDType playerTwo)
        : ListedCardPlay(kKind, cardInstanceID, playerID), PlayerOne(playerOne), PlayerTwo(playerTwo) {}

    bool AffectsPlayer(PlayerIDType playerID) const { return playerID == PlayerOne || playerID == PlayerTwo; }

    std::string FriendlyDescription(const GameZk& game, const GameStanding* standing) const override;

    void OwnFields(auto& io) {
        io("PlayerOne", PlayerOne);
        io("PlayerTwo", PlayerTwo);
    }
};

/// Cuts a player's income for a time.
class GameOrderPlayCardSanctions final : public ListedCardPlay<GameOrderPlayCardSanctions> {
public:
    static constexpr OrderKind kKind = OrderKind::PlayCardSanctions;

    PlayerIDType SanctionedPlayerID;

    GameOrderPlayCardSanctions() : ListedCardPlay(kKind) {}
    GameOrderPlayCardSanctions(CardInstanceIDType cardInstanceID, PlayerIDType playerID,
                               PlayerIDType sanctionedPlayerID)
        : ListedCardPlay(kKind, cardInstanceID, playerID), SanctionedPlayerID(sanctionedPlayerID) {}

    std::string FriendlyDescription(const GameZk& game, const GameStanding* standing) const override;

    void OwnFields(auto& io) { io("SanctionedPlayerID", SanctionedPlayerID); }
};

/// Hands a territory and all that stands on it to another player.
class GameOrderPlayCardGift final : public ListedCardPlay<GameOrderPlayCardGift> {
public:
    static constexpr OrderKind kKind = OrderKind::PlayCardGift;

    TerritoryIDType TerritoryID;
    PlayerIDType GiftTo;

    GameOrderPlayCardGift() : ListedCardPlay(kKind) {}
    GameOrderPlayCardGift(CardInstanceIDType cardInstanceID, PlayerIDType playerID, TerritoryIDType territoryID,
                          PlayerIDType giftTo)
        : ListedCardPlay(kKind, cardInstanceID, playerID), TerritoryID(territoryID), GiftTo(giftTo) {}

    std::string FriendlyDescription(const GameZk& game, const GameStanding* standing) const override;

    void OwnFields(auto& io) {
        io("GiftTo", GiftTo);
        io("TerritoryID", TerritoryID, Xml("ToTerr"));
    }

private:
    void ApplyEffect(const GameZk& game, GameStanding& standing) const override;
};

/// What the two blockades and the bomb have in common.
class GameOrderPlayCardOnTerritory : public ListedCardPlay<GameOrderPlayCardOnTerritory> {
public:
    TerritoryIDType TargetTerritoryID;

    static bool Includes(OrderKind kind) {
        return kind == OrderKind::PlayCardAbandon || kind == OrderKind::PlayCardBlockade ||
               kind == OrderKind::PlayCardBomb;
    }

    void OwnFields(auto& io) { io("TargetTerritoryID", TargetTerritoryID, Xml("TargetTerr")); }

protected:
    explicit GameOrderPlayCardOnTerritory(OrderKind kind, CardInstanceIDType cardInstanceID = {},
                                          PlayerIDType playerID = {}, TerritoryIDType targetTerritoryID = {})
        : ListedCardPlay(kind, cardInstanceID, playerID), TargetTerritoryID(targetTerritoryID) {}
};

/// The emergency blockade: turns a territory neutral and multiplies its armies, before the attacks.
class GameOrderPlayCardAbandon final : public GameOrderPlayCardOnTerritory {
public:
    static constexpr OrderKind kKind = OrderKind::PlayCardAbandon;

    GameOrderPlayCardAbandon() : GameOrderPlayCardOnTerritory(kKind) {}
    GameOrderPlayCardAbandon(CardInstanceIDType cardInstanceID, PlayerIDType playerID,
                             TerritoryIDType targetTerritoryID)
        : GameOrderPlayCardOnTerritory(kKind, cardInstanceID, playerID, targetTerritoryID) {}

    std::string FriendlyDescription(const GameZk& game, const GameStanding* standing) const override;

private:
    void ApplyEffect(const GameZk& game, GameStanding& standing) const override;
};

/// Turns a territory neutral and multiplies its armies after the attacks, if the player still holds it.
class GameOrderPlayCardBlockade final : public GameOrderPlayCardOnTerritory {
public:
    static constexpr OrderKind kKind = OrderKind::PlayCardBlockade;

    GameOrderPlayCardBlockade() : GameOrderPlayCardOnTerritory(kKind) {}
    GameOrderPlayCardBlockade(CardInstanceIDType cardInstanceID, PlayerIDType playerID,
                              TerritoryIDType targetTerritoryID)
        : GameOrderPlayCardOnTerritory(kKind, cardInstanceID, playerID, targetTerritoryID) {}

    std::string FriendlyDescription(const GameZk& game, const GameStanding* standing) const override;

private:
    void ApplyEffect(const GameZk& game, GameStanding& standing) const override;
};

/// Halves the armies on a neighbouring territory.
class GameOrderPlayCardBomb final : public GameOrderPlayCardOnTerritory {
public:
    static constexpr OrderKind kKind = OrderKind::PlayCardBomb;

    GameOrderPlayCardBomb() : GameOrderPlayCardOnTerritory(kKind) {}
    GameOrderPlayCardBomb(CardInstanceIDType cardInstanceID, PlayerIDType playerID, TerritoryIDType targetTerritoryID)
        : GameOrderPlayCardOnTerritory(kKind, cardInstanceID, playerID, targetTerritoryID) {}

    std::string FriendlyDescription(const GameZk& game, const GameStanding* standing) const override;

private:
    void ApplyEffect(const GameZk& game, GameStanding& standing) const override;
};

/// An airlift keeps its armies in one of two fields, the newer and the one that older records hold. XML holds
/// `armies`, whichever field has them, and reads into the newer one.
void AirliftArmiesXml(SerializeHelper h, const char* name, const Armies& armies, std::optional<Armies>& field);

/// The armies that really flew, which can be fewer than were asked for.
class GameOrderPlayCardAirliftResult final : public ListedResult<GameOrderPlayCardAirliftResult> {
public:
    static constexpr OrderKind kKind = OrderKind::PlayCardAirlift;

    std::optional<Armies> ArmiesAirlifted;
    /// All that older records hold.
    int ActualArmies = 0;

    explicit GameOrderPlayCardAirliftResult(std::optional<Armies> armiesAirlifted = {})
        : ListedResult(kKind), ArmiesAirlifted(std::move(armiesAirlifted)) {}

    Armies GetArmiesAirlifted() const { return ArmiesAirlifted ? *ArmiesAirlifted : Armies(ActualArmies); }

    std::shared_ptr<GameOrderResult> Clone() const override;

    void OwnFields(auto& io) {
        io("ActualArmies", ActualArmies, NoXml);
        io("ArmiesAirlifted", ArmiesAirlifted, Xml("ActualArmies"),
           XmlWith([this](auto h, const char* name, auto& armies) {
               AirliftArmiesXml(h, name, GetArmiesAirlifted(), armies);
           }));
    }
};

/// Flies armies to any territory of the player or a teammate.
class GameOrderPlayCardAirlift final : public ListedCardPlay<GameOrderPlayCardAirlift> {
public:
    static constexpr OrderKind kKind = OrderKind::PlayCardAirlift;

    TerritoryIDType FromTerritoryID;
    TerritoryIDType ToTerritoryID;
    std::optional<quorvel::Armies> ArmiesToAirlift;
    /// All that older records hold.
    int NumArmies = 0;

    GameOrderPlayCardAirlift() : ListedCardPlay(kKind) {}
    GameOrderPlayCardAirlift(CardInstanceIDType cardInstanceID, PlayerIDType playerID, TerritoryIDType fromTerritoryID,
                             TerritoryIDType toTerritoryID, quorvel::Armies armies)
        : ListedCardPlay(kKind, cardInstanceID, playerID),
          FromTerritoryID(fromTerritoryID),
          ToTerritoryID(toTerritoryID),
          ArmiesToAirlift(std::move(armies)) {}

    /// The armies asked for.
    quorvel::Armies Armies() const { return ArmiesToAirlift ? *ArmiesToAirlift : quorvel::Armies(NumArmies); }
    /// The order must be resolved.
    const GameOrderPlayCardAirliftResult& Result() const {
        return RequireResult().As<GameOrderPlayCardAirliftResult>();
    }

    std::string FriendlyDescription(const GameZk& game, const GameStanding* standing) const override;
    std::string ToString() const override;

    void OwnFields(auto& io) {
        io("ArmiesToAirlift", ArmiesToAirlift, Xml("Armies"),
           XmlWith([this](auto h, const char* name, auto& armies) { AirliftArmiesXml(h, name, Armies(), armies); }));
        io("FromTerritoryID", FromTerritoryID, Xml("From"));
        io("NumArmies", NumArmies, NoXml);
        io("ToTerritoryID", ToTerritoryID, Xml("To"));
    }
    static const XmlAttributeOrder& XmlOrder();

private:
    /// The armies compare as they were asked for, whichever of the two fields holds them.
    bool TargetEquals(const GameOrderPlayCard& other) const override;
    void ApplyEffect(const GameZk& game, GameStanding& standing) const override;
};

}  // namespace quorvel
