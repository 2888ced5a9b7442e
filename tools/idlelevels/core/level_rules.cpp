/*
 * Checks a finished level against its map and against itself, and gathers a readable line for each
 * fault it finds instead of stopping at the first. BrokenRules goes from the map's territories and
 * bonuses to the start, then through arenas, assets, recipes, techs, caches, dig sites and
 * Supercamp levels, and changes nothing in the level. DistanceOrder tells it whether the whole map
 * can be reached. ProducibleResources tells it what the level's mines, smelters and crafters can
 * make in the end, which the price and tech checks then build on.
 */
#include "tools/idlelevels/core/level_rules.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "shared/idle/assets/army_camp.hpp"
#include "shared/idle/assets/kelv_asset.hpp"
#include "shared/idle/assets/market.hpp"
#include "shared/idle/assets/mine.hpp"
#include "shared/idle/assets/smelter_or_crafter.hpp"
#include "shared/idle/levels/kelv_reward_location.hpp"
#include "shared/idle/resources/kelv_recipe.hpp"
#include "tools/idlelevels/core/generator.hpp"

namespace quorvel::idlelevels {
namespace {

/// Ores that some mine digs, then whatever a recipe of the level makes of producible ingredients on a smelter or
/// crafter of its kind, until nothing more can be made.
HashSet<KelvResourceType> ProducibleResources(const KelvLevel& level) {
    // Caches and arena rewards are not counted, so a resource that only they give is not
    // producible.
    HashSet<KelvResourceType> made;
    // One smelter anywhere in the level opens the smelted recipes and one crafter the others;
    // where they stand and how long a recipe takes play no part.
    bool smelters = false, crafters = false;
    for (const auto& asset : level.AllAssets()) {
        if (const auto* mine = dynamic_cast<const KelvAssetMine*>(asset.get())) {
            for (const auto& [ore, share] : mine->Resources) {
                // An ore listed with a share of 0 is never dug, so it must not count as a source.
                if (share > 0) {
                    made.insert(ore);
                }
            }
        } else if (const auto* maker = dynamic_cast<const KelvAssetSmelterOrCrafter*>(asset.get())) {
            (maker->IsSmelter ? smelters : crafters) = true;
        }
    }
    // Recipes can come in any order, so passes repeat until one adds nothing. If a tool needs bars
    // and bars need ore, but the tool is listed first, pass 1 adds the bars, pass 2 the tool, and
    // pass 3 ends the loop. Two recipes that need each other's product stay unmade unless one
    // product comes from elsewhere.
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& [location, recipe] : level.AllRecipesWithLocations()) {
            const bool maker = recipe->IsSmelted ? smelters : crafters;
            // Also true for a recipe without ingredients, which then needs only its maker.
            const bool inputs =
                std::ranges::all_of(recipe->Requires, [&](const auto& entry) { return made.contains(entry.first); });
            // Without the last test a product made earlier would set grew again on every pass, and
            // the loop would never end.
            if (maker && inputs && !made.contains(recipe->Produces)) {
                made.insert(recipe->Produces);
                grew = true;
            }
        }
    }
    return made;
}

}  // namespace

std::vector<std::string> BrokenRules(const KelvLevel& level, const MapDetails& map) {
    std::vector<std::string> faults;
    const auto fault = [&](std::string text) { faults.push_back(std::move(text)); };

    // A wrong map does not stop the checks. Those below compare with the map passed in, so this
    // one mistake can bring many more lines.
    if (level.MapID != map.ID) {
        fault(fmt::format("The level is on map {}, not {}", level.MapID, map.ID));
    }
    for (const auto& [terrID, territory] : map.Territories) {
        // The next branch reads the cost with at(), so it may run only once the entry is known to
        // exist.
        if (!level.TerritoryCost.contains(terrID)) {
            fault(fmt::format("Territory {} has no cost", terrID));
        } else if (!(level.TerritoryCost.at(terrID) > 0)) {
            fault(fmt::format("Territory {} costs {}", terrID, level.TerritoryCost.at(terrID)));
        }
        if (!level.TerritoryReward.contains(terrID)) {
            fault(fmt::format("Territory {} has no reward", terrID));
        }
    }
    for (const auto& [bonusID, bonus] : map.Bonuses) {
        if (!level.BonusReward.contains(bonusID)) {
            fault(fmt::format("Bonus {} has no reward", bonusID));
        }
    }
    // The loops above find map ids that the level lacks; this one and the next find level entries
    // whose id the map lacks.
    for (const auto& [terrID, cost] : level.TerritoryCost) {
        if (!map.Territories.contains(terrID)) {
            fault(fmt::format("Territory {} is not on the map", terrID));
        }
    }
    for (const auto& [bonusID, reward] : level.BonusReward) {
        if (!map.Bonuses.contains(bonusID)) {
            fault(fmt::format("Bonus {} is not on the map", bonusID));
        }
    }
    // Both sizes are needed. On a map of 3 territories, the order 1, 2, 2 has the right length but
    // only 2 distinct ids, while 1, 2, 3, 3 has 3 distinct ids but is too long.
    if (level.TerritoryOrder.size() != map.Territories.size() ||
        HashSet<TerritoryIDType>(level.TerritoryOrder.begin(), level.TerritoryOrder.end()).size() !=
            map.Territories.size()) {
        fault("The territory order does not list every territory once");
    }

    // With no start the loop below does not run, so this line is the only sign of it; with
    // several, each start is checked in full.
    if (level.StartingTerritories.size() != 1) {
        fault(fmt::format("{} starting territories", level.StartingTerritories.size()));
    }
    for (const TerritoryIDType start : level.StartingTerritories) {
        if (!map.Territories.contains(start)) {
            fault(fmt::format("The start {} is not on the map", start));
            // The distance and reward checks below need a start that is on the map.
            continue;
        }
        // A list shorter than the map's means that part of the map is cut off from the start.
        if (DistanceOrder(map, start).size() != map.Territories.size()) {
            fault(fmt::format("Some territories cannot be reached from {}", start));
        }
        const KelvReward* reward = level.GetReward(KelvRewardLocation::FromTerritory(start));
        // The cast gives null for a missing asset as well as for one of another kind, so this
        // covers no reward, no asset and the wrong asset. The next branch can therefore use the
        // asset without a test of its own.
        if (!reward || !dynamic_cast<const KelvAssetArmyCamp*>(reward->Asset.get())) {
            fault("The start has no army camp");
        } else if (reward->Asset->UpgradeCosts.empty()) {
            fault("The start's camp cannot be upgraded");
        }
        if (reward && reward->Recipe) {
            fault("The start holds a recipe");
        }
    }

    // A won arena is kept by its id, so two arenas of one id would be won together.
    HashSet<std::string> arenaIDs;
    for (const auto& [location, arena] : level.AllArenasWithLocations()) {
        // An empty id is reported without being stored. For a repeated id the first arena passes
        // and each later one is reported, so three arenas of one id give two lines.
        if (arena->ID.empty() || !arenaIDs.insert(arena->ID).second) {
            fault(fmt::format("Arena id \"{}\" on {} is empty or used twice", arena->ID, location));
        }
        if (arena->Reward.Money <= 0 && arena->Reward.Armies <= 0 && arena->Reward.Resources.empty()) {
            fault(fmt::format("Arena {} pays nothing", arena->ID));
        }
    }

    HashSet<std::string> assetIDs;
    for (const auto& [location, asset] : level.AllAssetsWithLocations()) {
        if (!assetIDs.insert(asset->ID).second) {
            fault("Asset id " + asset->ID + " is used twice");
        }
        const KelvAssetKind kind = asset->Kind();
        if ((kind == KelvAssetKind::Hospital || kind == KelvAssetKind::Mortar) &&
            !KelvRewardLocation(location).IsTerritory()) {
            fault(fmt::format("{} stands on {}, which is no territory", asset->ID, location));
        }
        const KelvReward& reward = *level.GetReward(location);
        if (kind == KelvAssetKind::Mortar && (reward.Recipe || reward.Cache || reward.Attack)) {
            fault(fmt::format("Mortar {} shares {} with a recipe, cache or attack", asset->ID, location));
        }
        for (const double cost : asset->UpgradeCosts) {
            // Written as a negation so that a NaN cost is caught too; cost <= 0 would let it
            // through.
            if (!(cost > 0)) {
                fault(fmt::format("{} has an upgrade that costs {}", asset->ID, cost));
            }
        }
        if (const auto* market = dynamic_cast<const KelvAssetMarket*>(asset.get())) {
            for (const auto& [resource, rise] : market->Resources) {
                if (!(level.BaseSellPrice(resource) > 0)) {
                    fault(fmt::format("{} sells {}, which has no price", asset->ID, static_cast<int>(resource)));
                }
            }
        }
    }

    HashSet<KelvResourceType> products;
    for (const auto& [location, recipe] : level.AllRecipesWithLocations()) {
        const std::string& name = KelvResource::Get(recipe->Produces).MemberName;
        // Keyed by the product, so two different recipes that make the same resource are a fault
        // as well.
        if (!products.insert(recipe->Produces).second) {
            fault(name + " is learnt in two places");
        }
        if (!(recipe->Ticks > 0)) {
            fault(fmt::format("{} takes {} ticks", name, recipe->Ticks));
        }
        if (recipe->IsSmelted != (KelvResource::Get(recipe->Produces).Kind == KelvResourceKind::Alloy)) {
            fault(name + " is smelted if and only if it is no bar");
        }
    }

    // Worked out once for the whole level and used twice: everything that can be made needs a
    // price, and techs may cost nothing else.
    const HashSet<KelvResourceType> producible = ProducibleResources(level);
    for (const KelvResourceType resource : producible) {
        if (!(level.BaseSellPrice(resource) > 0)) {
            fault(KelvResource::Get(resource).MemberName + " has no price");
        }
    }
    const std::vector<KelvTechTemplate> templates = KelvTechTemplate::Create();
    for (const auto& [id, tech] : level.Techs) {
        if (id != tech->ID) {
            fault(fmt::format("Tech {} is filed under {}", tech->ID, id));
        }
        const KelvTechTemplate* node = KelvTechTemplate::TryGetByName(tech->Name);
        // An unknown name has no template to compare with, so the kind is checked only when one
        // was found.
        if (!node) {
            fault(fmt::format("Tech {} \"{}\" has no place in the tech tree", id, tech->Name));
        } else if (node->Type != tech->Type) {
            fault(fmt::format("Tech {} \"{}\" is not of its template's kind", id, tech->Name));
        }
        for (const int parent : tech->Prereqs) {
            // Since a parent's id must be lower, prerequisites cannot form a circle. Tech 5 may
            // need tech 3 if the level has it, but not tech 5 or tech 7.
            if (parent >= id || !level.Techs.contains(parent)) {
                fault(fmt::format("Tech {} needs tech {} first", id, parent));
            }
        }
        // The loop over the costs would pass over an empty list in silence.
        if (tech->Cost.empty()) {
            fault(fmt::format("Tech {} costs nothing", id));
        }
        for (const auto& [resource, amount] : tech->Cost) {
            if (!producible.contains(resource)) {
                fault(fmt::format("Tech {} costs {}, which the level cannot make", id,
                                  KelvResource::Get(resource).MemberName));
            }
            if (!(amount > 0)) {
                fault(fmt::format("Tech {} costs {} of a resource", id, amount));
            }
        }
    }
    for (const auto& [location, reward] : level.AllRewardsWithLocations()) {
        if (reward->Cache) {
            for (const auto& [resource, amount] : reward->Cache->Resources) {
                // Cached resources need not be producible, so the price check on producible ones
                // does not cover them.
                if (!(level.BaseSellPrice(resource) > 0)) {
                    fault(fmt::format("The cache at {} holds {}, which has no price", location,
                                      KelvResource::Get(resource).MemberName));
                }
            }
        }
        // Both the cost and the duration must be above 0; one of them at 0 is enough for a fault.
        if (reward->DigSite && !(reward->DigSite->Cost > 0 && reward->DigSite->DigDuration.TotalSeconds() > 0)) {
            fault(fmt::format("The dig site at {} is free or instant", location));
        }
    }
    if (level.SupercampData) {
        for (const auto& [cost, armies] : *level.SupercampData) {
            // A level may cost 0, but it must make armies.
            if (!(armies > 0) || cost < 0) {
                fault(fmt::format("A Supercamp level costs {} and makes {}", cost, armies));
            }
        }
    }
    return faults;
}

}  // namespace quorvel::idlelevels
