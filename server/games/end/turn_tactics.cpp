#include "server/games/end/turn_tactics.hpp"

#include <algorithm>
#include <optional>
#include <vector>

#include "server/games/hosted/hosted_game.hpp"
#include "shared/model/game/game_turn.hpp"
#include "shared/model/orders/attack_transfer.hpp"
#include "shared/model/orders/card_plays.hpp"
#include "shared/model/standing/game_standing.hpp"

namespace quorvel::server {
namespace {

/// The sanctioned player's income must be this many times their sanctioner's.
constexpr int kTacticsSanctionedIncomeTimes = 10;
/// The stacks that the delay and transfer-only achievements ask of the moves.
constexpr int kTacticsDelayedHitArmies = 20;
constexpr int kTacticsTransferOnlyArmies = 30;
/// The most armies for each defender that a retaking stack may bring and still count as out-delaying.
constexpr int kTacticsRetakeArmiesPerDefender = 2;

/// The turn as its players see it: who held what when it began, and who is whose opponent.
class TurnTactics {
public:
    TurnTactics(const HostedGame& game, const GameTurn& turn, double offenseKillRate)
        : _game(game), _turn(turn), _before(*game.PreviousTurnStanding), _offenseKillRate(offenseKillRate) {}

    Dictionary<PlayerIDType, HashSet<AchievementEnum>> Earned() {
        AddSanctionsOnTheRich();
        AddDelaysThatOutwaited();
        AddPrioritiesThatStruckFirst();
        AddTransfersOnlyThatStayedOut();
        return std::move(_earned);
    }

private:
    const HostedGame& _game;
    const GameTurn& _turn;
    const GameStanding& _before;
    const double _offenseKillRate;
    Dictionary<PlayerIDType, HashSet<AchievementEnum>> _earned;

    bool Opponents(PlayerIDType one, PlayerIDType other) const {
        const auto seat = _game.Game.Players.find(one);
        const auto otherSeat = _game.Game.Players.find(other);
        return one != other && seat != _game.Game.Players.end() && otherSeat != _game.Game.Players.end() &&
               !seat->second.IsTeammate(otherSeat->second.Team);
    }

    /// The owner of a territory as the turn began; none for a neutral one or one the map lacks.
    std::optional<PlayerIDType> HeldBy(TerritoryIDType territory) const {
        const auto found = _before.Territories.find(territory);
        if (found == _before.Territories.end() || found->second.IsNeutral()) {
            return std::nullopt;
        }
        return found->second.OwnerPlayerID;
    }

    int ArmiesOn(TerritoryIDType territory) const {
        const auto found = _before.Territories.find(territory);
        return found == _before.Territories.end() ? 0 : found->second.NumArmies.ArmiesOrZero();
    }

    bool Played(PlayerIDType player, OrderKind card) const {
        return std::ranges::any_of(_turn.Orders, [&](const std::shared_ptr<GameOrder>& order) {
            return order->PlayerID == player && order->Kind() == card;
        });
    }

    /// Each player's moves in the order that they were played.
    Dictionary<PlayerIDType, std::vector<const GameOrderAttackTransfer*>> MovesByPlayer() const {
        Dictionary<PlayerIDType, std::vector<const GameOrderAttackTransfer*>> moves;
        for (const std::shared_ptr<GameOrder>& order : _turn.Orders) {
            if (const auto* move = dynamic_cast<const GameOrderAttackTransfer*>(order.get())) {
                moves[move->PlayerID].push_back(move);
            }
        }
        return moves;
    }

    static bool Attacked(const GameOrderAttackTransfer& move) {
        const GameOrderAttackTransferResult* result = move.Result();
        return result && result->IsAttack && !result->ActualArmies.Fogged();
    }

    static int ArmiesThatSetOut(const GameOrderAttackTransfer& move) {
        const GameOrderAttackTransferResult* result = move.Result();
        return result ? result->ActualArmies.ArmiesOrZero() : 0;
    }

    /// Incomes are as the turn began, before the sanctions of this one.
    void AddSanctionsOnTheRich() {
        for (const std::shared_ptr<GameOrder>& order : _turn.Orders) {
            const auto* sanctions = dynamic_cast<const GameOrderPlayCardSanctions*>(order.get());
            if (!sanctions || !Opponents(sanctions->PlayerID, sanctions->SanctionedPlayerID)) {
                continue;
            }
            const int own = _game.Game.Players.at(sanctions->PlayerID).Income(0, _before).Total();
            const int theirs = _game.Game.Players.at(sanctions->SanctionedPlayerID).Income(0, _before).Total();
            if (own > 0 && theirs >= own * kTacticsSanctionedIncomeTimes) {
                _earned[sanctions->PlayerID].insert(AchievementEnum::SanctioningPlayerHigherThanYou);
            }
        }
    }

    /// A player who delayed sees an opponent who did not hit one of their territories with 20 or more from a
    /// territory, and then takes that territory, left thin by the hit, with at most twice as many as defended it.
    void AddDelaysThatOutwaited() {
        Dictionary<PlayerIDType, std::vector<const GameOrderAttackTransfer*>> hitsOn;
        for (const std::shared_ptr<GameOrder>& order : _turn.Orders) {
            const auto* move = dynamic_cast<const GameOrderAttackTransfer*>(order.get());
            if (!move || !Attacked(*move)) {
                continue;
            }
            const std::optional<PlayerIDType> defender = HeldBy(move->To);
            if (defender && Opponents(move->PlayerID, *defender) &&
                ArmiesThatSetOut(*move) >= kTacticsDelayedHitArmies &&
                !Played(move->PlayerID, OrderKind::PlayCardOrderDelay)) {
                hitsOn[*defender].push_back(move);
            }
            const GameOrderAttackTransferResult& result = *move->Result();
            const int defenders = result.DefendingArmiesKilled.ArmiesOrZero();
            if (!result.IsSuccessful || defenders <= 0 ||
                ArmiesThatSetOut(*move) > defenders * kTacticsRetakeArmiesPerDefender ||
                !Played(move->PlayerID, OrderKind::PlayCardOrderDelay)) {
                continue;
            }
            const auto hits = hitsOn.find(move->PlayerID);
            if (hits != hitsOn.end() && std::ranges::any_of(hits->second, [&](const GameOrderAttackTransfer* hit) {
                    return hit->From == move->To;
                })) {
                _earned[move->PlayerID].insert(AchievementEnum::DelayCard);
            }
        }
    }

    /// A player who moved first by the card takes the territory of an opponent's stack whose first move of the
    /// turn was to be an attack from there on a territory of theirs that the stack would have taken outright.
    void AddPrioritiesThatStruckFirst() {
        const auto moves = MovesByPlayer();
        for (const auto& [player, own] : moves) {
            if (!Played(player, OrderKind::PlayCardOrderPriority)) {
                continue;
            }
            for (const GameOrderAttackTransfer* strike : own) {
                const std::optional<PlayerIDType> struck = HeldBy(strike->To);
                const GameOrderAttackTransferResult* result = strike->Result();
                if (!struck || !Opponents(player, *struck) || !result || !result->IsSuccessful || !Attacked(*strike)) {
                    continue;
                }
                const auto theirs = moves.find(*struck);
                if (theirs == moves.end()) {
                    continue;
                }
                const GameOrderAttackTransfer& first = *theirs->second.front();
                const int stack = ArmiesOn(strike->To);
                if (first.From == strike->To && HeldBy(first.To) == player && stack > 0 &&
                    stack * _offenseKillRate >= ArmiesOn(first.To)) {
                    _earned[player].insert(AchievementEnum::PriorityCard);
                }
            }
        }
    }

    /// A player's first move, transfer-only with 30 or more, into a territory of theirs that an opponent's first
    /// move took with 30 or more before it: the stack stayed where it was instead of walking into the attacker.
    void AddTransfersOnlyThatStayedOut() {
        const auto moves = MovesByPlayer();
        for (const auto& [player, own] : moves) {
            const GameOrderAttackTransfer& first = *own.front();
            const GameOrderAttackTransferResult* result = first.Result();
            if (first.AttackTransfer != AttackTransferEnum::Transfer || (result && !result->IsNullified()) ||
                HeldBy(first.To) != player ||
                first.GetNumberOfArmies(ArmiesOn(first.From)) < kTacticsTransferOnlyArmies) {
                continue;
            }
            for (const auto& [other, theirs] : moves) {
                const GameOrderAttackTransfer& attack = *theirs.front();
                const GameOrderAttackTransferResult* taken = attack.Result();
                if (Opponents(player, other) && attack.To == first.To && taken && taken->IsSuccessful &&
                    Attacked(attack) && ArmiesThatSetOut(attack) >= kTacticsTransferOnlyArmies) {
                    _earned[player].insert(AchievementEnum::TransferOnly);
                }
            }
        }
    }
};

}  // namespace

Dictionary<PlayerIDType, HashSet<AchievementEnum>> EarnedByTheTurnsTactics(const HostedGame& game, const GameTurn& turn,
                                                                           double offenseKillRate) {
    if (!game.PreviousTurnStanding) {
        return {};
    }
    return TurnTactics(game, turn, offenseKillRate).Earned();
}

}  // namespace quorvel::server
