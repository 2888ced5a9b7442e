#include "shared/idle/resources/kelv_resource_stats.hpp"

#include <algorithm>

#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/idle/assets/mine.hpp"
#include "shared/idle/assets/smelter_or_crafter.hpp"
#include "shared/idle/resources/kelv_recipe.hpp"
#include "shared/idle/session/kelv_session.hpp"

namespace quorvel {

HashSet<KelvResourceType> KelvResourceStats::Prereqs(const KelvSessionPlayer& player, KelvResourceType res) {
    HashSet<KelvResourceType> found;
    HashSet<KelvResourceType> all{res};
    for (;;) {
        std::vector<const KelvRecipe*> next;
        for (const auto& [product, recipe] : player.Recipes) {
            if (all.contains(product) && !found.contains(product)) {
                next.push_back(recipe.get());
            }
        }
        if (next.empty()) {
            break;
        }
        for (const KelvRecipe* recipe : next) {
            found.insert(recipe->Produces);
            for (const auto& [ingredient, amount] : recipe->Requires) {
                all.insert(ingredient);
            }
        }
    }
    found.erase(res);
    return found;
}

KelvResourceStats::KelvResourceStats(const KelvSessionPlayer& player, bool skipCrafters,
                                     std::optional<KelvResourceType> emphasize, bool includeResourcesFromCaches) {
    Dictionary<KelvResourceType, double> durations;
    double longest = 0;
    for (const auto& [product, recipe] : player.Recipes) {
        const double ticks = recipe->TicksForDisplay(player, false);
        durations[product] = ticks;
        longest = std::max(longest, ticks);
    }
    const double window = !player.Recipes.empty() && longest >= 5 * 3600 ? 2 * longest : 10 * 3600;

    Dictionary<KelvResourceType, double> owned;
    std::vector<const KelvAssetSmelterOrCrafter*> smelters;
    std::vector<const KelvAssetSmelterOrCrafter*> crafters;
    for (const auto& [id, asset] : player.AssetsOwned) {
        if (asset->Kind() == KelvAssetKind::Mine) {
            const auto& mine = static_cast<const KelvAssetMine&>(*asset);
            for (const auto& [ore, share] : mine.Resources) {
                owned[ore] += mine.ResourcesPerSec(player, ore, std::nullopt, false) * window;
            }
        } else if (asset->Kind() == KelvAssetKind::SmelterOrCrafter) {
            const auto* sc = static_cast<const KelvAssetSmelterOrCrafter*>(asset.get());
            (sc->IsSmelter ? smelters : crafters).push_back(sc);
        }
    }
    if (includeResourcesFromCaches) {
        const double age = player.Session().Age;
        const double f = age < window ? 1 : window / age;
        for (const auto& [res, amount] : player.Stats.ResourcesFromCaches) {
            owned[res] += f * amount;
        }
    }
    const std::optional<HashSet<KelvResourceType>> prereqs =
        emphasize ? std::optional(Prereqs(player, *emphasize)) : std::nullopt;
    Rng& random = player.Session().Random();

    std::vector<const KelvAssetSmelterOrCrafter*> assets = smelters;
    if (!skipCrafters) {
        assets.insert(assets.end(), crafters.begin(), crafters.end());
    }
    for (const KelvAssetSmelterOrCrafter* asset : assets) {
        double time = window;
        Dictionary<KelvResourceType, const KelvRecipe*> candidates;
        for (const auto& [product, recipe] : player.Recipes) {
            if (recipe->IsSmelted == asset->IsSmelter && !(emphasize && recipe->Requires.contains(*emphasize))) {
                candidates.emplace(product, recipe.get());
            }
        }
        Dictionary<KelvResourceType, const KelvRecipe*> blocked;
        while (!candidates.empty()) {
            const KelvRecipe* pick = nullptr;
            if (emphasize && candidates.contains(*emphasize)) {
                pick = candidates.at(*emphasize);
            } else if (prereqs &&
                       std::ranges::any_of(candidates, [&](const auto& c) { return prereqs->contains(c.first); })) {
                pick = RandomUtility::RandomWhere(
                           candidates, [&](const auto& c) { return prereqs->contains(c.first); }, random)
                           .second;
            } else {
                pick = RandomUtility::Random(candidates, random).second;
            }
            const Dictionary<KelvResourceType, double> need = pick->ActualRequires(player);
            const bool lacking = std::ranges::any_of(
                need, [&](const auto& entry) { return SharedUtility::ValueOrZero(owned, entry.first) < entry.second; });
            if (lacking) {
                blocked.emplace(pick->Produces, pick);
                candidates.erase(pick->Produces);
                continue;
            }
            for (const auto& [res, amount] : need) {
                owned[res] -= amount;
            }
            owned[pick->Produces] += 1;
            time -= durations.at(pick->Produces);
            std::vector<KelvResourceType> unblocked;
            for (const auto& [product, recipe] : blocked) {
                if (recipe->Requires.contains(pick->Produces)) {
                    unblocked.push_back(product);
                }
            }
            for (const KelvResourceType product : unblocked) {
                candidates.emplace(product, blocked.at(product));
                blocked.erase(product);
            }
            if (!(time > 0)) {
                break;
            }
        }
    }
    for (const auto& [res, amount] : owned) {
        ReceivesPerSec[res] = amount / window;
    }
}

}  // namespace quorvel
