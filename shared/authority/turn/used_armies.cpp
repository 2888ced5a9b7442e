/*
 * Keeps a tally, per territory, of armies spent this turn. Recording an order's result adds to or
 * rewrites an entry, and availability is the standing less that entry and the guard. A territory
 * without an entry has spent nothing.
 */
#include "shared/authority/turn/used_armies.hpp"

#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/model/orders/attack_transfer.hpp"
#include "shared/model/orders/card_plays.hpp"

namespace quorvel {

Armies UsedArmies::Available(const TerritoryStanding& territory) const {
    const Armies guard(_settings.OneArmyMustStandGuardOneOrZero());
    return territory.NumArmies.Subtract(SharedUtility::ValueOrZero(_storage, territory.ID)).Subtract(guard);
}

void UsedArmies::MarkUsed(TerritoryIDType territoryID, const Armies& armies) {
    Armies& used = _storage[territoryID];
    used = used.Add(armies);
}

void UsedArmies::Record(const GameOrder& order, const GameOrderResult& orderResult) {
    if (const auto* airlift = order.TryAs<GameOrderPlayCardAirlift>()) {
        MarkUsed(airlift->ToTerritoryID, orderResult.As<GameOrderPlayCardAirliftResult>().GetArmiesAirlifted());
        return;
    }
    const auto* move = order.TryAs<GameOrderAttackTransfer>();
    if (!move) {
        return;
    }
    const auto& result = orderResult.As<GameOrderAttackTransferResult>();
    if (result.IsNullified()) {
        return;
    }
    // A transfer tires its armies where they arrive, whatever the multi-attack setting.
    if (!result.IsAttack) {
        MarkUsed(move->To, result.ActualArmies);
        return;
    }
    // Under multi-attack nobody tires; otherwise the survivors do, so 10 attackers who lose 4
    // leave 6 tired.
    const Armies tired = _settings.MultiAttack ? Armies() : result.ActualArmies.Subtract(result.AttackingArmiesKilled);
    if (result.IsSuccessful) {
        // Assigned, not added: the old entry counted the defenders, whose tally must not carry
        // over to the conquerors.
        _storage[move->To] = tired;
        return;
    }
    MarkUsed(move->From, tired);
    // Defenders who have already moved are the first to fall.
    if (Armies* defenders = SharedUtility::GetValueOrNull(_storage, move->To)) {
        *defenders = defenders->Subtract(result.DefendingArmiesKilled);
    }
}

}  // namespace quorvel
