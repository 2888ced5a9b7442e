#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "shared/foundation/core/ids.hpp"

namespace quorvel {

/// The card ids as an enumeration, so that a `switch` can be checked to cover them all.
enum class CardKind : std::uint8_t {
    Reinforcement = 1,
    Spy,
    EmergencyBlockade,
    OrderPriority,
    OrderDelay,
    Airlift,
    Gift,
    Diplomacy,
    Sanctions,
    Reconnaissance,
    Surveillance,
    Blockade,
    Bomb,
};

/// One of the thirteen kinds of card, apart from the settings that a game gives it.
struct CardType {
    CardIDType CardID;
    std::string_view Name;
    std::string_view Description;

    /// The article that goes before `Name`.
    std::string_view AorAn() const;

    static const CardType Reinforcement, Spy, EmergencyBlockade, OrderPriority, OrderDelay, Airlift, Gift, Diplomacy,
        Sanctions, Reconnaissance, Surveillance, Blockade, Bomb;

    /// In order of id, as the table of kinds lists them (`shared/model/orders/card_kinds.hpp`).
    static std::span<const CardType> All();
    /// These two throw for an id that names no card.
    static const CardType& GetByID(CardIDType cardID);
    static CardKind KindOf(CardIDType cardID);
};

inline constexpr CardType CardType::Reinforcement{CardIDType(1), "Reinforcement Card",
                                                  "Play this card to gain additional armies to deploy."};
inline constexpr CardType CardType::Spy{
    CardIDType(2), "Spy Card", "Play this card to see all of a single opponent's territories through the fog."};
inline constexpr CardType CardType::EmergencyBlockade{
    CardIDType(3), "Emergency Blockade Card",
    "Play this card to change one of your territories to neutral and double its armies."};
inline constexpr CardType CardType::OrderPriority{
    CardIDType(4), "Order Priority Card", "Play this card to cause your first order to happen before your opponent's."};
inline constexpr CardType CardType::OrderDelay{
    CardIDType(5), "Order Delay Card", "Play this card to cause the orders after it to happen after your opponent's."};
inline constexpr CardType CardType::Airlift{
    CardIDType(6), "Airlift Card",
    "Play this card to do a one-time army transfer between any two of your territories."};
inline constexpr CardType CardType::Gift{
    CardIDType(7), "Gift Card",
    "Play this card to give a territory and all of its armies to another player.  This is most useful in team games."};
inline constexpr CardType CardType::Diplomacy{CardIDType(8), "Diplomacy Card",
                                              "Play this card to prevent one player from attacking another."};
inline constexpr CardType CardType::Sanctions{CardIDType(9), "Sanctions Card",
                                              "Play this card to reduce another player's income."};
inline constexpr CardType CardType::Reconnaissance{
    CardIDType(10), "Reconnaissance Card",
    "Play this card to see a territory and its adjacent territories through the fog."};
inline constexpr CardType CardType::Surveillance{
    CardIDType(11), "Surveillance Card", "Play this card to see all of the territories in a bonus through the fog."};
inline constexpr CardType CardType::Blockade{
    CardIDType(12), "Blockade Card",
    "Play this card to change one of your territories to neutral and double its armies at the end of your turn."};
inline constexpr CardType CardType::Bomb{CardIDType(13), "Bomb Card",
                                         "Play this card to halve the number of armies on an adjacent territory."};

}  // namespace quorvel
