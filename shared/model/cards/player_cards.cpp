/*
 * Stores a player's cards as JSON, binary and XML, and checks the values that mods set on them.
 * One CardInstance type serves for all kinds: Armies is filled for a reinforcement card and empty
 * for the others. The JSON and binary forms go by whether Armies is present, the XML form by the
 * CardID, so the two must agree. The ValidateModSet methods change nothing and throw at the first
 * value that breaks a rule.
 */
#include "shared/model/cards/player_cards.hpp"

#include <nlohmann/json.hpp>

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/xml/serialize_helper.hpp"
#include "shared/model/cards/card_game.hpp"
#include "shared/model/cards/card_type.hpp"
#include "shared/model/game/game_zk.hpp"
#include "shared/model/settings/game_settings.hpp"

namespace quorvel {
namespace {

// The token opens the binary form of a card and tells whether an army count follows, so these
// values are part of the wire format.
constexpr std::uint8_t kNoParameterToken = 1;
constexpr std::uint8_t kReinforcementToken = 2;
constexpr int kMostArmiesFromMod = 1000;

void Require(bool condition, const std::string& complaint) {
    if (!condition) {
        throw std::runtime_error(complaint);
    }
}

}  // namespace

std::string CardInstance::ToString() const {
    const std::string text = fmt::format("ID={}, CardID={}", ID, CardID);
    return Armies ? fmt::format("{}, Armies={}", text, *Armies) : text;
}

JsonValue CardInstance::SerializeJson() const {
    JsonValue json = {{"CardInstanceID", ID.ToString()}, {"CardID", CardID.GetValue()}};
    if (Armies) {
        json["Armies"] = *Armies;
    }
    return json;
}

CardInstance CardInstance::DeserializeJson(const JsonValue& json) {
    using namespace JsonValueUtility;
    const CardInstanceIDType id(Guid::Parse(GetStringOrThrow(json, "CardInstanceID")));
    // The presence of "Armies" alone makes this a reinforcement card; "CardID" is then not read.
    if (FindMember(json, "Armies")) {
        return {id, CardType::Reinforcement.CardID, GetIntOrThrow(json, "Armies")};
    }
    return {id, CardIDType(GetIntOrThrow(json, "CardID"))};
}

void CardInstance::Fields(BinaryIO& io) {
    // When writing, this value goes out; when reading, it is replaced by the token that comes in,
    // and the branches below follow that.
    std::uint8_t token = Armies ? kReinforcementToken : kNoParameterToken;
    io(token);
    if (token == kReinforcementToken) {
        // A reader may start from an empty card, so the optional is filled first to give the count
        // a place to go.
        io(Armies ? *Armies : Armies.emplace());
    } else if (token != kNoParameterToken) {
        BinaryIO::UnexpectedToken(token);
    } else if (io.IsReading()) {
        // Clears a count left over from the card's earlier contents, which would make it look like
        // a reinforcement card.
        Armies.reset();
    }
    io("CardID", CardID);
    io("ID", ID);
}

CardInstance NoParameterCardInstance::Create(CardIDType cardID) {
    return {CardInstanceIDType(Guid::NewGuid()), cardID};
}

CardInstance ReinforcementCardInstance::Create(int armies) {
    return {CardInstanceIDType(Guid::NewGuid()), CardType::Reinforcement.CardID, armies};
}

void ReinforcementCardInstance::ValidateModSet_Armies(int armies) {
    Require(armies >= 0, "ReinforcementCardInstance armies negative");
    Require(armies <= kMostArmiesFromMod, "ReinforcementCardInstance armies cannot be greater than 1000");
}

void PlayerCards::AddWholeCard(const CardInstance& card) {
    // The key is the card's own ID, the match that ValidateModSet_WholeCards insists on.
    SharedUtility::Add(WholeCards, card.ID, card);
}

void PlayerCards::ValidateModSet_Pieces(const GameZk& game, const Dictionary<CardIDType, int>& pieces) {
    const CardGames& inPlay = game.LinkedSettings().Cards;
    for (const auto& [cardID, count] : pieces) {
        // This comes before the lookup by at(), which needs the card to be in play.
        Require(inPlay.contains(cardID), fmt::format("Card piece {} cardID is invalid", cardID));
        // A full set is refused: with NumPieces at 5, counts from 0 to 4 pass.
        Require(count < inPlay.at(cardID)->NumPieces, fmt::format("Card piece {} has too many pieces", cardID));
        Require(count >= 0, fmt::format("Card piece {} is negative", cardID));
    }
}

void PlayerCards::ValidateModSet_WholeCards(const GameZk& game,
                                            const Dictionary<CardInstanceIDType, CardInstance>& cards) {
    for (const auto& [id, card] : cards) {
        Require(id == card.ID, fmt::format("Card {} ID does not match", id));
        Require(game.LinkedSettings().Cards.contains(card.CardID), fmt::format("Card {} cardID is invalid", id));
        if (card.CardID == CardType::Reinforcement.CardID) {
            // Must come before the range checks, which dereference Armies.
            Require(card.Armies.has_value(), "Card must be ReinforcementCardInstance");
            Require(*card.Armies >= 0, "Reinforcement card cannot be negative");
            Require(*card.Armies <= kMostArmiesFromMod, "Reinforcement card cannot be greater than 1000");
        } else {
            Require(!card.Armies, "Card must be NoParameterCardInstance");
        }
    }
}

std::string PlayerCards::ToString() const {
    std::string text = fmt::format("PlayerID={}", ID);
    for (const auto& [cardID, count] : Pieces) {
        text += fmt::format(" Card ID {} has {} pieces.  ", cardID, count);
    }
    for (const CardInstance& card : Values(WholeCards)) {
        text += " WholeCard: " + card.ToString();
    }
    return text;
}

void SerializeCardInstance(SerializeHelper h, CardInstance& card) {
    h.Attribute("ID", card.ID);
    h.Attribute("CardID", card.CardID);
    // CardID is handled first because, when reading, it decides whether an army count is expected.
    if (card.CardID == CardType::Reinforcement.CardID) {
        // When writing, value() throws for a reinforcement card without a count; when reading,
        // emplace() makes room for it.
        h.Attribute("Armies", h.IsSerializing() ? card.Armies.value() : card.Armies.emplace());
    }
}

void PlayerCards::WholeCardsXml(SerializeHelper h, const char* name,
                                Dictionary<CardInstanceIDType, CardInstance>& cards) {
    h.DictionarySC(name, cards, SerializeCardInstance);
}

}  // namespace quorvel
