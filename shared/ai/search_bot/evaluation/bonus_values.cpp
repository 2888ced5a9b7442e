/*
 * Gives each bonus up to four scores: for defending it, attacking it, taking it over and
 * preventing an opponent from taking it over. `CalculateBonusValues` first decides which scores
 * apply, then has one function for each kind compute them, and last sets the others to -1.
 * Situations are read from `mapToUse` and the visible map, while results go to the bonus of the
 * same id in `mapToWriteIn`. `GetPlanForBonus` and `GetAdjustedFactor` read those stored scores,
 * so they need a calculation to have run before them.
 */
#include "shared/ai/search_bot/evaluation/bonus_values.hpp"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "shared/ai/search_bot/bot_main.hpp"
#include "shared/foundation/numbers/rounding.hpp"

namespace quorvel::Veduridevev::BonusValueCalculator {
namespace {

int Attack(const Armies& armies) {
    return armies.AttackPowerOr(10);
}

int Defence(const Armies& armies) {
    return armies.DefensePowerOr(10);
}

int Count(const TerritoryRefs& territories) {
    return static_cast<int>(territories.size());
}

// The values are sums of large weights; they saturate rather than wrap on a map of huge bonuses.
int Scaled(int factor, std::int64_t sum) {
    return SaturateToInt(factor * sum);
}

/// The neighbours of `territories`, each once, in no particular order: only sums are taken over them.
TerritoryRefs DistinctNeighbors(const TerritoryRefs& territories) {
    TerritoryRefs distinct;
    for (const BotTerritory* territory : territories) {
        distinct.insert(distinct.end(), territory->Neighbors().begin(), territory->Neighbors().end());
    }
    std::ranges::sort(distinct);
    // `unique` drops only repeats that stand side by side, which is why the list is sorted first.
    distinct.erase(std::ranges::unique(distinct).begin(), distinct.end());
    return distinct;
}

/// The parts of the prevent value that do not depend on the opponent.
struct PreventBase {
    std::int64_t Amount;
    int OwnedCount;
    int Territories;
};

// The weights make income decide first, then territories held, then armies. With an income of 5, 2
// of 6 territories held, 8 own armies and a threat of 12, the sum is 50000 + 2000 - 40 - 6 = 51954
// before the factor.
int PreventValue(const PreventBase& base, int ownArmies, std::int64_t threat) {
    const std::int64_t sum =
        10000 * base.Amount + 1000 * std::int64_t{base.OwnedCount} + 10 * (ownArmies - threat) - base.Territories;
    return Scaled(BonusPreventTakeOverFactor, sum);
}

PreventBase BaseOf(const BotBonus& bonus, int ownedCount) {
    return {bonus.Amount(), ownedCount, Count(bonus.Territories())};
}

}  // namespace

void CalculateBonusValues(BotMain& state, const BotMap& mapToUse, BotMap& mapToWriteIn) {
    CalculateBonusValues(state, mapToUse, mapToWriteIn, nullptr);
}

// A bonus for which `leaveOut` returns true keeps whatever scores it already has in
// `mapToWriteIn`; an empty function leaves none out.
void CalculateBonusValues(BotMain& state, const BotMap& mapToUse, BotMap& mapToWriteIn,
                          const std::function<bool(const BotBonus&)>& leaveOut) {
    std::vector<BotBonus*> defence;
    std::vector<BotBonus*> attack;
    std::vector<BotBonus*> takeOver;
    std::vector<BotBonus*> prevent;
    // Which of the lists above each bonus of `mapToUse` went into, in the order of its bonuses.
    enum Listed : std::uint8_t { InDefence = 1, InAttack = 2, InTakeOver = 4, InPrevent = 8 };
    enum : std::uint8_t { LeftOut = 16 };
    std::vector<std::uint8_t> listed(mapToUse.Bonuses().size(), 0);
    for (std::size_t at = 0; at < mapToUse.Bonuses().size(); ++at) {
        BotBonus* bonus = mapToUse.Bonuses()[at];
        // Tested before the income, since a bonus skipped here must not be reset to -1 either.
        if (leaveOut && leaveOut(*bonus)) {
            listed[at] = LeftOut;
            continue;
        }
        // Leaves the flags at 0, so the last loop sets all four scores to -1.
        if (bonus->Amount() < 1) {
            continue;
        }
        if (bonus->IsOwnedByMyself() && !bonus->GetOpponentNeighbors().empty()) {
            defence.push_back(bonus);
            listed[at] |= InDefence;
        }
        if (bonus->IsOwnedByAnyOpponent() && !bonus->GetOwnedNeighborTerritories().empty()) {
            attack.push_back(bonus);
            listed[at] |= InAttack;
        }
        // Taking over and preventing are judged by what is visible now, whereas defence and attack
        // above go by the owners in `mapToUse`. One bonus can land in several lists.
        const BotBonus& visible = state.VisibleMap->Bonus(bonus->ID);
        if (visible.CanTakeOver()) {
            takeOver.push_back(bonus);
            listed[at] |= InTakeOver;
        }
        if (visible.CanOpponentTakeOver()) {
            prevent.push_back(bonus);
            listed[at] |= InPrevent;
        }
    }
    for (const BotBonus* bonus : defence) {
        CalculateDefenseValue(state, *bonus, mapToWriteIn);
    }
    for (const BotBonus* bonus : attack) {
        CalculateAttackValue(*bonus, mapToWriteIn);
    }
    for (const BotBonus* bonus : takeOver) {
        CalculateTakeOverValue(*bonus, mapToWriteIn);
    }
    for (const BotBonus* bonus : prevent) {
        CalculatePreventValue(state, *bonus, mapToWriteIn);
    }
    // Clears scores left from an earlier calculation. Without this a bonus that is no longer
    // threatened would keep its old defence score and still be planned for.
    for (std::size_t at = 0; at < mapToUse.Bonuses().size(); ++at) {
        if (listed[at] == LeftOut) {
            continue;
        }
        BotBonus& written = mapToWriteIn.Bonus(mapToUse.Bonuses()[at]->ID);
        if (!(listed[at] & InDefence)) {
            written.DefenseValue = -1;
        }
        if (!(listed[at] & InAttack)) {
            written.AttackValue = -1;
        }
        if (!(listed[at] & InTakeOver)) {
            written.TakeOverValue = -1;
        }
        if (!(listed[at] & InPrevent)) {
            written.PreventTakeOverValue = -1;
        }
    }
}

// More exposed territories and more opponent neighbours lower the score. An income of 4, 2 exposed
// territories with 10 defence, 3 opponent neighbours with 12 attack, 1 owned neighbour and 6
// territories give 40000 - 2000 - 300 - 20 + 1 - 6 = 37675 before the factor.
void CalculateDefenseValue(BotMain& state, const BotBonus& bonus, BotMap& mapToWriteIn) {
    const std::int64_t amount = bonus.Amount();
    const TerritoryRefs opponentNeighbors = bonus.GetOpponentNeighbors();
    const TerritoryRefs bordering = bonus.GetOwnedTerritoriesBorderingNeighborsOwnedByOpponent();
    std::int64_t defence = 0;
    for (const BotTerritory* territory : bordering) {
        // Our side counts planned deployments and incoming moves, so the score shifts as the plan
        // grows. The opponent's side below counts only the armies standing there.
        defence += Defence(territory->GetArmiesAfterDeploymentAndIncomingMoves());
    }
    std::int64_t threat = 0;
    for (const BotTerritory* neighbor : opponentNeighbors) {
        threat += Attack(neighbor->Armies);
    }
    const std::int64_t sum = 10000 * amount - 1000 * Count(bordering) - 100 * Count(opponentNeighbors) +
                             10 * (defence - threat) + Count(bonus.GetOwnedNeighborTerritories()) -
                             Count(bonus.Territories());
    BotBonus& written = mapToWriteIn.Bonus(bonus.ID);
    written.DefenseValue = Scaled(BonusDefenseFactor, sum);
    // A bonus that is ours in the planned map but not yet in the visible one gets no defence
    // score.
    if (!state.VisibleMap->Bonus(bonus.ID).IsOwnedByMyself()) {
        written.DefenseValue = -1;
    }
}

// Our idle armies weigh three times as much as the defenders. An income of 3, 2 visible opponent
// territories with 6 defence, 1 bordering territory of ours with 5 idle and 3 opponent neighbours
// give 30000 + 2000 + 100 - 6 + 15 + 3 = 32112 before the factor.
void CalculateAttackValue(const BotBonus& bonus, BotMap& mapToWriteIn) {
    const TerritoryRefs visible = bonus.GetVisibleOpponentTerritories();
    std::int64_t defence = 0;
    for (const BotTerritory* territory : visible) {
        defence += Defence(territory->Armies);
    }
    const TerritoryRefs ours = bonus.GetOwnedNeighborTerritories();
    std::int64_t idle = 0;
    for (const BotTerritory* territory : ours) {
        idle += Attack(territory->GetIdleArmies());
    }
    const std::int64_t sum = 10000 * std::int64_t{bonus.Amount()} + 1000 * Count(visible) + 100 * Count(ours) -
                             defence + 3 * idle + Count(bonus.GetOpponentNeighbors());
    mapToWriteIn.Bonus(bonus.ID).AttackValue = Scaled(BonusAttackFactor, sum);
}

// Here each opponent territory costs 1000, because all of them must fall before the bonus is ours;
// in the attack score a visible one adds 1000.
void CalculateTakeOverValue(const BotBonus& bonus, BotMap& mapToWriteIn) {
    const TerritoryRefs theirs = bonus.GetOpponentTerritories();
    std::int64_t defence = 0;
    TerritoryRefs attackers;
    for (const BotTerritory* territory : theirs) {
        defence += Defence(territory->Armies);
        for (BotTerritory* neighbor : territory->GetOwnedNeighbors()) {
            // A territory of ours may border several targets, but its idle armies can be spent
            // once. With 5 idle next to two targets it adds 5, not 10.
            if (std::ranges::find(attackers, neighbor) == attackers.end()) {
                attackers.push_back(neighbor);
            }
        }
    }
    std::int64_t idle = 0;
    for (const BotTerritory* territory : attackers) {
        idle += Attack(territory->GetIdleArmies());
    }
    const std::int64_t sum = 10000 * std::int64_t{bonus.Amount()} - 1000 * Count(theirs) + 10 * (idle - defence) -
                             Count(bonus.Territories()) - Count(bonus.GetOpponentNeighbors());
    mapToWriteIn.Bonus(bonus.ID).TakeOverValue = Scaled(BonusTakeOverFactor, sum);
}

// Scores the bonus against each opponent in turn and keeps the highest result together with the
// opponent it belongs to.
void CalculatePreventValue(BotMain& state, const BotBonus& bonus, BotMap& mapToWriteIn) {
    const TerritoryRefs owned = bonus.GetOwnedTerritories();
    int ownArmies = 0;
    for (const BotTerritory* territory : owned) {
        // This total is an `int`, unlike the 64-bit sums elsewhere, so it is added with
        // saturation.
        ownArmies = SaturatingAdd(ownArmies, Defence(territory->Armies));
    }
    // One walk over the neighbours of the owned territories, each once, sums the threat of every opponent.
    const std::vector<PlayerIDType>& opponents = state.Opponents();
    std::vector<std::int64_t> threats(opponents.size(), 0);
    for (const BotTerritory* territory : DistinctNeighbors(owned)) {
        // Sorts out our own, neutral and other territories before the slower search through the
        // opponents.
        if (!state.IsOpponent(territory->OwnerPlayerID)) {
            continue;
        }
        const auto at = std::ranges::find(opponents, territory->OwnerPlayerID);
        if (at != opponents.end()) {
            threats[static_cast<std::size_t>(at - opponents.begin())] += Attack(territory->Armies);
        }
    }
    std::optional<int> best;
    PlayerIDType bestOpponent;
    const PreventBase base = BaseOf(bonus, Count(owned));
    for (std::size_t at = 0; at < opponents.size(); ++at) {
        const int value = PreventValue(base, ownArmies, threats[at]);
        // Income, territories held and own armies are the same for all opponents, so only the
        // threat tells them apart. On a tie the earlier one in `Opponents()` stays. `best` is
        // optional because a real score may be negative.
        if (!best || value > *best) {
            best = value;
            bestOpponent = opponents[at];
        }
    }
    // Without opponents nothing is written.
    if (best) {
        BotBonus& written = mapToWriteIn.Bonus(bonus.ID);
        written.PreventTakeOverValue = *best;
        written.PreventTakeOverOpponent = bestOpponent;
    }
}

// Works out the score against one opponent and stores nothing. The caller supplies the owned
// territories and their armies, so it can ask about a set that differs from what the map shows.
int CalculatePreventValue(const BotBonus& bonus, const TerritoryRefs& ownedTerritories, PlayerIDType opponent,
                          int ownArmies) {
    std::int64_t threat = 0;
    for (const BotTerritory* territory : DistinctNeighbors(ownedTerritories)) {
        if (territory->OwnerPlayerID == opponent) {
            threat += Attack(territory->Armies);
        }
    }
    return PreventValue(BaseOf(bonus, Count(ownedTerritories)), ownArmies, threat);
}

BonusPlan GetPlanForBonus(const BotBonus& bonus) {
    // Starting at -1 means that a score marked as not applicable never wins, while a score of 0
    // does. If all four are -1 the plan is `None`.
    int best = -1;
    BonusPlan plan = BonusPlan::None;
    const std::pair<int, BonusPlan> candidates[] = {{bonus.AttackValue, BonusPlan::Break},
                                                    {bonus.DefenseValue, BonusPlan::Defend},
                                                    {bonus.TakeOverValue, BonusPlan::TakeOver},
                                                    {bonus.PreventTakeOverValue, BonusPlan::PreventTakeOver}};
    // Only a strictly higher score replaces the current one, so ties go to the earlier candidate:
    // with defence and prevention both at 300 and the others at -1, the plan is `Defend`.
    for (const auto& [value, candidate] : candidates) {
        if (value > best) {
            best = value;
            plan = candidate;
        }
    }
    return plan;
}

// Uses the same four scores as `GetPlanForBonus`, so from 0 upwards it is the score of the plan
// chosen there.
int GetAdjustedFactor(const BotBonus& bonus) {
    return std::max({bonus.AttackValue, bonus.DefenseValue, bonus.TakeOverValue, bonus.PreventTakeOverValue});
}

BonusRefs GetSortedBonusesAdjustedFactor(const BotMap& mapToUse) {
    BonusRefs kept;
    for (BotBonus* bonus : mapToUse.Bonuses()) {
        // Stricter than `GetPlanForBonus`: a bonus whose best score is 0 has a plan but is not
        // listed.
        if (GetAdjustedFactor(*bonus) >= 1) {
            kept.push_back(bonus);
        }
    }
    return SelectionSort(kept, [](const BotBonus* bonus) { return GetAdjustedFactor(*bonus); });
}

}  // namespace quorvel::Veduridevev::BonusValueCalculator
