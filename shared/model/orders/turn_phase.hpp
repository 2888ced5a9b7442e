#pragma once

#include <array>
#include <cstdint>

namespace quorvel {

/// When in a turn an order is carried out. Phases compare by value, and a mod's order may name one in between.
enum class TurnPhase : std::uint8_t {
    Purchase = 0,
    CardsWearOff = 5,
    Discards = 10,
    OrderPriorityCards = 12,
    SpyingCards = 15,
    ReinforcementCards = 20,
    Deploys = 25,
    BombCards = 30,
    EmergencyBlockadeCards = 37,
    Airlift = 43,
    Gift = 47,
    Attacks = 50,
    BlockadeCards = 60,
    DiplomacyCards = 75,
    SanctionCards = 80,
    ReceiveCards = 100,
};

namespace TurnPhases {

/// The passes of a turn. Each takes the waiting orders of its own phase and of earlier ones, so purchases go in the
/// first. Only mods' orders use pass 17.
inline constexpr std::array All{
    TurnPhase::CardsWearOff,
    TurnPhase::Discards,
    TurnPhase::OrderPriorityCards,
    TurnPhase::SpyingCards,
    TurnPhase{17},
    TurnPhase::ReinforcementCards,
    TurnPhase::Deploys,
    TurnPhase::BombCards,
    TurnPhase::EmergencyBlockadeCards,
    TurnPhase::Airlift,
    TurnPhase::Gift,
    TurnPhase::Attacks,
    TurnPhase::BlockadeCards,
    TurnPhase::DiplomacyCards,
    TurnPhase::SanctionCards,
    TurnPhase::ReceiveCards,
};

}  // namespace TurnPhases
}  // namespace quorvel
