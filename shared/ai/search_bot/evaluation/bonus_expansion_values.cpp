/*
 * Rates a bonus by income for cost and then cuts the rating by a set of small capped factors for
 * neutrals, size, threatened territories and neighbouring bonuses. `GetExpansionValue` joins these
 * parts, and returns 0 at once for a bonus that `IsExpansionWorthless` rejects. `ClassifyBonuses`
 * makes a separate yes or no decision from neutrals and income, and `SortAccessibleBonuses` ranks
 * by the value stored in each bonus.
 */
#include "shared/ai/search_bot/evaluation/bonus_expansion_values.hpp"

#include <algorithm>

#include "shared/ai/search_bot/bot_main.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/standing/territory_standing.hpp"

namespace quorvel::Veduridevev::BonusExpansionValueCalculator {
namespace {

// Picking changes three things below: a bonus we own keeps its value, border territories weigh
// twice as much, and neighbouring bonuses are compared.
bool IsPicking(const BotMain& state) {
    return state.NumberOfTurns == -1;
}

int Size(const BotBonus& bonus) {
    return static_cast<int>(bonus.Territories().size());
}

bool HasPickable(const BotBonus& bonus) {
    return std::ranges::any_of(bonus.Territories(), [](const BotTerritory* t) {
        return t->OwnerPlayerID == TerritoryStanding::AvailableForDistribution;
    });
}

}  // namespace

// The factors are shares of the ratio to take away. With a ratio of 10000, a sum of 0.3 leaves
// 7000. The sum is cut at 0.8, so a sum of 0.85 leaves 2000 and a worthwhile bonus keeps at least
// a fifth of its ratio. A negative neighbour factor can lower the sum and so raise the value.
double GetExpansionValue(BotMain& state, BotBonus& bonus, bool useNeighborBonusFactor) {
    if (IsExpansionWorthless(state, bonus)) {
        return 0;
    }
    const double ratio = GetIncomeCostsRatio(state, bonus);
    const int countered = static_cast<int>(bonus.GetOwnedTerritoriesBorderingOpponent().size());
    const int rivals =
        static_cast<int>(std::ranges::count_if(bonus.GetNeighborBonuses(), &BotBonus::ContainsOpponentPresence));
    double sum = GetNeutralArmiesFactor(bonus.NeutralArmies().DefensePower()) + GetTerritoryFactor(Size(bonus)) +
                 GetImmediatelyCounteredTerritoryFactor(countered) +
                 GetAllCounteredTerritoryFactor(GetCounteredTerritories(state, bonus, state.MyID())) +
                 GetOpponentInNeighborBonusFactor(rivals) + getBorderTerritoriesFactor(state, bonus);
    // `GetNeighborBonusesFactor` calls back into this function with the flag off. Without that,
    // two neighbouring bonuses would ask for each other's value without end.
    if (useNeighborBonusFactor) {
        sum += GetNeighborBonusesFactor(state, bonus);
    }
    return ratio - ratio * std::min(sum, 0.8);
}

double GetIncomeCostsRatio(BotMain& state, const BotBonus& bonus) {
    const GameSettings& settings = *state.Settings;
    const int territories = Size(bonus);
    const int neutrals = bonus.NeutralArmies().DefensePower();
    const int pickable = static_cast<int>(std::ranges::count_if(bonus.Territories(), [](const BotTerritory* t) {
        return t->OwnerPlayerID == TerritoryStanding::AvailableForDistribution;
    }));
    // Kills are rounded for each territory, not on the total: at a rate of 0.7, three territories
    // of 2 armies give 1 + 1 + 1 = 3, where the total of 4.2 would give 4. Fogged territories add
    // nothing.
    std::int64_t kills = 0;
    for (const BotTerritory* territory : bonus.NeutralTerritories()) {
        if (!territory->Armies.Fogged()) {
            kills += RoundHalfEven(settings.DefenseKillRate * territory->Armies.DefensePower());
        }
    }
    // For example, 4 territories, 8 neutral armies, 4 kills and nothing pickable cost 3.6 + 4 + 4
    // = 11.6, so an income of 4 gives about 34483. Pickable territories are charged with the
    // neutrals that the settings put into the distribution.
    const double cost =
        TerritoryMultiplicator * territories + NeutralKillsMultiplicator * static_cast<double>(kills) +
        NeutralsMultiplicator * (neutrals + SaturatingMultiply(pickable, settings.InitialNeutralsInDistribution));
    // A bonus without territories costs nothing and is worth nothing to expand into.
    return cost > 0 ? bonus.Amount() * 100000.0 / cost : 0;
}

bool IsExpansionWorthless(const BotMain& state, const BotBonus& bonus) {
    return bonus.Amount() < 1 || bonus.ContainsOpponentPresence() || (!IsPicking(state) && bonus.IsOwnedByMyself());
}

// Reaches its cap of 0.2 at 20 neutral armies.
double GetNeutralArmiesFactor(int neutralArmies) {
    return std::min(0.01 * neutralArmies, 0.2);
}

double GetTerritoryFactor(int territories) {
    return std::min(0.01 * territories, 0.05);
}

double GetImmediatelyCounteredTerritoryFactor(int immediatelyCounteredTerritories) {
    return std::min(0.1 * immediatelyCounteredTerritories, 0.2);
}

double GetAllCounteredTerritoryFactor(int allCounteredTerritories) {
    return std::min(0.1 * allCounteredTerritories, 0.2);
}

// One rival bonus next door counts as much as several.
double GetOpponentInNeighborBonusFactor(int amountNeighborBonuses) {
    return amountNeighborBonuses < 1 ? 0 : 0.1;
}

// A territory is on the border if some neighbour has no bonus, or has another one as its first.
// Later entries in a neighbour's list of bonuses are not looked at. The cap of 0.1 is reached at
// 10 such territories while picking and at 20 afterwards.
double getBorderTerritoriesFactor(const BotMain& state, const BotBonus& bonus) {
    int count = 0;
    for (const BotTerritory* territory : bonus.Territories()) {
        const bool border = std::ranges::any_of(territory->Neighbors(), [&](const BotTerritory* neighbor) {
            return neighbor->Bonuses().empty() || neighbor->Bonuses()[0] != &bonus;
        });
        count += border ? 1 : 0;
    }
    return std::min(0.1, count * (IsPicking(state) ? 0.01 : 0.005));
}

double GetNeighborBonusesFactor(BotMain& state, BotBonus& bonus) {
    if (!IsPicking(state)) {
        return 0;
    }
    const double value = GetExpansionValue(state, bonus, false);
    int larger = 0;
    int nearSized = 0;
    int small = 0;
    for (BotBonus* neighbor : bonus.GetNeighborBonuses()) {
        // Neighbours with nothing left to pick are ignored, and so are those that this bonus
        // outvalues by more than 30 percent.
        if (!HasPickable(*neighbor) || value > 1.3 * GetExpansionValue(state, *neighbor, false)) {
            continue;
        }
        // The half is a whole-number division: for a size of 5, neighbours of 3 or 4 count as
        // near-sized and those of 1 or 2 as small. Equal sizes count nowhere.
        if (Size(bonus) > Size(*neighbor)) {
            (Size(*neighbor) > Size(bonus) / 2 ? nearSized : small) += 1;
        } else if (Size(bonus) < Size(*neighbor)) {
            ++larger;
        }
    }
    // The sign is turned because the caller subtracts the result. Two larger, one near-sized and
    // one small neighbour give 0.002 - 0.01 - 0.02 = -0.028, returned as a deduction of 0.028.
    const double raw = 0.001 * larger - 0.01 * nearSized - 0.02 * small;
    return -std::clamp(raw, -0.2, 0.2);
}

// For our own id this counts territories with an opponent next to them, for an opponent's id those
// with one of ours next to them; for other players it is 0.
int GetCounteredTerritories(const BotMain& state, const BotBonus& bonus, PlayerIDType playerID) {
    return static_cast<int>(std::ranges::count_if(bonus.Territories(), [&](const BotTerritory* t) {
        return (playerID == state.MyID() && t->HasOpponentNeighbor()) ||
               (t->HasOwnedNeighbor() && state.IsOpponent(playerID));
    }));
}

void ClassifyBonuses(BotMain& state, BotMap& temporaryMap, BotMap& mapToWriteIn) {
    (void)state;
    for (BotBonus* bonus : temporaryMap.Bonuses()) {
        bonus->SetMyExpansionValueHeuristic();
        const int d = bonus->NeutralArmies().DefensePower();
        const int amount = bonus->Amount();
        // Taken together, an income of 1 is too little from 12 neutrals on, 2 from 16, 3 from 20,
        // and any income from 29.
        const bool tooExpensive = d >= 29 || (d >= 20 && amount <= 3) || (d >= 16 && d <= 19 && amount <= 2) ||
                                  (d >= 12 && d <= 15 && amount <= 1);
        const bool outOfConsideration = bonus->IsOwnedByMyself() || amount == 0 || bonus->ContainsOpponentPresence() ||
                                        bonus->ContainsTeammatePresence();
        mapToWriteIn.Bonus(bonus->ID).ExpansionValueCategory = tooExpensive || outOfConsideration ? 0 : 1;
    }
}

BonusRefs SortAccessibleBonuses(const BotMap& mapToUse) {
    BonusRefs sorted = SelectionSort(mapToUse.Bonuses(), [](BotBonus* bonus) { return bonus->GetExpansionValue(); });
    std::erase_if(sorted, [](const BotBonus* bonus) { return bonus->GetOwnedTerritoriesAndNeighbors().empty(); });
    return sorted;
}

// Scales the stored value in place, so calling it twice on a bonus multiplies by 2.25.
void AddExtraValueForFirstTurnBonus(BotBonus& bonus) {
    bonus.ExpansionValue *= 1.5;
}

}  // namespace quorvel::Veduridevev::BonusExpansionValueCalculator
