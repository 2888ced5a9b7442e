#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "shared/foundation/core/clone_ptr.hpp"
#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/records/fields.hpp"
#include "shared/foundation/xml/xml_form.hpp"
#include "shared/model/cards/card_game_fwd.hpp"
#include "shared/model/cards/card_type.hpp"

namespace quorvel {

class BinaryIO;
class SerializeHelper;
struct XmlAttributeOrder;

enum class ReinforcementCardMode : std::uint8_t { Fixed, ProgressiveByNumberOfTerritories, ProgressiveByTurnNumber };

enum class ActiveCardExpireBehaviorOptions { EndOfTurn, BeginningOfNextTurn };

/// The settings of one kind of card in one game. No value is checked here: mods may set anything.
class CardGame {
public:
    CardIDType ID;
    /// The pieces that make one whole card.
    int NumPieces = 0;
    /// Handed out before any random piece, on each turn that earns pieces.
    int MinimumPiecesPerTurn = 0;
    int InitialPieces = 0;
    /// This kind's share of the random pieces, against the other kinds' weights.
    double Weight = 0;

    virtual ~CardGame() = default;
    virtual std::unique_ptr<CardGame> Clone() const = 0;

    CardIDType CardID() const { return ID; }

    /// All the settings: "In 7 pieces to last for 2 turns. (minimum 1 piece per turn)".
    std::string Description() const;
    /// The part of it that tells the kind's own settings; empty for a kind without any.
    virtual std::string CustomDescription() const { return ""; }
    /// What playing the card does in this game.
    virtual std::string FriendlyDescription() const = 0;

    /// The turns that a played card stays in effect; negative for one that acts once.
    virtual int ActiveOrderDuration() const { return -1; }
    virtual ActiveCardExpireBehaviorOptions ActiveCardExpireBehavior() const {
        return ActiveCardExpireBehaviorOptions::EndOfTurn;
    }
    bool IsStoredInActiveOrders() const { return ActiveOrderDuration() >= 0; }

    /// Refuses a mod's write. Every other field takes any value.
    [[noreturn]] static void ValidateModSet_NumPieces();

    /// A blank card of the kind with this id, or null (`shared/model/orders/card_kinds.hpp`).
    static std::unique_ptr<CardGame> CreateFromToken(std::uint8_t token);
    virtual std::uint8_t GetToken() const = 0;
    virtual void Fields(BinaryIO& io);
    /// The form in a saved game: the fields of every kind, then the kind's own.
    virtual void SerializeCard(SerializeHelper h) = 0;
    /// The routine of a game's cards in a saved game. A card that no kind has fails as it is read.
    static void DoSerialize(SerializeHelper h, CardIDType cardID, ClonePtr<CardGame>& card);

    /// The fields of every kind, in wire order. A kind's binary form writes its own before them.
    void CommonFields(auto& io) {
        io("ID", ID, NoXml);
        io("InitialPieces", InitialPieces);
        io("MinimumPiecesPerTurn", MinimumPiecesPerTurn, Xml("MinPiecesPerTurn"));
        io("NumPieces", NumPieces);
        io("Weight", Weight, XmlAs(ExactDouble{1}));
    }

protected:
    CardGame(CardIDType id, int numPieces, int minPerTurn, double weight, int initialPieces)
        : ID(id),
          NumPieces(numPieces),
          MinimumPiecesPerTurn(minPerTurn),
          InitialPieces(initialPieces),
          Weight(weight) {}
    CardGame(const CardGame&) = default;
    CardGame& operator=(const CardGame&) = default;
};

/// Ties a class of settings to its row of the card table.
template <class Self, const CardType& Type>
class CardGameOf : public CardGame {
public:
    static constexpr const CardType& kType = Type;
    static constexpr CardIDType kCardID = Type.CardID;

    CardGameOf() : CardGameOf(0, 0, 0, 0) {}
    CardGameOf(int numPieces, int minPerTurn, double weight, int initialPieces)
        : CardGame(kCardID, numPieces, minPerTurn, weight, initialPieces) {}

    std::unique_ptr<CardGame> Clone() const final { return std::make_unique<Self>(static_cast<const Self&>(*this)); }
    std::uint8_t GetToken() const final { return static_cast<std::uint8_t>(kCardID.GetValue()); }

    /// The kind's own settings, which every form reads; a kind without any lists none.
    void OwnFields(auto&) {}
    void Fields(BinaryIO& io) final;
    void SerializeCard(SerializeHelper h) final;
    /// The order of a saved card's attributes: the common ones, then the kind's own as it lists them.
    static const XmlAttributeOrder& XmlOrder();
};

/// A card that stays in effect for some turns after it is played.
template <class Self, const CardType& Type, ActiveCardExpireBehaviorOptions Expiry>
class LastingCardGameOf : public CardGameOf<Self, Type> {
public:
    int Duration = 0;

    LastingCardGameOf() = default;
    LastingCardGameOf(int numPieces, int minPerTurn, double weight, int initialPieces, int duration)
        : CardGameOf<Self, Type>(numPieces, minPerTurn, weight, initialPieces), Duration(duration) {}

    int ActiveOrderDuration() const final { return Duration; }
    ActiveCardExpireBehaviorOptions ActiveCardExpireBehavior() const final { return Expiry; }
};

/// The cards that see through the fog wear off as a turn begins, those that change a rule as one ends.
template <class Self, const CardType& Type>
using SightCardGameOf = LastingCardGameOf<Self, Type, ActiveCardExpireBehaviorOptions::BeginningOfNextTurn>;
template <class Self, const CardType& Type>
using RuleCardGameOf = LastingCardGameOf<Self, Type, ActiveCardExpireBehaviorOptions::EndOfTurn>;

struct CardGameReinforcement final : CardGameOf<CardGameReinforcement, CardType::Reinforcement> {
    ReinforcementCardMode Mode = ReinforcementCardMode::Fixed;
    /// The armies that a card is worth for each territory held or turn passed: 0.5 is 50%.
    double ProgressivePercentage = 0;
    int FixedArmies = 0;

    CardGameReinforcement() = default;
    CardGameReinforcement(int numPieces, int minPerTurn, double weight, int initialPieces, ReinforcementCardMode mode,
                          double progressivePercentage, int fixedArmies)
        : CardGameOf(numPieces, minPerTurn, weight, initialPieces),
          Mode(mode),
          ProgressivePercentage(progressivePercentage),
          FixedArmies(fixedArmies) {}

    std::string PercentageAsString() const;
    std::string CustomDescription() const override;
    std::string FriendlyDescription() const override;
    void OwnFields(auto& io) {
        io("FixedArmies", FixedArmies);
        io("Mode", Mode, Xml("ReinforcementMode"));
        io("ProgressivePercentage", ProgressivePercentage, Xml("ProgressivePercent"), XmlAs(ExactDouble{0}));
    }
    static const XmlAttributeOrder& XmlOrder();
};

struct CardGameSpy final : SightCardGameOf<CardGameSpy, CardType::Spy> {
    bool CanSpyOnNeutral = false;

    CardGameSpy() = default;
    CardGameSpy(int numPieces, int minPerTurn, double weight, int initialPieces, int duration, bool canSpyOnNeutral)
        : LastingCardGameOf(numPieces, minPerTurn, weight, initialPieces, duration), CanSpyOnNeutral(canSpyOnNeutral) {}

    std::string CustomDescription() const override;
    std::string FriendlyDescription() const override;
    void OwnFields(auto& io) {
        io("CanSpyOnNeutral", CanSpyOnNeutral);
        io("Duration", Duration);
    }
};

/// The emergency blockade, which acts at once where the plain blockade waits for the end of the turn.
struct CardGameAbandon final : CardGameOf<CardGameAbandon, CardType::EmergencyBlockade> {
    double MultiplyAmount = 0;

    CardGameAbandon() = default;
    CardGameAbandon(int numPieces, int minPerTurn, double weight, int initialPieces, double multiplyAmount)
        : CardGameOf(numPieces, minPerTurn, weight, initialPieces), MultiplyAmount(multiplyAmount) {}

    std::string MultiplyPercentage() const;
    std::string CustomDescription() const override;
    std::string FriendlyDescription() const override;
    void OwnFields(auto& io) { io("MultiplyAmount", MultiplyAmount, XmlAs(ExactDouble{4})); }
};

struct CardGameOrderPriority final : CardGameOf<CardGameOrderPriority, CardType::OrderPriority> {
    using CardGameOf::CardGameOf;

    std::string FriendlyDescription() const override;
};

struct CardGameOrderDelay final : CardGameOf<CardGameOrderDelay, CardType::OrderDelay> {
    using CardGameOf::CardGameOf;

    std::string FriendlyDescription() const override;
};

struct CardGameAirlift final : CardGameOf<CardGameAirlift, CardType::Airlift> {
    using CardGameOf::CardGameOf;

    std::string FriendlyDescription() const override;
};

struct CardGameGift final : CardGameOf<CardGameGift, CardType::Gift> {
    using CardGameOf::CardGameOf;

    std::string FriendlyDescription() const override;
};

struct CardGameDiplomacy final : RuleCardGameOf<CardGameDiplomacy, CardType::Diplomacy> {
    using LastingCardGameOf::LastingCardGameOf;

    std::string CustomDescription() const override;
    std::string FriendlyDescription() const override;
    void OwnFields(auto& io) { io("Duration", Duration); }
};

struct CardGameSanctions final : RuleCardGameOf<CardGameSanctions, CardType::Sanctions> {
    /// The fraction of the income that is taken away.
    double Percentage = 0;

    CardGameSanctions() = default;
    CardGameSanctions(int numPieces, int minPerTurn, double weight, int initialPieces, int duration, double percentage)
        : LastingCardGameOf(numPieces, minPerTurn, weight, initialPieces, duration), Percentage(percentage) {}

    std::string PercentString() const;
    std::string CustomDescription() const override;
    std::string FriendlyDescription() const override;
    void OwnFields(auto& io) {
        io("Duration", Duration);
        io("Percentage", Percentage, XmlAs(ExactDouble{1}));
    }
};

struct CardGameReconnaissance final : SightCardGameOf<CardGameReconnaissance, CardType::Reconnaissance> {
    using LastingCardGameOf::LastingCardGameOf;

    std::string CustomDescription() const override;
    std::string FriendlyDescription() const override;
    void OwnFields(auto& io) { io("Duration", Duration); }
};

struct CardGameSurveillance final : SightCardGameOf<CardGameSurveillance, CardType::Surveillance> {
    using LastingCardGameOf::LastingCardGameOf;

    std::string CustomDescription() const override;
    std::string FriendlyDescription() const override;
    void OwnFields(auto& io) { io("Duration", Duration); }
};

struct CardGameBlockade final : CardGameOf<CardGameBlockade, CardType::Blockade> {
    double MultiplyAmount = 0;

    CardGameBlockade() = default;
    CardGameBlockade(int numPieces, int minPerTurn, double weight, int initialPieces, double multiplyAmount)
        : CardGameOf(numPieces, minPerTurn, weight, initialPieces), MultiplyAmount(multiplyAmount) {}

    std::string MultiplyPercentage() const;
    std::string CustomDescription() const override;
    std::string FriendlyDescription() const override;
    void OwnFields(auto& io) { io("MultiplyAmount", MultiplyAmount, XmlAs(ExactDouble{4})); }
};

struct CardGameBomb final : CardGameOf<CardGameBomb, CardType::Bomb> {
    using CardGameOf::CardGameOf;

    std::string CustomDescription() const override;
    std::string FriendlyDescription() const override;
};

}  // namespace quorvel
