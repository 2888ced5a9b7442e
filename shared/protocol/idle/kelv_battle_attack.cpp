/*
 * Looks up the wording for an attack in one constant table, which serves both the short name and
 * the longer description.
 */
#include "shared/protocol/idle/kelv_battle_attack.hpp"

#include <algorithm>
#include <stdexcept>

#include <fmt/format.h>

namespace quorvel::KelvBattleAttackData {
namespace {

using enum KelvBattleAttack;

struct Texts {
    KelvBattleAttack Attack;
    std::string_view Name;
    std::string_view Target;
};

// Rows are found by their Attack value, not by position, so their order is free, but each new
// enumerator needs a row or its lookup throws.
constexpr Texts kTexts[] = {
    {RandomTerritories, "Random", "5 random territories"},
    {NorthernTerritories, "Northern", "5 northern most territories"},
    {WesternTerritories, "Western", "5 western most territories"},
    {SouthernTerritories, "Southern", "5 southern most territories"},
    {EasternTerritories, "Eastern", "5 eastern most territories"},
    {LastTerritories, "Last", "5 highest numbered territories"},
    {ArmyCamps, "Army Camp", "an army camp"},
    {Mines, "Mines", "2 mines"},
    {SmelterCrafters, "Smelters", "2 smelters or crafters"},
};

// The reference stays valid because the table is static. A value without a row, such as 0, throws,
// since the enumeration starts at 1.
const Texts& TextsOf(KelvBattleAttack attack) {
    const Texts* texts = std::ranges::find(kTexts, attack, &Texts::Attack);
    if (texts == std::end(kTexts)) {
        throw std::runtime_error(fmt::format("attack {}", fmt::underlying(attack)));
    }
    return *texts;
}

}  // namespace

std::string_view GetString(KelvBattleAttack attack) {
    return TextsOf(attack).Name;
}

// ArmyCamps with capitalize set gives "Attack an army camp".
std::string Description(KelvBattleAttack attack, bool capitalize) {
    return fmt::format("{} {}", capitalize ? "Attack" : "attack", TextsOf(attack).Target);
}

}  // namespace quorvel::KelvBattleAttackData
