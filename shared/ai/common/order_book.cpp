/*
 * Keeps a turn's orders in one list, with tables of raw pointers into it that find the deployment
 * on a territory and the moves out of or into it. Each order has its own shared allocation, so the
 * pointers stay valid while the list grows. Callers may change a move in place through them, so
 * the armies left and the final list are worked out afresh on every request.
 */
#include "shared/ai/common/order_book.hpp"

#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/model/settings/game_settings.hpp"

namespace quorvel {

using namespace SharedUtility;

void OrderBook::AddDeployment(TerritoryIDType on, int armies) {
    // A second deployment to the same territory grows the first: 3 and then 4 leave a single order
    // for 7.
    if (GameOrderDeploy* deployment = ValueOrZero(_deployments, on)) {
        deployment->NumArmies = SaturatingAdd(deployment->NumArmies, armies);
    } else {
        _deployments.emplace(on, &Add<GameOrderDeploy>(_seat.PlayerID, armies, on));
    }
}

void OrderBook::AddMove(Move move) {
    // The argument is moved from here, so both tables must be filled from the stored order.
    Move& added = Add<Move>(std::move(move));
    _movesFrom[added.From].push_back(&added);
    _movesInto[added.To].push_back(&added);
}

void OrderBook::Reinforce(Move& move, int armies) {
    const int total = SaturatingAdd(move.NumArmies.NumArmies(), armies);
    // A move of 80 percent reinforced by 30 stops at 100, while a move of 80 armies becomes 110.
    move.NumArmies = move.NumArmies.WithCount(move.ByPercent ? std::min(total, 100) : total);
}

OrderBook::Move* OrderBook::FindMove(TerritoryIDType from, TerritoryIDType to) const {
    const auto moves = MovesFrom(from);
    const auto found = std::ranges::find(moves, to, &Move::To);
    return found == moves.end() ? nullptr : *found;
}

std::span<OrderBook::Move* const> OrderBook::MovesFrom(TerritoryIDType from) const {
    const MoveList* moves = GetValueOrNull(_movesFrom, from);
    return moves ? std::span(*moves) : std::span<Move* const>();
}

std::span<OrderBook::Move* const> OrderBook::MovesInto(TerritoryIDType to) const {
    const MoveList* moves = GetValueOrNull(_movesInto, to);
    return moves ? std::span(*moves) : std::span<Move* const>();
}

int OrderBook::ArmiesLeftOn(TerritoryIDType id) const {
    // Summed in 64 bits, so that large stacks cannot overflow before the result is clamped to an
    // int.
    std::int64_t armies = _seat.ArmiesOn(id).NumArmies();
    if (const GameOrderDeploy* deployment = ValueOrZero(_deployments, id)) {
        armies += deployment->NumArmies;
    }
    for (const Move* move : MovesFrom(id)) {
        // One percentage move makes the answer 0, however small it is and whatever else was
        // deployed here.
        if (move->ByPercent) {
            return 0;
        }
        armies -= move->NumArmies.NumArmies();
    }
    return SaturateToInt(armies);
}

SpecialUnitList OrderBook::UnitsLeftOn(TerritoryIDType id) const {
    return Where(_seat.ArmiesOn(id).SpecialUnits(), [&](const SpecialUnitPtr& unit) {
        return std::ranges::none_of(MovesFrom(id),
                                    [&](const Move* move) { return move->NumArmies.ContainsSpecialUnit(unit->ID); });
    });
}

OrderList OrderBook::Orders() const {
    // A move that was planned and never given an army would only say "0 armies transferred" in the turn.
    const OrderList sent = SharedUtility::Where(_orders, [](const OrderPtr& order) {
        const auto* move = order->TryAs<Move>();
        return !move || !move->NumArmies.IsEmpty();
    });
    return OrderBy(sent, &GameOrder::OccursInPhase);
}

AttackTransferEnum AllowedKindOfMove(AttackTransferEnum wanted, const GameSettings& settings) {
    // Anything but Attack is judged by the transfer-only setting; an ordinary move comes back
    // unchanged either way.
    const bool isOffered = wanted == AttackTransferEnum::Attack ? settings.AllowAttackOnly : settings.AllowTransferOnly;
    return isOffered ? wanted : AttackTransferEnum::AttackTransfer;
}

}  // namespace quorvel
