/*
 * Turns the settings of each kind of card into player-facing text and into their binary and XML
 * forms. Description joins the common fields with the text of the virtual CustomDescription, while
 * FriendlyDescription stands by itself. Both stored forms go through a kind's OwnFields and the
 * shared CommonFields, but the binary form takes the kind's own fields first and the XML form the
 * common ones. DoSerialize is the entry for saved games: when reading, it makes a blank card from
 * the id and then lets SerializeCard fill it.
 */
#include "shared/model/cards/card_game.hpp"

#include <stdexcept>
#include <vector>

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/foundation/text/phrases.hpp"
#include "shared/foundation/xml/xml_fields.hpp"

namespace quorvel {
namespace {

using SharedUtility::FormatWithNoun;

// The full stop is part of the result, so callers put this last in a sentence and add no stop of
// their own.
std::string ForTurns(int duration) {
    return "for " + FormatWithNoun(duration, "turn") + ".";
}

std::string LastsFor(int duration) {
    return "to last " + ForTurns(duration);
}

std::string ExactPercentage(double fraction) {
    return SharedUtility::DoubleToString(fraction * 100) + "%";
}

// The sentence is left open, because the plain blockade goes on to say when the card acts.
std::string BlockadeEffect(const std::string& percentage) {
    return "Play this card to change one of your territories to a neutral and multiply its armies by " + percentage;
}

/// How the pieces are handed out, as far as it is unusual.
std::vector<std::string> PieceRules(const CardGame& card) {
    // Only what departs from the ordinary is listed: no minimum, a weight of 1 and no initial
    // pieces give an empty list. A weight of 0 is listed, since the test is for exactly 1.
    std::vector<std::string> rules;
    if (card.MinimumPiecesPerTurn > 0) {
        rules.push_back("minimum " + FormatWithNoun(card.MinimumPiecesPerTurn, "piece") + " per turn");
    }
    if (card.Weight != 1) {
        rules.push_back("weight is " + SharedUtility::DoubleToString(card.Weight));
    }
    if (card.InitialPieces > 0) {
        rules.push_back("starts with " + FormatWithNoun(card.InitialPieces, "piece"));
    }
    return rules;
}

}  // namespace

// A bomb card with 4 pieces, weight 0.5 and 2 initial pieces gives "In 4 pieces to halve the
// number of armies in an adjacent territory (weight is 0.5, starts with 2 pieces)".
std::string CardGame::Description() const {
    std::string text = "In " + FormatWithNoun(NumPieces, "piece");
    // The joining space is added only along with a text, so a kind without settings leaves no
    // stray blank.
    if (const std::string custom = CustomDescription(); !custom.empty()) {
        text += " " + custom;
    }
    if (const std::vector<std::string> rules = PieceRules(*this); !rules.empty()) {
        text += " (" + SharedUtility::JoinStrings(rules, ", ") + ")";
    }
    return text;
}

void CardGame::ValidateModSet_NumPieces() {
    // The number of pieces is fixed once a game has its cards. The refusal is the host's, not a script error, so a
    // mod's hook that tries it is not reported as the mod's failure.
    throw std::logic_error("The method or operation is not implemented.");
}

// This is the common tail of the binary form; CardGameOf::Fields calls it after the kind's own
// fields.
void CardGame::Fields(BinaryIO& io) {
    CommonFields(io);
}

void CardGame::DoSerialize(SerializeHelper h, CardIDType cardID, ClonePtr<CardGame>& card) {
    if (h.IsDeserializing()) {
        // The lookup throws for an id outside the card table, so the narrowing cast below sees
        // only ids from the table. The XML form leaves out the ID field, so the new card has its
        // ID from its class's constructor.
        const CardType& type = CardType::GetByID(cardID);
        card = ClonePtr<CardGame>(std::shared_ptr(CreateFromToken(static_cast<std::uint8_t>(type.CardID.GetValue()))));
    }
    // When writing, the card must already be there, and cardID plays no part.
    card->SerializeCard(h);
}

namespace {

/// The names that a saved card's attributes have, in the order of the lists.
struct XmlNames : field::Looking {
    std::vector<std::string_view> Names;

    // OwnFields calls this as it would call a reader or writer, but the value is ignored: only the
    // name and the options count. Fields marked NoXml are skipped, and the rest are listed under
    // their XML names.
    template <class T, class... Option>
    void operator()(const char* name, T&, const Option&... options) {
        if constexpr (!field::Has<field::NoXmlTag, Option...>) {
            Names.emplace_back(field::XmlNameOf(name, options...));
        }
    }
};

/// The common attributes come first in a saved card, in an order of their own.
XmlAttributeOrder CommonFirst(std::initializer_list<std::string_view> own) {
    // These are XML names, so MinimumPiecesPerTurn stands here as "MinPiecesPerTurn". The order
    // differs from that of CommonFields, and a name changed there must be changed here too.
    XmlAttributeOrder order{.First = {"NumPieces", "MinPiecesPerTurn", "InitialPieces", "Weight"}};
    order.First.insert(order.First.end(), own.begin(), own.end());
    return order;
}

}  // namespace

template <class Self, const CardType& Type>
void CardGameOf<Self, Type>::Fields(BinaryIO& io) {
    // The cast picks the OwnFields of the kind, which hides the empty one in CardGameOf; a
    // template cannot be virtual. These fields must stay ahead of the common ones, as the order is
    // the wire format.
    static_cast<Self&>(*this).OwnFields(io);
    CardGame::Fields(io);
}

template <class Self, const CardType& Type>
void CardGameOf<Self, Type>::SerializeCard(SerializeHelper h) {
    XmlFields io(h);
    CommonFields(io);
    static_cast<Self&>(*this).OwnFields(io);
    // The fields were visited in the order of CommonFields and OwnFields, so a written card is
    // rearranged at the end. Self:: matters here: it finds a kind's own XmlOrder where there is
    // one, as for reinforcement cards.
    if (io.IsWriting()) {
        PutInOrder(io, Self::XmlOrder());
    }
}

template <class Self, const CardType& Type>
const XmlAttributeOrder& CardGameOf<Self, Type>::XmlOrder() {
    // Built once, on the first call. A blank card is needed only because OwnFields is a member;
    // its values are never used. For sanctions the list ends with Duration and Percentage, after
    // the four common names.
    static const XmlAttributeOrder order = [] {
        Self prototype;
        XmlNames own;
        prototype.OwnFields(own);
        XmlAttributeOrder listed = CommonFirst({});
        listed.First.insert(listed.First.end(), own.Names.begin(), own.Names.end());
        return listed;
    }();
    return order;
}

// Hides the version in CardGameOf, because the saved order puts the mode before the fixed armies
// while OwnFields visits FixedArmies first. A field added to OwnFields is not picked up here by
// itself.
const XmlAttributeOrder& CardGameReinforcement::XmlOrder() {
    static const XmlAttributeOrder order = CommonFirst({"ReinforcementMode", "FixedArmies", "ProgressivePercent"});
    return order;
}

std::string CardGameReinforcement::PercentageAsString() const {
    return fmt::format("{}%", TruncateToPercent(ProgressivePercentage));
}

std::string CardGameReinforcement::CustomDescription() const {
    switch (Mode) {
        case ReinforcementCardMode::Fixed:
            return FixedArmies == 1 ? "for 1 army" : fmt::format("for {} armies", FixedArmies);
        case ReinforcementCardMode::ProgressiveByNumberOfTerritories:
            return "for " + PercentageAsString() + " of the number of territories held";
        case ReinforcementCardMode::ProgressiveByTurnNumber:
            return "for " + PercentageAsString() + " of the number of turns passed";
    }
    // Reached when Mode holds a number that is none of the three enumerators, which the enum's
    // type allows.
    throw std::runtime_error("Need handler");
}

std::string CardGameReinforcement::FriendlyDescription() const {
    const std::string progressive = "Play this card to gain extra armies. The number of armies will be equal to ";
    switch (Mode) {
        case ReinforcementCardMode::Fixed:
            // The count is dropped for a single army: 1 gives "an extra army", 3 gives "an extra 3
            // armies".
            return "Play this card to gain an extra " +
                   (FixedArmies == 1 ? "army" : fmt::format("{} armies", FixedArmies));
        case ReinforcementCardMode::ProgressiveByNumberOfTerritories:
            return progressive + "the number of territories held by all players times " + PercentageAsString();
        case ReinforcementCardMode::ProgressiveByTurnNumber:
            return progressive + "the turn number times " + PercentageAsString();
    }
    throw std::runtime_error("Need handler");
}

std::string CardGameSpy::CustomDescription() const {
    // The second sentence starts with a space because LastsFor already ends in a full stop.
    return LastsFor(Duration) + (CanSpyOnNeutral ? " Can spy on neutral." : "");
}

std::string CardGameSpy::FriendlyDescription() const {
    return "Play this card to see all of your opponent's territories " + ForTurns(Duration);
}

std::string CardGameAbandon::MultiplyPercentage() const {
    return ExactPercentage(MultiplyAmount);
}

std::string CardGameAbandon::CustomDescription() const {
    return "to multiply armies by " + MultiplyPercentage();
}

std::string CardGameAbandon::FriendlyDescription() const {
    return BlockadeEffect(MultiplyPercentage());
}

// This kind has no settings of its own, so the fixed text of the card table serves.
std::string CardGameOrderPriority::FriendlyDescription() const {
    return std::string(CardType::OrderPriority.Description);
}

std::string CardGameOrderDelay::FriendlyDescription() const {
    return std::string(CardType::OrderDelay.Description);
}

std::string CardGameAirlift::FriendlyDescription() const {
    return "Play this card to do a one-time transfer between any two of your territories.";
}

std::string CardGameGift::FriendlyDescription() const {
    return "Play this card to give one of your territories and all armies on it to another player.  Most useful with "
           "teams.";
}

std::string CardGameDiplomacy::CustomDescription() const {
    return LastsFor(Duration);
}

std::string CardGameDiplomacy::FriendlyDescription() const {
    return "Play this card to prevent one player from attacking another " + ForTurns(Duration);
}

std::string CardGameSanctions::PercentString() const {
    return ExactPercentage(Percentage);
}

// A percentage of 0.5 over 2 turns gives "to reduce a player's income by 50% for 2 turns."; the
// stop comes from ForTurns, so FriendlyDescription adds none.
std::string CardGameSanctions::CustomDescription() const {
    return fmt::format("to reduce a player's income by {} {}", PercentString(), ForTurns(Duration));
}

std::string CardGameSanctions::FriendlyDescription() const {
    return "Play this card " + CustomDescription();
}

std::string CardGameReconnaissance::CustomDescription() const {
    return LastsFor(Duration);
}

std::string CardGameReconnaissance::FriendlyDescription() const {
    return "Play this card to see a territory and its adjacent territories through the fog " + ForTurns(Duration);
}

std::string CardGameSurveillance::CustomDescription() const {
    return LastsFor(Duration);
}

std::string CardGameSurveillance::FriendlyDescription() const {
    return "Play this card to see all of the territories in a bonus through the fog " + ForTurns(Duration);
}

// Formatted by ZkUtility::PercentageToString, where the emergency blockade uses ExactPercentage,
// so a change to one does not reach the other.
std::string CardGameBlockade::MultiplyPercentage() const {
    return ZkUtility::PercentageToString(MultiplyAmount);
}

std::string CardGameBlockade::CustomDescription() const {
    return "to multiply armies by " + MultiplyPercentage();
}

std::string CardGameBlockade::FriendlyDescription() const {
    return BlockadeEffect(MultiplyPercentage()) + " at the end of your turn.";
}

std::string CardGameBomb::CustomDescription() const {
    return "to halve the number of armies in an adjacent territory";
}

std::string CardGameBomb::FriendlyDescription() const {
    // The stop is added here because this kind's CustomDescription ends without one.
    return "Play this card " + CustomDescription() + ".";
}

// The forms of every kind of card.
template class CardGameOf<CardGameReinforcement, CardType::Reinforcement>;
// The bodies of Fields, SerializeCard and XmlOrder are in this source file alone, so a new kind
// needs a line here or the program will not link. Lasting kinds are also listed by CardGameOf, the
// base that declares those members.
template class CardGameOf<CardGameSpy, CardType::Spy>;
template class CardGameOf<CardGameAbandon, CardType::EmergencyBlockade>;
template class CardGameOf<CardGameOrderPriority, CardType::OrderPriority>;
template class CardGameOf<CardGameOrderDelay, CardType::OrderDelay>;
template class CardGameOf<CardGameAirlift, CardType::Airlift>;
template class CardGameOf<CardGameGift, CardType::Gift>;
template class CardGameOf<CardGameDiplomacy, CardType::Diplomacy>;
template class CardGameOf<CardGameSanctions, CardType::Sanctions>;
template class CardGameOf<CardGameReconnaissance, CardType::Reconnaissance>;
template class CardGameOf<CardGameSurveillance, CardType::Surveillance>;
template class CardGameOf<CardGameBlockade, CardType::Blockade>;
template class CardGameOf<CardGameBomb, CardType::Bomb>;

}  // namespace quorvel
