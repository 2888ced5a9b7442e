#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "shared/foundation/core/ids.hpp"

namespace quorvel {

/// Every kind of card, a row each in order of id: the id, the constant of `CardKind` and of `CardType` that name
/// it, and its name and description. The enumeration and the constants below are made from these rows, so that a
/// new kind's identity is one row; its classes are a row of `CardKinds` (`shared/model/orders/card_kinds.hpp`),
/// which is checked against this table as the program is built.
// clang-format off
#define QUORVEL_CARD_KINDS(Row) \
    Row(1, Reinforcement, "Reinforcement Card", "Play this card to gain additional armies to deploy.") \
    Row(2, Spy, "Spy Card", "Play this card to see all of a single opponent's territories through the fog.") \
    Row(3, EmergencyBlockade, "Emergency Blockade Card", "Play this card to change one of your territories to neutral and double its armies.") \
    Row(4, OrderPriority, "Order Priority Card", "Play this card to cause your first order to happen before your opponent's.") \
    Row(5, OrderDelay, "Order Delay Card", "Play this card to cause the orders after it to happen after your opponent's.") \
    Row(6, Airlift, "Airlift Card", "Play this card to do a one-time army transfer between any two of your territories.") \
    Row(7, Gift, "Gift Card", "Play this card to give a territory and all of its armies to another player.  This is most useful in team games.") \
    Row(8, Diplomacy, "Diplomacy Card", "Play this card to prevent one player from attacking another.") \
    Row(9, Sanctions, "Sanctions Card", "Play this card to reduce another player's income.") \
    Row(10, Reconnaissance, "Reconnaissance Card", "Play this card to see a territory and its adjacent territories through the fog.") \
    Row(11, Surveillance, "Surveillance Card", "Play this card to see all of the territories in a bonus through the fog.") \
    Row(12, Blockade, "Blockade Card", "Play this card to change one of your territories to neutral and double its armies at the end of your turn.") \
    Row(13, Bomb, "Bomb Card", "Play this card to halve the number of armies on an adjacent territory.")
// clang-format on

/// The card ids as an enumeration, so that a `switch` can be checked to cover them all.
enum class CardKind : std::uint8_t {
#define QUORVEL_CARD_KIND_ENUMERATOR(id, kind, name, description) kind = id,
    QUORVEL_CARD_KINDS(QUORVEL_CARD_KIND_ENUMERATOR)
#undef QUORVEL_CARD_KIND_ENUMERATOR
};

/// How many kinds of card there are.
inline constexpr int kCardKindCount = 0
#define QUORVEL_CARD_KIND_COUNT(id, kind, name, description) +1
    QUORVEL_CARD_KINDS(QUORVEL_CARD_KIND_COUNT)
#undef QUORVEL_CARD_KIND_COUNT
    ;

/// One of the kinds of card, apart from the settings that a game gives it.
struct CardType {
    CardIDType CardID;
    std::string_view Name;
    std::string_view Description;

    /// The article that goes before `Name`.
    std::string_view AorAn() const;

#define QUORVEL_CARD_TYPE_DECLARATION(id, kind, name, description) static const CardType kind;
    QUORVEL_CARD_KINDS(QUORVEL_CARD_TYPE_DECLARATION)
#undef QUORVEL_CARD_TYPE_DECLARATION

    /// In order of id, as the table of kinds lists them (`shared/model/orders/card_kinds.hpp`).
    static std::span<const CardType> All();
    /// These two throw for an id that names no card.
    static const CardType& GetByID(CardIDType cardID);
    static CardKind KindOf(CardIDType cardID);
};

#define QUORVEL_CARD_TYPE_DEFINITION(id, kind, name, description) \
    inline constexpr CardType CardType::kind{CardIDType(id), name, description};
QUORVEL_CARD_KINDS(QUORVEL_CARD_TYPE_DEFINITION)
#undef QUORVEL_CARD_TYPE_DEFINITION

}  // namespace quorvel
