#pragma once

#include <cstdint>
#include <vector>

#include "shared/foundation/core/ids.hpp"
#include "shared/protocol/idle/kelv_battle.hpp"
#include "shared/protocol/idle/kelv_battle_attack.hpp"

namespace quorvel {

class KelvPlayer;
class KelvSession;

/// Whom a player's attacks go to. Not on the wire.
enum class KelvBattleTargetMode : std::int32_t {
    MostTerritories,
    MostArmiesPerSec,
    FewestUnconqueredArmies,
    Random,
    Clanmates
};

namespace KelvBattleAttackData {

/// Never `Clanmates`.
KelvBattleTargetMode RandomTargetMode(bool allowFewestUnconquered);
/// The territories of the session's human player that the attack would take, in the order it takes them.
std::vector<TerritoryIDType> AttackTerrs(KelvBattleAttack attack, const KelvSession& session);

}  // namespace KelvBattleAttackData

namespace KelvBattleSession {

/// Takes the attacked territories out of the local session, leaving them at a cost that adds up to the attack's
/// strength, softened by the player's protection: how many it took.
int EnforceAttack(KelvSession& session, const KelvBattle& battle, KelvBattleAttack attack, const KelvPlayer& player);

}  // namespace KelvBattleSession
}  // namespace quorvel
