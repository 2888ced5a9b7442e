#pragma once

#include "shared/authority/turn/used_armies.hpp"
#include "shared/model/game/game_zk.hpp"
#include "shared/model/orders/attack_transfer.hpp"

namespace quorvel::ServerOrder {

struct Resolution {
    std::shared_ptr<GameOrderResult> Result;
    /// The armies of a move that was called off for its target. They stay at home, but have had their turn.
    Armies TurnedBack;
};

/// Decides what the order does, fighting its battle if it has one, and changes nothing. `fast` fights it with the
/// fast dice of a turn that has taken long to resolve.
Resolution CreateResult(const GameOrder& order, const GameZk& game, const GameStanding& standing,
                        const UsedArmies& usedArmies, bool fast);

/// Makes a result that a mod has changed possible again.
void ValidateAttackTransferResultModifiedByMod(const GameOrderAttackTransfer& move, const GameStanding& standing,
                                               GameOrderAttackTransferResult& result);

}  // namespace quorvel::ServerOrder
