/*
 * Puts the bot's orders for a turn into the sequence in which they will be issued: deployments
 * first, then one pick at a time until no order is left. Each pick sorts attacks and transfers
 * into lists by target owner, threat and strength, orders those lists, and takes the first move of
 * the first list that still has one. An Order Priority or Order Delay card may be slipped in ahead
 * of the moves it serves, and a chosen move may give way to an attack on the opponent beside its
 * target. PickInTurn does this with a single classification, while GetNextMove repeats the whole
 * classification for each pick; both must keep the same list order. Picks are judged against a
 * copy of the visible map, and the effect of each picked move goes to the working map.
 */
#include "shared/ai/search_bot/strategy/moves_scheduler.hpp"

#include <unordered_map>

#include "shared/ai/ai_log.hpp"
#include "shared/ai/search_bot/bot_main.hpp"
#include "shared/ai/search_bot/evaluation/map_updaters.hpp"
#include "shared/ai/search_bot/evaluation/territory_values.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/model/orders/card_plays.hpp"
#include "shared/model/settings/game_settings.hpp"

namespace quorvel::Veduridevev {
namespace {

int Power(const BotOrderAttackTransfer& move) {
    return move.Armies.AttackPowerOr(10);
}

std::vector<MovePtr> ByPower(const std::vector<MovePtr>& moves) {
    return MovesScheduler::ScheduleAttacksAttackingArmies(moves);
}

// Copies the order pointers, so both vectors share the same orders. The two arguments must be
// different vectors, because inserting a vector's own range into itself is undefined.
void Append(std::vector<BotOrderPtr>& to, const auto& from) {
    to.insert(to.end(), from.begin(), from.end());
}

}  // namespace

std::vector<MovePtr> MovesScheduler::ScheduleAttacksAttackingArmies(const std::vector<MovePtr>& attackTransferMoves) {
    return SelectionSort(attackTransferMoves, [](const MovePtr& move) { return Power(*move); });
}

std::vector<MovePtr> MovesScheduler::ScheduleCrushingAttackToSlipperyTerritory(
    const std::vector<MovePtr>& attacks) const {
    return SelectionSort(attacks,
                         [this](const MovePtr& move) { return GetSlipperyOpponentTerritoryNumber(*move->To); });
}

// The flag only flips the sign of the key, which reverses the order by distance. The distance is
// held in 64 bits so that negating a narrower value cannot overflow.
std::vector<MovePtr> MovesScheduler::SortExpansionMovesOpponentDistance(const std::vector<MovePtr>& moves,
                                                                        bool reverse) {
    return SelectionSort(moves, [reverse](const MovePtr& move) {
        const std::int64_t distance = move->To->DirectDistanceToOpponentBorder;
        return reverse ? distance : -distance;
    });
}

// Moves whose target touches exactly one of our territories go to the back. Within both groups the
// incoming order is kept.
std::vector<MovePtr> MovesScheduler::ScheduleDelayAttacks(const std::vector<MovePtr>& moves) {
    std::vector<MovePtr> first;
    std::vector<MovePtr> last;
    for (const MovePtr& move : moves) {
        (move->To->GetOwnedNeighbors().size() == 1 ? last : first).push_back(move);
    }
    first.insert(first.end(), last.begin(), last.end());
    return first;
}

// Deployments are split off first, so the picking loops see only the other orders. An order that
// is neither a deployment nor a move still gets its turn, once the lists offer nothing more.
Moves MovesScheduler::GetSortedMoves(const std::vector<BotOrderPtr>& movesSoFar) {
    // Scheduling changes the working map alone.
    const BotMain::RememberedIncomes incomes(_state);
    Moves result;
    Append(result.Orders, GetSortedDeployment(movesSoFar));
    std::vector<BotOrderPtr> unhandled;
    for (const BotOrderPtr& order : movesSoFar) {
        if (!dynamic_cast<const BotOrderDeploy*>(order.get())) {
            unhandled.push_back(order);
        }
    }
    // Taken before the first pick and not updated afterwards, so each pick reads owners and
    // neighbours as they stood when scheduling began.
    const MapPtr movesMap = _state.VisibleMap->GetMapCopy();
    // On true, every order has been consumed and the result is complete. On false, neither the
    // orders nor the result has been touched, so the loop below can start from the same state.
    if (PickInTurn(unhandled, *movesMap, result)) {
        return result;
    }
    while (!unhandled.empty()) {
        BotOrderPtr next = GetNextMove(unhandled, *movesMap);
        // A card play is created during the pick and is not among the unhandled orders, so nothing
        // is erased for it. The loop still ends, because choosing a card sets a flag that keeps
        // its kind from being chosen again.
        if (const auto found = std::ranges::find(unhandled, next); found != unhandled.end()) {
            unhandled.erase(found);
        }
        result.AddOrder(next);
        if (const auto* move = dynamic_cast<const BotOrderAttackTransfer*>(next.get())) {
            MapUpdater::UpdateMap(_state, *move);
        }
    }
    return result;
}

// Deployments next to an opponent come first. Both groups keep their incoming order.
std::vector<BotOrderPtr> MovesScheduler::GetSortedDeployment(const std::vector<BotOrderPtr>& allOrders) const {
    std::vector<BotOrderPtr> front;
    std::vector<BotOrderPtr> rest;
    for (const BotOrderPtr& order : allOrders) {
        if (const auto* deploy = dynamic_cast<const BotOrderDeploy*>(order.get())) {
            (deploy->Territory->HasOpponentNeighbor() ? front : rest).push_back(order);
        }
    }
    Append(front, rest);
    return front;
}

// FillMoveTypes only appends, so without this a second pick would find moves that were already
// handled. A new list has to be added here as well as to the sequences in GetNextMove and
// PickInTurn.
void MovesScheduler::ClearMoves() {
    for (MoveList* list :
         {&EarlyAttacks, &SupportMovesWhereOpponentMightBreak, &SupportMovesWhereOpponentMightGetAGoodAttack,
          &CrushingAttackMovesToSlipperyTerritories, &SupportMovesWhereOpponentMightAttack, &DelayAttackMoves,
          &SafeAttackMovesWithGoodAttack, &NormalSupportMoves, &BigExpansionMovesNonAttack, &TransferMoves,
          &NonOpponentBorderingSmallExpansionMovesNonAttack, &OpponentBorderingSmallExpansionMovesNonAttack,
          &BigExpansionMovesWithAttack, &NonOpponentBorderingSmallExpansionMovesWithAttack,
          &OpponentBorderingSmallExpansionMovesWithAttack, &SafeAttackMovesWithPossibleBadAttack, &RiskyAttackMoves,
          &TransferingExpansionMoves, &SnipeMoves}) {
        list->clear();
    }
}

// Builds one order per held card but plays nothing yet; a card counts as played only when Chosen
// receives it. The lists are rebuilt on every pick, hence the clearing at the start.
void MovesScheduler::MakeCardPlays() {
    OrderPriorityCardPlays.clear();
    OrderDelayCardPlays.clear();
    for (const Card& card : _state.Cards_.GetCards(CardTypes::OrderPriority)) {
        AILog::Log("MovesScheduler", "Playing order priority card {}", card.CardInstanceId);
        OrderPriorityCardPlays.push_back(std::make_shared<BotOrderGeneric>(
            std::make_shared<GameOrderPlayCardOrderPriority>(card.CardInstanceId, _state.MyID())));
    }
    for (const Card& card : _state.Cards_.GetCards(CardTypes::OrderDelay)) {
        AILog::Log("MovesScheduler", "Playing order delay card {}", card.CardInstanceId);
        OrderDelayCardPlays.push_back(std::make_shared<BotOrderGeneric>(
            std::make_shared<GameOrderPlayCardOrderDelay>(card.CardInstanceId, _state.MyID())));
    }
}

// Transfers, transferring expansions and snipes are left in the order in which they were filled
// in.
void MovesScheduler::SortMoveTypes() {
    EarlyAttacks = ByPower(EarlyAttacks);
    SupportMovesWhereOpponentMightBreak = ByPower(SupportMovesWhereOpponentMightBreak);
    // The slippery number is sorted last and is therefore the leading key; power has been applied
    // before it.
    CrushingAttackMovesToSlipperyTerritories =
        ScheduleCrushingAttackToSlipperyTerritory(ByPower(CrushingAttackMovesToSlipperyTerritories));
    SupportMovesWhereOpponentMightGetAGoodAttack = ByPower(SupportMovesWhereOpponentMightGetAGoodAttack);
    SupportMovesWhereOpponentMightAttack = ByPower(SupportMovesWhereOpponentMightAttack);
    DelayAttackMoves = ScheduleDelayAttacks(DelayAttackMoves);
    SafeAttackMovesWithGoodAttack = ByPower(SafeAttackMovesWithGoodAttack);
    NormalSupportMoves = ByPower(NormalSupportMoves);
    // Here power is sorted last and leads over distance. Big expansions pass false for the
    // distance order, while the small ones that are sorted by distance pass true.
    BigExpansionMovesNonAttack = ByPower(SortExpansionMovesOpponentDistance(BigExpansionMovesNonAttack, false));
    NonOpponentBorderingSmallExpansionMovesNonAttack =
        ByPower(SortExpansionMovesOpponentDistance(NonOpponentBorderingSmallExpansionMovesNonAttack, true));
    OpponentBorderingSmallExpansionMovesNonAttack = ByPower(OpponentBorderingSmallExpansionMovesNonAttack);
    BigExpansionMovesWithAttack = ByPower(SortExpansionMovesOpponentDistance(BigExpansionMovesWithAttack, false));
    NonOpponentBorderingSmallExpansionMovesWithAttack =
        ByPower(SortExpansionMovesOpponentDistance(NonOpponentBorderingSmallExpansionMovesWithAttack, true));
    OpponentBorderingSmallExpansionMovesWithAttack =
        ByPower(SortExpansionMovesOpponentDistance(OpponentBorderingSmallExpansionMovesWithAttack, true));
    SafeAttackMovesWithPossibleBadAttack = ByPower(SafeAttackMovesWithPossibleBadAttack);
    RiskyAttackMoves = ByPower(RiskyAttackMoves);
}

// Builds the full sequence but uses only its first entry. The next call starts over with the
// orders that remain, which is why the lists are cleared and filled each time.
BotOrderPtr MovesScheduler::GetNextMove(const std::vector<BotOrderPtr>& unhandledMoves, const BotMap& movesMap) {
    ClearMoves();
    FillMoveTypes(unhandledMoves, movesMap);
    std::vector<BotOrderPtr> semiSorted;
    MakeCardPlays();
    SortMoveTypes();

    // The card is worth playing only while a move that gains from going early is waiting. If no
    // such card is held, nothing is appended and the first urgent move leads.
    if (!OrderPrioPlayed && (!EarlyAttacks.empty() || !SupportMovesWhereOpponentMightAttack.empty() ||
                             !CrushingAttackMovesToSlipperyTerritories.empty())) {
        Append(semiSorted, OrderPriorityCardPlays);
    }
    Append(semiSorted, EarlyAttacks);
    Append(semiSorted, SupportMovesWhereOpponentMightBreak);
    Append(semiSorted, CrushingAttackMovesToSlipperyTerritories);
    Append(semiSorted, SupportMovesWhereOpponentMightGetAGoodAttack);
    Append(semiSorted, SupportMovesWhereOpponentMightAttack);
    // This entry can reach the front only when all the lists above are empty, so the delay card
    // follows the urgent moves and precedes everything that can wait.
    if (!OrderDelayPlayed && !RiskyAttackMoves.empty()) {
        Append(semiSorted, OrderDelayCardPlays);
    }
    for (const MoveList* list :
         {&DelayAttackMoves, &SafeAttackMovesWithGoodAttack, &NormalSupportMoves, &BigExpansionMovesNonAttack,
          &TransferMoves, &NonOpponentBorderingSmallExpansionMovesNonAttack,
          &OpponentBorderingSmallExpansionMovesNonAttack, &BigExpansionMovesWithAttack,
          &NonOpponentBorderingSmallExpansionMovesWithAttack, &OpponentBorderingSmallExpansionMovesWithAttack,
          &TransferingExpansionMoves, &SnipeMoves, &SafeAttackMovesWithPossibleBadAttack, &RiskyAttackMoves}) {
        Append(semiSorted, *list);
    }
    // Reached when the remaining orders fit no list, for example orders that are not moves. They
    // are then taken in their incoming order.
    if (semiSorted.empty()) {
        return unhandledMoves.front();
    }
    return Chosen(semiSorted.front(), movesMap, unhandledMoves);
}

// Turns the front entry into the actual pick. Playing a card sets its flag, so at most one card of
// each kind is chosen even if several are held. A move next to an opponent may be replaced; the
// move it displaces stays unhandled and comes up again at a later pick.
BotOrderPtr MovesScheduler::Chosen(const BotOrderPtr& item, const BotMap& movesMap,
                                   const std::vector<BotOrderPtr>& unhandledMoves) {
    if (const auto* generic = dynamic_cast<const BotOrderGeneric*>(item.get())) {
        if (generic->Order->TryAs<GameOrderPlayCardOrderPriority>()) {
            OrderPrioPlayed = true;
        } else if (generic->Order->TryAs<GameOrderPlayCardOrderDelay>()) {
            OrderDelayPlayed = true;
        }
    }
    if (const auto* move = dynamic_cast<const BotOrderAttackTransfer*>(item.get())) {
        if (!movesMap.Territory(move->To->ID).GetOpponentNeighbors().empty()) {
            if (MovePtr substitute = GetSubstituteMove(*move, movesMap, unhandledMoves)) {
                return substitute;
            }
        }
    }
    return item;
}

bool MovesScheduler::PickInTurn(std::vector<BotOrderPtr>& unhandled, const BotMap& movesMap, Moves& result) {
    // What puts a move in a list and orders the lists is the move itself, the visible map and its copy that the
    // picks read; a pick changes only the working map.
    std::unordered_map<const BotOrder*, bool> picked;
    for (const BotOrderPtr& order : unhandled) {
        if (const auto* move = dynamic_cast<const BotOrderAttackTransfer*>(order.get())) {
            // Classification reads armies through the move's own territories. If those belonged to
            // another map, such as the working map that each pick changes, one classification
            // would not hold for the whole loop.
            if (move->From->Parent != _state.VisibleMap.get() || move->To->Parent != _state.VisibleMap.get()) {
                return false;
            }
        }
        // Progress is tracked by order pointer, so the same order listed twice could not be told
        // apart. The slower loop copes with that, since it erases one entry at a time.
        if (!picked.emplace(order.get(), false).second) {
            return false;
        }
    }
    ClearMoves();
    FillMoveTypes(unhandled, movesMap);
    SortMoveTypes();

    // The lists before the Order Delay card and those after it, each in the order of the picks, and how many moves of
    // the lists that decide whether a card is played are still to pick.
    std::vector<MovePtr> urgent;
    std::vector<MovePtr> rest;
    for (const MoveList* list :
         {&EarlyAttacks, &SupportMovesWhereOpponentMightBreak, &CrushingAttackMovesToSlipperyTerritories,
          &SupportMovesWhereOpponentMightGetAGoodAttack, &SupportMovesWhereOpponentMightAttack}) {
        urgent.insert(urgent.end(), list->begin(), list->end());
    }
    for (const MoveList* list :
         {&DelayAttackMoves, &SafeAttackMovesWithGoodAttack, &NormalSupportMoves, &BigExpansionMovesNonAttack,
          &TransferMoves, &NonOpponentBorderingSmallExpansionMovesNonAttack,
          &OpponentBorderingSmallExpansionMovesNonAttack, &BigExpansionMovesWithAttack,
          &NonOpponentBorderingSmallExpansionMovesWithAttack, &OpponentBorderingSmallExpansionMovesWithAttack,
          &TransferingExpansionMoves, &SnipeMoves, &SafeAttackMovesWithPossibleBadAttack, &RiskyAttackMoves}) {
        rest.insert(rest.end(), list->begin(), list->end());
    }
    const auto count = [](const MoveList& list) { return list.size(); };
    std::size_t priorityLeft = count(EarlyAttacks) + count(SupportMovesWhereOpponentMightAttack) +
                               count(CrushingAttackMovesToSlipperyTerritories);
    std::size_t riskyLeft = count(RiskyAttackMoves);
    // Marks the moves that decide on a card: 1 for those that justify Order Priority, 2 for the
    // risky attacks that justify Order Delay. A move lies in at most one list, so no mark
    // overwrites another.
    std::unordered_map<const BotOrder*, int> kind;
    for (const MovePtr& move : EarlyAttacks) {
        kind[move.get()] = 1;
    }
    for (const MovePtr& move : SupportMovesWhereOpponentMightAttack) {
        kind[move.get()] = 1;
    }
    for (const MovePtr& move : CrushingAttackMovesToSlipperyTerritories) {
        kind[move.get()] = 1;
    }
    for (const MovePtr& move : RiskyAttackMoves) {
        kind[move.get()] = 2;
    }
    std::size_t urgentAt = 0;
    std::size_t restAt = 0;
    // Returns the first unpicked move without marking it, or null when the list is used up.
    // Substitution can pick moves from further down the list, so those already taken must be
    // skipped. The cursor only moves forward, past picked moves, so a displaced move is offered
    // again.
    const auto firstLeft = [&](const std::vector<MovePtr>& moves, std::size_t& at) -> BotOrderPtr {
        while (at < moves.size() && picked.at(moves[at].get())) {
            ++at;
        }
        return at < moves.size() ? BotOrderPtr(moves[at]) : nullptr;
    };

    while (!unhandled.empty()) {
        MakeCardPlays();
        BotOrderPtr item;
        // Follows the sequence of GetNextMove: priority card, urgent moves, delay card, then the
        // rest. The counters stand in for the checks there that the deciding lists are not empty.
        if (!OrderPrioPlayed && priorityLeft > 0 && !OrderPriorityCardPlays.empty()) {
            item = OrderPriorityCardPlays.front();
        } else if (BotOrderPtr first = firstLeft(urgent, urgentAt)) {
            item = std::move(first);
        } else if (!OrderDelayPlayed && riskyLeft > 0 && !OrderDelayCardPlays.empty()) {
            item = OrderDelayCardPlays.front();
        } else {
            item = firstLeft(rest, restAt);
        }
        // The item is null once both sequences are exhausted; what remains fits no list and leaves
        // in its incoming order.
        BotOrderPtr next = item ? Chosen(item, movesMap, unhandled) : unhandled.front();
        if (const auto found = std::ranges::find(unhandled, next); found != unhandled.end()) {
            unhandled.erase(found);
            picked.at(next.get()) = true;
            // Looks up the order really taken, which may be a substitute, so that the counters
            // match the moves still waiting.
            if (const auto of = kind.find(next.get()); of != kind.end()) {
                (of->second == 1 ? priorityLeft : riskyLeft) -= 1;
            }
        }
        result.AddOrder(next);
        if (const auto* move = dynamic_cast<const BotOrderAttackTransfer*>(next.get())) {
            MapUpdater::UpdateMap(_state, *move);
        }
    }
    return true;
}

// Puts each move in at most one list, the first whose test it passes, so the order of the tests
// matters. An early attack is recognised by its message before the owner of the target is
// considered.
void MovesScheduler::FillMoveTypes(const std::vector<BotOrderPtr>& unhandledMoves, const BotMap& movesMap) {
    const GameSettings& settings = *_state.Settings;
    for (const BotOrderPtr& order : unhandledMoves) {
        auto move = std::dynamic_pointer_cast<BotOrderAttackTransfer>(order);
        if (!move) {
            continue;
        }
        const BotTerritory& to = movesMap.Territory(move->To->ID);
        const BotTerritory& from = movesMap.Territory(move->From->ID);
        const int opponentNeighbors = static_cast<int>(to.GetOpponentNeighbors().size());
        if (move->Message == AttackMessage::EarlyAttack) {
            EarlyAttacks.push_back(move);
        } else if (_state.IsOpponent(to.OwnerPlayerID)) {
            // Asks whether the target's owner could strike back at the territory the move starts
            // from. Attacks from such a territory are held to be risky, however strong they are.
            const bool exposed = CanOpponentAttackTerritory(to.OwnerPlayerID, *move->From);
            // Tested before exposure, so an attack with a power of 1 is a delay move even if its
            // source is threatened.
            if (Power(*move) == 1) {
                DelayAttackMoves.push_back(move);
            } else if (!exposed && GetSlipperyOpponentTerritoryNumber(*move->To) >= 0 &&
                       IsProbablyCrushingMove(*move)) {
                CrushingAttackMovesToSlipperyTerritories.push_back(move);
            } else if (!exposed && IsAlwaysGoodAttackMove(*move)) {
                SafeAttackMovesWithGoodAttack.push_back(move);
            } else if (!exposed) {
                SafeAttackMovesWithPossibleBadAttack.push_back(move);
            } else {
                RiskyAttackMoves.push_back(move);
            }
        } else if (to.OwnerPlayerID == _state.MyID()) {
            // Threats are tested from the gravest down: losing the territory, then a favourable
            // attack after our moves, then one against the present armies. Without an opponent
            // neighbour the move is a plain transfer.
            if (opponentNeighbors >= 1 && CanOpponentBreakTerritory(to)) {
                SupportMovesWhereOpponentMightBreak.push_back(move);
            } else if (opponentNeighbors >= 1 && CanOpponentGetAGoodAttack(to)) {
                SupportMovesWhereOpponentMightGetAGoodAttack.push_back(move);
            } else if (opponentNeighbors >= 1 && CanAnyOpponentAttackTerritory(to)) {
                SupportMovesWhereOpponentMightAttack.push_back(move);
            } else if (opponentNeighbors >= 1) {
                NormalSupportMoves.push_back(move);
            } else {
                TransferMoves.push_back(move);
            }
        } else if (to.IsNeutral()) {
            if (move->Message == AttackMessage::Snipe) {
                // The kills fall short of the defenders, so the move cannot take the territory
                // alone. At a kill rate of 0.6, a power of 3 gives 1.8, rounded to 2: enough
                // against 2 defenders, too little against 3.
                SnipeMoves.push_back(move);
            } else if (RoundHalfEven(settings.OffenseKillRate * Power(*move)) < to.Armies.DefensePowerOr(10)) {
                TransferingExpansionMoves.push_back(move);
            } else {
                const bool big = IsBigExpansionStep(*move);
                const bool attackable = CanAnyOpponentAttackTerritory(from);
                if (big) {
                    (attackable ? BigExpansionMovesWithAttack : BigExpansionMovesNonAttack).push_back(move);
                } else if (opponentNeighbors == 0) {
                    (attackable ? NonOpponentBorderingSmallExpansionMovesWithAttack
                                : NonOpponentBorderingSmallExpansionMovesNonAttack)
                        .push_back(move);
                } else if (attackable) {
                    OpponentBorderingSmallExpansionMovesWithAttack.push_back(move);
                } else if (Power(*move) <= 3) {
                    OpponentBorderingSmallExpansionMovesNonAttack.push_back(move);
                }
            }
        }
    }
}

// Looks for an attack that would remove the only opponent next to the target, which makes it worth
// going first. With several opponent neighbours one attack would not end the threat, so null is
// returned. The first match in incoming order wins, not the strongest.
MovePtr MovesScheduler::GetSubstituteMove(const BotOrderAttackTransfer& supportMove, const BotMap& movesMap,
                                          const std::vector<BotOrderPtr>& unhandledMoves) const {
    const BotTerritory& target = movesMap.Territory(supportMove.To->ID);
    const TerritoryRefs opponents = target.GetOpponentNeighbors();
    if (opponents.size() != 1) {
        return nullptr;
    }
    const BotTerritory& opponent = *opponents.front();
    const double rate = _state.Settings->OffenseKillRate;
    for (const BotOrderPtr& order : unhandledMoves) {
        auto candidate = std::dynamic_pointer_cast<BotOrderAttackTransfer>(order);
        // The kills must exceed armies plus guessed income plus 3, without rounding. With 4
        // armies, an income of 5 and a rate of 0.6, the bar is 12: a power of 20 is not enough, 21
        // gives 12.6 and passes.
        if (candidate && candidate->To->ID == opponent.ID &&
            !CanOpponentAttackTerritory(opponent.OwnerPlayerID, *candidate->From) &&
            rate * Power(*candidate) > opponent.Armies.DefensePowerOr(10) +
                                           _state.GetGuessedOpponentIncome(opponent.OwnerPlayerID, *_state.VisibleMap) +
                                           3) {
            return candidate;
        }
    }
    return nullptr;
}

// The threat checks

int MovesScheduler::Potential(PlayerIDType opponentID, const BotTerritory& territory) const {
    std::int64_t potential = _state.GetGuessedOpponentIncome(opponentID, *_state.VisibleMap);
    for (const BotTerritory* neighbor : territory.GetOpponentNeighbors()) {
        if (neighbor->OwnerPlayerID == opponentID) {
            potential += neighbor->Armies.AttackPowerOr(10) - _state.MustStandGuardOneOrZero();
        }
    }
    return SaturateToInt(potential);
}

bool MovesScheduler::CanOpponentAttackTerritory(PlayerIDType opponentID, const BotTerritory& ourTerritory) const {
    const TerritoryRefs neighbors = ourTerritory.GetOpponentNeighbors();
    // Needed because income alone would otherwise count as an attack on a territory that no
    // opponent can reach.
    if (neighbors.empty()) {
        return false;
    }
    std::int64_t attack = _state.GetGuessedOpponentIncome(opponentID, *_state.VisibleMap);
    for (const BotTerritory* neighbor : neighbors) {
        attack += neighbor->Armies.AttackPowerOr(10) - _state.MustStandGuardOneOrZero();
    }
    const GameSettings& settings = *_state.Settings;
    // An attack counts once it kills at least as many armies as it loses. With rates of 0.6 and
    // 0.7 against 4 defenders, 5 attackers kill 3 and lose 2.8, rounded to 3, which counts; 4
    // attackers kill only 2.
    return RoundHalfEven(settings.OffenseKillRate * static_cast<double>(attack)) >=
           RoundHalfEven(settings.DefenseKillRate * ourTerritory.Armies.DefensePowerOr(10));
}

// Weighs each neighbouring opponent on its own; their forces are not added together. One flag
// chooses between present armies and those after our deployment and incoming moves, the other
// between killing all defenders and merely trading evenly. A potential of 10 at rates of 0.6 and
// 0.7 kills 6: too few to clear 8 defenders, but equal to the 5.6, rounded to 6, that it would
// lose.
bool MovesScheduler::CanOpponentHit(const BotTerritory& territory, bool afterOurMoves, bool killsAll) const {
    const GameSettings& settings = *_state.Settings;
    std::vector<PlayerIDType> owners;
    for (const BotTerritory* neighbor : territory.GetOpponentNeighbors()) {
        if (std::ranges::find(owners, neighbor->OwnerPlayerID) == owners.end()) {
            owners.push_back(neighbor->OwnerPlayerID);
        }
    }
    for (const PlayerIDType owner : owners) {
        const int defence = (afterOurMoves ? territory.GetArmiesAfterDeploymentAndIncomingMoves() : territory.Armies)
                                .DefensePowerOr(10);
        const int attack = RoundHalfEven(settings.OffenseKillRate * Potential(owner, territory));
        if (attack >= (killsAll ? defence : RoundHalfEven(settings.DefenseKillRate * defence))) {
            return true;
        }
    }
    return false;
}

bool MovesScheduler::CanOpponentBreakTerritory(const BotTerritory& ourTerritory) const {
    return CanOpponentHit(ourTerritory, true, true);
}

bool MovesScheduler::CanOpponentGetAGoodAttack(const BotTerritory& ourTerritory) const {
    return CanOpponentHit(ourTerritory, true, false);
}

bool MovesScheduler::CanAnyOpponentAttackTerritory(const BotTerritory& ourTerritory) const {
    return CanOpponentHit(ourTerritory, false, false);
}

// The kills must cover the larger of two estimates: the defence after the normal deployment, or
// the present armies plus guessed income less 2. With 5 armies and an income of 5 the second is 8;
// at a rate of 0.6 a power of 13 kills 8 and suffices if the first is no higher, while 12 kills
// only 7.
bool MovesScheduler::IsProbablyCrushingMove(const BotOrderAttackTransfer& attack) const {
    const BotTerritory& target = *attack.To;
    const std::int64_t reinforced = std::int64_t{target.Armies.DefensePowerOr(10)} +
                                    _state.GetGuessedOpponentIncome(target.OwnerPlayerID, *_state.VisibleMap) - 2;
    const std::int64_t need =
        std::max<std::int64_t>(target.GetArmiesAfterDeployment(DeploymentType::Normal).DefensePowerOr(10), reinforced);
    return RoundHalfEven(_state.Settings->OffenseKillRate * Power(attack)) >= need;
}

// Compares kills with losses, not with the number of defenders, so a good attack need not take the
// territory. The defence is assumed to receive the whole guessed income plus 3.
bool MovesScheduler::IsAlwaysGoodAttackMove(const BotOrderAttackTransfer& atm) const {
    const BotTerritory& target = *atm.To;
    const GameSettings& settings = *_state.Settings;
    const int kills = RoundHalfEven(settings.OffenseKillRate * Power(atm));
    const double defence =
        static_cast<double>(_state.GetGuessedOpponentIncome(target.OwnerPlayerID, *_state.VisibleMap)) +
        target.Armies.DefensePowerOr(10) + 3;
    return kills >= RoundHalfEven(settings.DefenseKillRate * defence);
}

// True when the attackers left after the expected losses outnumber the former defenders. Against 2
// defenders at a rate of 0.7 one attacker is lost: a power of 4 leaves 3 and is big, a power of 3
// leaves 2 and is not.
bool MovesScheduler::IsBigExpansionStep(const BotOrderAttackTransfer& atm) const {
    const int attack = Power(atm);
    const int defence = atm.To->Armies.DefensePowerOr(10);
    return defence < attack - RoundHalfEven(_state.Settings->DefenseKillRate * defence);
}

// Measures what an opponent could break into from this territory. Our neighbours count as weak
// when their defence after our moves is below the kills it could score; an equal defence holds.
// The result is the defence value of the first in sorted order, or -1 if none is weak, which
// FillMoveTypes reads as not slippery.
int MovesScheduler::GetSlipperyOpponentTerritoryNumber(const BotTerritory& slipperyOpponentTerritory) const {
    const BotTerritory& territory = slipperyOpponentTerritory;
    const std::int64_t strength =
        std::int64_t{_state.GetGuessedOpponentIncome(territory.OwnerPlayerID, *_state.VisibleMap)} +
        territory.Armies.AttackPowerOr(10) - _state.MustStandGuardOneOrZero();
    const int threat = RoundHalfEven(_state.Settings->OffenseKillRate * static_cast<double>(strength));
    TerritoryRefs weak;
    for (BotTerritory* ours : territory.GetOwnedNeighbors()) {
        if (ours->GetArmiesAfterDeploymentAndIncomingMoves().DefensePowerOr(10) < threat) {
            weak.push_back(ours);
        }
    }
    const TerritoryRefs sorted = TerritoryValueCalculator::SortDefenseValue(_state, weak);
    return sorted.empty() ? -1 : sorted.front()->DefenceTerritoryValue;
}

}  // namespace quorvel::Veduridevev
