#pragma once

#include <cstdint>

namespace quorvel {

/// What an attack in an Idle battle strikes.
enum class KelvBattleAttack : std::uint8_t {
    RandomTerritories = 1,
    NorthernTerritories,
    WesternTerritories,
    SouthernTerritories,
    EasternTerritories,
    LastTerritories,
    ArmyCamps,
    Mines,
    SmelterCrafters,
};

}  // namespace quorvel
