#pragma once

#include <optional>
#include <string>

#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/json/json_value.hpp"
#include "shared/foundation/records/fields.hpp"

namespace quorvel {

class BinaryIO;
class SerializeHelper;
class GameZk;

/// A whole card in a player's hand.
struct CardInstance {
    CardInstanceIDType ID;
    CardIDType CardID;
    /// What a Reinforcement card is worth. No other kind has a value.
    std::optional<int> Armies;

    /// Whether the two cards would do the same, whichever instances they are.
    bool ZkEquals(const CardInstance& other) const { return CardID == other.CardID && Armies == other.Armies; }
    bool operator==(const CardInstance&) const = default;
    std::string ToString() const;

    JsonValue SerializeJson() const;
    static CardInstance DeserializeJson(const JsonValue& json);

    void Fields(BinaryIO& io);
};

namespace NoParameterCardInstance {
/// A new card of any kind but Reinforcement.
CardInstance Create(CardIDType cardID);
}  // namespace NoParameterCardInstance

namespace ReinforcementCardInstance {
CardInstance Create(int armies);
void ValidateModSet_Armies(int armies);
}  // namespace ReinforcementCardInstance

/// The XML routine of a whole card. Only a reinforcement card has armies of its own.
void SerializeCardInstance(SerializeHelper h, CardInstance& card);

/// The cards that one player holds, whole and in pieces.
struct PlayerCards {
    PlayerIDType ID;
    Dictionary<CardIDType, int> Pieces;
    Dictionary<CardInstanceIDType, CardInstance> WholeCards;

    bool IsEmpty() const { return Pieces.empty() && WholeCards.empty(); }
    void AddWholeCard(const CardInstance& card);

    // Checks of what a mod writes.
    static void ValidateModSet_Pieces(const GameZk& game, const Dictionary<CardIDType, int>& pieces);
    static void ValidateModSet_WholeCards(const GameZk& game,
                                          const Dictionary<CardInstanceIDType, CardInstance>& cards);

    bool operator==(const PlayerCards&) const = default;
    std::string ToString() const;

    /// Saves hold a hand as the entry of its player's id.
    void Fields(auto& io) {
        io("ID", ID, NoXml);
        io("Pieces", Pieces);
        io("WholeCards", WholeCards, Xml("Whole"), XmlWith(WholeCardsXml));
    }

private:
    static void WholeCardsXml(SerializeHelper h, const char* name, Dictionary<CardInstanceIDType, CardInstance>& cards);
};

}  // namespace quorvel
