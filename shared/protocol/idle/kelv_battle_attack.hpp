#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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

namespace KelvBattleAttackData {

/// "Northern"
std::string_view GetString(KelvBattleAttack attack);
/// "attack 5 northern most territories"
std::string Description(KelvBattleAttack attack, bool capitalize);

}  // namespace KelvBattleAttackData
}  // namespace quorvel
