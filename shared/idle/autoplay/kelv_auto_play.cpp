#include "shared/idle/autoplay/kelv_auto_play.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/idle/assets/hospital.hpp"
#include "shared/idle/assets/market.hpp"
#include "shared/idle/assets/mercenary_camp.hpp"
#include "shared/idle/assets/mine.hpp"
#include "shared/idle/assets/mortar.hpp"
#include "shared/idle/assets/smelter_or_crafter.hpp"
#include "shared/idle/levels/kelv_level.hpp"
#include "shared/idle/resources/kelv_recipe.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/model/map/map_details.hpp"

namespace quorvel::KelvAutoPlay {
namespace {

using Amounts = Dictionary<KelvResourceType, double>;

template <class Asset>
std::vector<Asset*> Owned(KelvSessionPlayer& sp, KelvAssetKind kind) {
    std::vector<Asset*> assets;
    for (const auto& [id, asset] : sp.AssetsOwned) {
        if (asset->Kind() == kind) {
            assets.push_back(static_cast<Asset*>(asset.get()));
        }
    }
    return assets;
}

bool Covers(const Amounts& pool, const Amounts& need) {
    return std::ranges::all_of(
        need, [&](const auto& entry) { return SharedUtility::ValueOrZero(pool, entry.first) >= entry.second; });
}

void Log(const Options& options, const std::string& line) {
    if (options.LogOpt) {
        options.LogOpt(line);
    }
}

void Conquer(KelvSessionPlayer& sp, const Options& options, TerritoryIDType terrID) {
    Log(options, fmt::format("Conquering {} for {}", terrID.GetValue(),
                             SharedUtility::DoubleToString(sp.Session().ActualTerritoryCost(terrID))));
    sp.ConquerTerritory(terrID, false, 0);
}

bool Accepts(const Options& options, TerritoryIDType terrID) {
    return !options.ShouldConquerOpt || options.ShouldConquerOpt(terrID);
}

/// The starting territories, grown by their neighbours for as long as the player owns all of them: the area that
/// the player has filled, and the first territories beyond it.
HashSet<TerritoryIDType> Reach(const KelvSessionPlayer& sp) {
    HashSet<TerritoryIDType> reach = sp.Level().StartingTerritories;
    for (;;) {
        if (!std::ranges::all_of(reach, [&](TerritoryIDType t) { return sp.Owns(t); })) {
            return reach;
        }
        const std::size_t before = reach.size();
        const std::vector<TerritoryIDType> inside(reach.begin(), reach.end());
        for (const TerritoryIDType t : inside) {
            for (const auto& [neighbour, connection] : sp.Map().Territory(t).ConnectedTo) {
                reach.insert(neighbour);
            }
        }
        if (reach.size() == before) {
            return reach;
        }
    }
}

void Conquering(KelvSessionPlayer& sp, const Options& options) {
    const KelvLevel& level = sp.Level();
    KelvSession& session = sp.Session();
    if (options.ForceConquerInOrder) {
        for (const TerritoryIDType terrID : level.TerritoryOrder) {
            if (!sp.Owns(terrID)) {
                if (sp.CanConquer(terrID, false) && Accepts(options, terrID)) {
                    Conquer(sp, options, terrID);
                }
                return;
            }
        }
        return;
    }
    for (;;) {
        std::vector<TerritoryIDType> candidates;
        if (!options.ConquerByDistanceOnly) {
            for (const auto& [terrID, details] : sp.Map().Territories) {
                if (!sp.CanConquer(terrID, false) || !Accepts(options, terrID)) {
                    continue;
                }
                const double cost = session.ActualTerritoryCost(terrID);
                const double threshold = level.IsEmpty(terrID) ? cost / level.EmptyTerritoryModifier : cost;
                if (sp.Armies >= threshold) {
                    candidates.push_back(terrID);
                }
            }
        } else {
            for (const TerritoryIDType t : Reach(sp)) {
                if (sp.CanConquer(t, false)) {
                    candidates.push_back(t);
                }
            }
        }
        if (candidates.empty()) {
            return;
        }
        Conquer(sp, options, RandomUtility::Random(candidates, session.Random()));
    }
}

void HireMercenaries(KelvSessionPlayer& sp, const Options& options) {
    double budget = sp.TotalMoneyEarned() * options.PercentOfMoneyToSpendOnMercs -
                    SharedUtility::ValueOrZero(sp.Stats.MoneySpentOn, KelvMoneyDestination::BuyMercenaries);
    std::vector<KelvAssetMercenaryCamp*> camps;
    for (KelvAssetMercenaryCamp* camp : Owned<KelvAssetMercenaryCamp>(sp, KelvAssetKind::MercenaryCamp)) {
        if (camp->NumArmiesLeft > 0) {
            camps.push_back(camp);
        }
    }
    std::ranges::stable_sort(camps, {}, &KelvAssetMercenaryCamp::CostPerArmy);
    double total = 0;
    for (KelvAssetMercenaryCamp* camp : camps) {
        const double price = camp->ActualCostPerArmy(sp);
        const double armies =
            price <= 0 ? camp->NumArmiesLeft : std::min(camp->NumArmiesLeft, std::max(0.0, budget) / price);
        total += armies;
        budget -= armies * price;
    }
    if (total <= 0) {
        return;
    }
    for (KelvAssetMercenaryCamp* camp : camps) {
        const double price = camp->ActualCostPerArmy(sp);
        const double armies =
            price <= 0 ? camp->NumArmiesLeft : std::min(camp->NumArmiesLeft, std::floor(sp.Money / price));
        if (armies > 0) {
            camp->PurchaseArmies(sp, armies);
        }
    }
}

void FireMortars(KelvSessionPlayer& sp) {
    for (;;) {
        KelvAssetMortar* toLoad = nullptr;
        for (KelvAssetMortar* mortar : Owned<KelvAssetMortar>(sp, KelvAssetKind::Mortar)) {
            if (mortar->ShotsRemaining() > 0 && !mortar->IsLoaded && !mortar->IsLoading() &&
                mortar->CostToLoad() <= sp.Money) {
                toLoad = mortar;
                break;
            }
        }
        if (!toLoad) {
            break;
        }
        toLoad->Load(sp);
    }
    for (KelvAssetMortar* mortar : Owned<KelvAssetMortar>(sp, KelvAssetKind::Mortar)) {
        if (!mortar->IsLoaded) {
            continue;
        }
        std::optional<TerritoryIDType> best;
        double bestScore = 0;
        for (const auto& [terrID, details] : sp.Map().Territories) {
            if (sp.Owns(terrID)) {
                continue;
            }
            if (const std::optional<double> odds = mortar->OddsToHitTerritory(sp, terrID)) {
                const double score = sp.Session().ActualTerritoryCost(terrID) * *odds;
                if (!best || score > bestScore) {
                    best = terrID;
                    bestScore = score;
                }
            }
        }
        if (best) {
            mortar->Fire(sp, *best);
        }
    }
}

void Upgrade(KelvSessionPlayer& sp, const Options& options) {
    for (;;) {
        std::vector<KelvAsset*> choices;
        for (const auto& [id, asset] : sp.AssetsOwned) {
            if (!asset->IsUpgradeable() || !asset->CanAffordToUpgrade(sp)) {
                continue;
            }
            if (asset->Kind() == KelvAssetKind::Mine && asset->Level() > 7) {
                continue;
            }
            if (asset->Kind() == KelvAssetKind::Hospital &&
                static_cast<const KelvAssetHospital&>(*asset).UpgradeInProgress()) {
                continue;
            }
            choices.push_back(asset.get());
        }
        if (choices.empty()) {
            return;
        }
        KelvAsset* chosen = RandomUtility::Random(choices, sp.Session().Random());
        Log(options, fmt::format("Upgrading asset {} for {}", chosen->ToString(),
                                 SharedUtility::DoubleToString(*chosen->CostToUpgrade(sp))));
        chosen->PurchaseUpgrade(sp, 0);
    }
}

std::vector<std::shared_ptr<const KelvTech>> BuyTechs(KelvSessionPlayer& sp, const Options& options) {
    std::vector<std::shared_ptr<const KelvTech>> techs;
    for (const auto& [id, tech] : sp.Level().Techs) {
        if (!sp.OwnsTech(*tech) && tech->MeetsPrereqs(sp)) {
            techs.push_back(tech);
        }
    }
    std::ranges::stable_sort(techs, {}, [](const auto& tech) { return tech->ID; });
    std::vector<std::shared_ptr<const KelvTech>> left;
    for (const auto& tech : techs) {
        if (Covers(sp.Resources, tech->ActualCost(sp))) {
            Log(options, "Purchasing tech " + tech->ToString());
            sp.PurchaseTech(tech, false);
        } else {
            left.push_back(tech);
        }
    }
    return left;
}

}  // namespace

void FakeConquer(KelvSessionPlayer& sp, int times) {
    for (int i = 0; i < times; ++i) {
        std::vector<TerritoryIDType> candidates;
        for (const TerritoryIDType t : Reach(sp)) {
            if (sp.CanConquer(t, true)) {
                candidates.push_back(t);
            }
        }
        if (!candidates.empty()) {
            // In order, so that the session's own random numbers pick the same territory on every run.
            std::ranges::sort(candidates);
            sp.ConquerTerritory(RandomUtility::Random(candidates, sp.Session().Random()), false, 1);
        }
    }
}

void AutoPlay(KelvSessionPlayer& sp, const Options& options) {
    if (options.AllowConquering) {
        Conquering(sp, options);
    }
    HireMercenaries(sp, options);
    if (options.BuyFromMarkets) {
        for (KelvAssetMarket* market : Owned<KelvAssetMarket>(sp, KelvAssetKind::Market)) {
            sp.TryAutoBuyFromMarket(*market);
        }
    }
    if (options.FireMortars) {
        FireMortars(sp);
    }
    Upgrade(sp, options);
    AutoPlaySmeltersAndSell(sp, BuyTechs(sp, options));
    if (sp.DraftAvailableAt() && sp.Session().Age - sp.AgeLastDrafted >= 8 * 3600) {
        sp.Draft(true);
    }
}

void AutoPlaySmeltersAndSell(KelvSessionPlayer& sp, const std::vector<std::shared_ptr<const KelvTech>>& unownedTechs) {
    const auto midCycle = [](const KelvAssetSmelterOrCrafter* asset) { return asset->TicksSmelted > 0; };
    std::vector<KelvAssetSmelterOrCrafter*> planned;
    for (KelvAssetSmelterOrCrafter* asset : Owned<KelvAssetSmelterOrCrafter>(sp, KelvAssetKind::SmelterOrCrafter)) {
        if (!(midCycle(asset) && asset->NumMadeSinceLastRecipeSwitch == 0)) {
            planned.push_back(asset);
        }
    }
    Amounts pool = sp.Resources;
    for (const KelvAssetSmelterOrCrafter* asset : planned) {
        if (!midCycle(asset) || !asset->Producing) {
            continue;
        }
        if (asset->ResourcesSpentToStart) {
            for (const auto& [res, amount] : *asset->ResourcesSpentToStart) {
                pool[res] += amount;
            }
        } else if (const auto recipe = sp.Recipes.find(*asset->Producing); recipe != sp.Recipes.end()) {
            for (const auto& [res, amount] : recipe->second->ActualRequires(sp)) {
                pool[res] += amount;
            }
        }
    }
    Amounts neededForTechs;
    for (const auto& tech : unownedTechs) {
        for (const auto& [res, amount] : tech->ActualCost(sp)) {
            const double shortfall = amount - SharedUtility::ValueOrZero(sp.Resources, res);
            if (shortfall > 0) {
                neededForTechs[res] += shortfall;
            }
        }
    }
    const auto dependencies = [&](KelvResourceType type) {
        HashSet<KelvResourceType> found;
        std::vector<KelvResourceType> pending{type};
        while (!pending.empty()) {
            const KelvResourceType next = pending.back();
            pending.pop_back();
            const auto recipe = sp.Recipes.find(next);
            if (recipe == sp.Recipes.end()) {
                continue;
            }
            for (const auto& [ingredient, amount] : recipe->second->Requires) {
                if (found.insert(ingredient).second) {
                    pending.push_back(ingredient);
                }
            }
        }
        return found;
    };
    HashSet<KelvResourceType> techDependencies;
    for (const auto& tech : unownedTechs) {
        for (const auto& [res, amount] : tech->Cost) {
            for (const KelvResourceType dep : dependencies(res)) {
                techDependencies.insert(dep);
            }
        }
    }

    for (const bool smelters : {true, false}) {
        std::vector<KelvAssetSmelterOrCrafter*> assets;
        for (KelvAssetSmelterOrCrafter* asset : planned) {
            if (asset->IsSmelter == smelters) {
                assets.push_back(asset);
            }
        }
        std::vector<const KelvRecipe*> affordable;
        for (const auto& [product, recipe] : sp.Recipes) {
            if (recipe->IsSmelted == smelters && Covers(pool, recipe->ActualRequires(sp))) {
                affordable.push_back(recipe.get());
            }
        }
        std::ranges::stable_sort(affordable, std::greater<>(),
                                 [](const KelvRecipe* r) { return std::trunc(r->Ticks); });
        if (affordable.empty()) {
            continue;
        }
        std::vector<const KelvRecipe*> plan;
        const auto refilter = [&] {
            std::erase_if(affordable, [&](const KelvRecipe* r) { return !Covers(pool, r->ActualRequires(sp)); });
        };
        const auto add = [&](const KelvRecipe* recipe) {
            const Amounts need = recipe->ActualRequires(sp);
            if (plan.size() >= assets.size() || !Covers(pool, need)) {
                return false;
            }
            plan.push_back(recipe);
            for (const auto& [res, amount] : need) {
                pool[res] -= amount;
            }
            return true;
        };
        const auto addWhere = [&](const auto& wanted) {
            for (const KelvRecipe* recipe : std::vector(affordable)) {
                if (wanted(recipe)) {
                    add(recipe);
                }
            }
            refilter();
        };
        const auto leftOver = [&] { return plan.size() < assets.size(); };
        addWhere([&](const KelvRecipe* r) { return SharedUtility::ValueOrZero(neededForTechs, r->Produces) > 0; });
        if (leftOver()) {
            addWhere([&](const KelvRecipe* r) {
                return techDependencies.contains(r->Produces) &&
                       !(SharedUtility::ValueOrZero(neededForTechs, r->Produces) > 0);
            });
        }
        if (leftOver()) {
            addWhere([&](const KelvRecipe* r) {
                return std::ranges::any_of(sp.Recipes, [&](const auto& other) {
                    const double needs = SharedUtility::ValueOrZero(other.second->Requires, r->Produces);
                    return needs > 0 && SharedUtility::ValueOrZero(sp.Resources, r->Produces) < 2 * needs;
                });
            });
        }
        while (leftOver() && !affordable.empty()) {
            const std::size_t before = plan.size();
            const std::size_t room = assets.size() - plan.size();
            const std::vector<const KelvRecipe*> first(
                affordable.begin(),
                affordable.begin() + static_cast<std::ptrdiff_t>(std::min(room, affordable.size())));
            for (const KelvRecipe* recipe : first) {
                add(recipe);
            }
            refilter();
            if (plan.size() == before) {
                break;
            }
        }
        Assert::Fatal(plan.size() <= assets.size(), "count mismatch");
        // An asset already making a planned product keeps it.
        for (auto recipe = plan.begin(); recipe != plan.end();) {
            const auto keeper = std::ranges::find_if(
                assets, [&](const KelvAssetSmelterOrCrafter* a) { return a->Producing == (*recipe)->Produces; });
            if (keeper != assets.end()) {
                assets.erase(keeper);
                recipe = plan.erase(recipe);
            } else {
                ++recipe;
            }
        }
        Assert::Fatal(plan.size() <= assets.size(), "count mismatch 2");
        for (std::size_t i = 0; i < plan.size(); ++i) {
            assets[i]->SetRecipe(sp, plan[i]);
        }
    }

    Dictionary<bool, int> assetsOfKind;
    for (const KelvAssetSmelterOrCrafter* asset :
         Owned<KelvAssetSmelterOrCrafter>(sp, KelvAssetKind::SmelterOrCrafter)) {
        assetsOfKind[asset->IsSmelter] += 1;
    }
    for (const auto& [res, amount] : pool) {
        if (amount < 1) {
            continue;
        }
        double reserve = 0;
        for (const auto& [product, recipe] : sp.Recipes) {
            if (recipe->Requires.contains(res)) {
                reserve += SharedUtility::ValueOrZero(recipe->ActualRequires(sp), res) *
                           SharedUtility::ValueOrZero(assetsOfKind, recipe->IsSmelted);
            }
        }
        for (const auto& tech : unownedTechs) {
            reserve += SharedUtility::ValueOrZero(tech->ActualCost(sp), res);
        }
        // The pool counts ingredients that a busy smelter holds; only what the player has can be sold.
        const double excess = std::min(amount - reserve, SharedUtility::ValueOrZero(sp.Resources, res));
        if (excess > 0) {
            sp.SellResource(res, excess);
        }
    }
}

}  // namespace quorvel::KelvAutoPlay
