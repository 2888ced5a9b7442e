#include <map>
#include <set>

#include "shared/ai/production/stages.hpp"
#include "shared/model/settings/game_settings.hpp"

namespace quorvel::Prod {
namespace {

using namespace SharedUtility;

constexpr std::string_view kArea = "BuildCities";

int GoldToSpendOnCities(const BotState& bot, const OrdersManager& orders) {
    const int totalGold = bot.Standing.NumResources(bot.PlayerID, ResourceType::Gold);
    const int spentGold = bot.Settings.CostOfBuyingArmies(orders.IncomeTracker().TotalArmiesDeployed());
    const double maxPercent = bot.Vary(0.5, 0, 0.9);
    const int gold = std::min(SaturatingSubtract(totalGold, spentGold), RoundHalfAway(maxPercent * totalGold));
    AILog::Log(kArea, "totalGold={} spentGold={} goldToSpendOnCities={} maxPercent={}", totalGold, spentGold, gold,
               maxPercent);
    return gold;
}

/// The safe territories, by how many cities they have.
std::map<int, std::set<TerritoryIDType>> FindSites(const BotState& bot, const OrdersManager& orders) {
    std::map<int, std::set<TerritoryIDType>> sites;
    for (const TerritoryIDType id : bot.TerritoriesNotNearOpponent(RoundHalfAway(bot.Vary(4, 2, 6)))) {
        if (!orders.Avoids(id)) {
            sites[bot.Territory(id).NumStructures(StructureType::City)].insert(id);
        }
    }
    return sites;
}

}  // namespace

void BuildCities(const BotState& bot, OrdersManager& orders) {
    if (!bot.Settings.CommerceGame() || !bot.Settings.CommerceCityBaseCost) {
        return;
    }
    const int baseCost = *bot.Settings.CommerceCityBaseCost;
    int gold = GoldToSpendOnCities(bot, orders);
    if (gold <= baseCost) {
        return;
    }

    // Each city on a territory costs one more than the last, so the emptiest territories come first.
    for (auto sites = FindSites(bot, orders); !sites.empty() && gold > baseCost;) {
        auto& [fewestCities, cheapest] = *sites.begin();
        const int cost = SaturatingAdd(baseCost, fewestCities);
        if (gold < cost) {
            break;
        }
        const TerritoryIDType site = bot.Choose(std::ranges::subrange(cheapest));
        gold -= cost;
        AILog::Log(kArea, "Building a city on {} for {} unspentGold={}", bot.TerrString(site), cost, gold);
        orders.BuyCity(site);

        sites[fewestCities + 1].insert(cheapest.extract(site));
        if (cheapest.empty()) {
            sites.erase(sites.begin());
        }
    }
}

}  // namespace quorvel::Prod
