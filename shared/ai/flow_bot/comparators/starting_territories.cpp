#include "shared/ai/flow_bot/comparators/starting_territories.hpp"

#include <cmath>

#include "shared/ai/ai_log.hpp"
#include "shared/ai/common/map_search.hpp"
#include "shared/ai/common/picking.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/model/settings/game_settings.hpp"

namespace quorvel::Malvik {
namespace {

using namespace SharedUtility;

constexpr std::string_view kArea = "StartingTerritoryComparator";
constexpr int kFurthestBonus = 3;

double ValueOf(const Seat& seat, const BotBonus& bonus, const BotTerritory& start, int depth) {
    const bool startsInside = Contains(bonus.Territories, &start);
    const double neutrals = bonus.GuessedArmiesNotOwnedByUs - (startsInside ? start.GuessedArmiesNotOwnedByUs : 0);
    const int guards = (bonus.Size() - (startsInside ? 1 : 0)) * seat.Settings.OneArmyMustStandGuardOneOrZero();
    const double divisor = std::max(1.0, std::pow(depth, 1.3)) * std::max(1.0, neutrals + guards);

    const double reward = bonus.ArmiesReward;
    const double value = std::copysign(std::pow(std::abs(reward), 1.2), reward) / divisor / (reward <= 1 ? 2 : 1);
    AILog::Log(kArea, " - {} depth={} neutrals={} ratio={} divisor={} result={}", bonus.Name, depth, neutrals,
               reward / std::max(1.0, neutrals), divisor, value);
    return value;
}

/// Each bonus counts once, at the distance at which all of it has been reached.
double ValueOfSurroundings(const Seat& seat, const BotMap& map, const BotTerritory& start) {
    double score = 0;
    Dictionary<BonusIDType, int> territoriesReached;
    RingSearch search(seat.Map, start.ID);
    do {
        for (const TerritoryIDType id : search.Ring()) {
            for (const BotBonus* bonus : map.Territories.at(id).Bonuses) {
                if (++territoriesReached[bonus->ID] == bonus->Size()) {
                    score += ValueOf(seat, *bonus, start, search.Distance());
                }
            }
        }
    } while (search.Distance() < kFurthestBonus && search.Advance());
    return score;
}

/// The small, cheap bonuses that nobody can start in or beside. They raise every pick alike.
double ValueOfSecureBonuses(const BotMap& map, const TerritorySet& available) {
    return Sum(Values(map.Bonuses), [&](const BotBonus& bonus) {
        const bool isSecure =
            !bonus.Touches([&](const BotTerritory& territory) { return available.contains(territory.ID); });
        return isSecure && bonus.ArmiesToNeutralsRatio() >= 0.25 && bonus.Size() <= 4 ? bonus.ArmiesToNeutralsRatio()
                                                                                      : 0;
    });
}

}  // namespace

TerritoryList RankStartingTerritories(const Seat& seat, const BotMap& map) {
    Assert::Fatal(seat.DistributionStanding, "There is no distribution to pick from");
    TerritoryList picks = Picking::Available(*seat.DistributionStanding);
    const double secureValue = ValueOfSecureBonuses(map, ToHashSet(picks));
    if (const auto scenario = Picking::ScenarioTerritories(seat)) {
        std::erase_if(picks, [&](TerritoryIDType id) { return !Contains(*scenario, id); });
    }
    return OrderByDescending(picks, [&](TerritoryIDType id) {
        const BotTerritory& start = map.Territories.at(id);
        const double score = ValueOfSurroundings(seat, map, start) + secureValue;
        AILog::Log(kArea, "Score for {} is {}", start.ToString(), score);
        return score;
    });
}

}  // namespace quorvel::Malvik
