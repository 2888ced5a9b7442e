#include "shared/idle/assets/smelter_or_crafter.hpp"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/exceptions.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/resources/kelv_recipe.hpp"
#include "shared/idle/session/kelv_session.hpp"

namespace quorvel {

void KelvAssetSmelterOrCrafter::SetRecipe(KelvSessionPlayer& player, const KelvRecipe* recipe) {
    if (recipe) {
        Assert::Fatal(recipe->IsSmelted == IsSmelter, "Smeter wrong");
        if (Producing == recipe->Produces) {
            return;
        }
    } else if (!Producing) {
        return;
    }
    if (Producing && TicksSmelted > 0) {
        TicksSmelted = 0;
        if (ResourcesSpentToStart) {
            for (const auto& [res, amount] : *ResourcesSpentToStart) {
                player.AwardResources(res, amount);
            }
        } else if (const auto current = player.Recipes.find(*Producing); current != player.Recipes.end()) {
            for (const auto& [res, amount] : current->second->ActualRequires(player)) {
                player.AwardResources(res, amount);
            }
        }
        Producing.reset();
        ResourcesSpentToStart.reset();
    }
    Producing = recipe ? std::optional(recipe->Produces) : std::nullopt;
    AgeWhenFirstRanOutOfResources.reset();
    NumMadeSinceLastRecipeSwitch = 0;
}

void KelvAssetSmelterOrCrafter::Tick(KelvSessionPlayer& player, double numTicks) {
    const double age = player.Session().Age;
    if (player.SmelterBonusUntil && *player.SmelterBonusUntil < age) {
        player.SmelterBonusUntil.reset();
    }
    if (player.CrafterBonusUntil && *player.CrafterBonusUntil < age) {
        player.CrafterBonusUntil.reset();
    }
    Assert::Fatal(numTicks >= 0, "numTicks");
    if (numTicks == 0) {
        return;
    }
    KelvStats& stats = player.Stats;
    if (!Producing) {
        (IsSmelter ? stats.TotalTicksSmeltersWastedDueToNoRecipeSet : stats.TotalTicksCraftersWastedDueToNoRecipeSet) +=
            numTicks;
        return;
    }
    const KelvRecipe* const known = player.RecipeFor(*Producing);
    if (!known) {
        Producing.reset();
        TicksSmelted = 0;
        return;
    }
    const KelvRecipe& recipe = *known;
    const bool bonus = recipe.IsSmelted ? player.SmelterBonusUntil.has_value() : player.CrafterBonusUntil.has_value();
    const double t = player.CraftTicks(recipe.IsSmelted, bonus, numTicks);
    if (!(t > 0)) {
        return;
    }
    // Most steps of a working smelter go on with the item under way and finish none.
    if (TicksSmelted != 0 && t < recipe.Ticks - TicksSmelted) {
        TicksSmelted += t;
        (IsSmelter ? stats.TotalTicksSmeltersActive : stats.TotalTicksCraftersActive) += t;
        return;
    }
    Make(player, recipe, t, age);
}

void KelvAssetSmelterOrCrafter::Make(KelvSessionPlayer& player, const KelvRecipe& recipe, double ticks, double age) {
    KelvStats& stats = player.Stats;
    // Every step of every working smelter that starts an item passes here: the ingredients are worked out as they
    // are used rather than gathered into a new table.
    const KelvCraftFactors factors = player.CraftFactors(recipe.IsSmelted);
    const auto need = [&](double amount) { return KelvRecipe::ActualAmount(factors.IngredientsKept, amount); };
    double t = ticks;
    const double t0 = t;
    const double d = factors.DoubleChance;
    double& active = IsSmelter ? stats.TotalTicksSmeltersActive : stats.TotalTicksCraftersActive;
    const auto tellCrafted = [&](double count) {
        if (player.Session().ItemCraftedOpt) {
            player.Session().ItemCraftedOpt(player.PlayerID, recipe.Produces, count);
        }
    };
    const auto extraItem = [&] {
        if (d > 0 && player.Session().Random().NextDouble() < d) {
            player.AwardResources(recipe.Produces, 1);
            NumMadeSinceLastRecipeSwitch += 1;
        }
    };
    for (;;) {
        if (TicksSmelted == 0) {
            int n = TruncateToInt(std::min(t / recipe.Ticks, static_cast<double>(std::numeric_limits<int>::max())));
            if (n >= 2) {
                for (const auto& [res, amount] : recipe.Requires) {
                    n = std::min(n, TruncateToInt(player.ResourceHeld(res) / need(amount)));
                }
            }
            if (n >= 2) {
                for (const auto& [res, amount] : recipe.Requires) {
                    double& held = player.ResourceEntry(res);
                    held -= need(amount) * n;
                    Assert::Fatal(held >= 0, "The Resources of player {} hold {} of resource {} after making {} of {}",
                                  player.PlayerID, held, static_cast<int>(res), n, static_cast<int>(recipe.Produces));
                }
                player.AwardResources(recipe.Produces, n);
                NumMadeSinceLastRecipeSwitch += n;
                tellCrafted(n);
                for (int i = 0; i < n; ++i) {
                    extraItem();
                }
                active += recipe.Ticks * n;
                t -= recipe.Ticks * n;
                if (t > 0) {
                    continue;
                }
                return;
            }
            const bool lacking = std::ranges::any_of(recipe.Requires, [&](const auto& entry) {
                return player.ResourceHeld(entry.first) < need(entry.second);
            });
            if (lacking) {
                if (t == t0) {
                    (IsSmelter ? stats.TotalTicksSmeltersWastedDueToLackOfResourcesAtStartOfTick
                               : stats.TotalTicksCraftersWastedDueToLackOfResourcesAtStartOfTick) += t;
                } else {
                    (IsSmelter ? stats.TotalTicksSmeltersWastedDueToLackOfResourcesAfterSmelting
                               : stats.TotalTicksCraftersWastedDueToLackOfResourcesAfterSmelting) += t;
                }
                if (!AgeWhenFirstRanOutOfResources) {
                    AgeWhenFirstRanOutOfResources = age;
                }
                return;
            }
            for (const auto& [res, amount] : recipe.Requires) {
                double& held = player.ResourceEntry(res);
                held -= need(amount);
                Assert::Fatal(held >= 0, "The Resources of player {} hold {} of resource {} after starting {}",
                              player.PlayerID, held, static_cast<int>(res), static_cast<int>(recipe.Produces));
            }
            ResourcesSpentToStart = recipe.ActualRequires(player);
        }
        const double left = recipe.Ticks - TicksSmelted;
        if (t < left) {
            TicksSmelted += t;
            active += t;
            return;
        }
        player.AwardResources(recipe.Produces, 1);
        NumMadeSinceLastRecipeSwitch += 1;
        tellCrafted(1);
        extraItem();
        TicksSmelted = 0;
        ResourcesSpentToStart.reset();
        active += left;
        t -= left;
        if (!(t > 0)) {
            return;
        }
    }
}

void KelvAssetSmelterOrCrafter::PurchaseUpgrade(KelvSessionPlayer&, double) {
    throw InvalidOperationException("A smelter or crafter has no upgrades");
}

void KelvAssetSmelterOrCrafter::SmeltDoubleModifiers(const KelvSessionPlayer& player, const ModifierAdd& add) {
    player.TechModifiers(KelvTechType::SmeltDouble, add);
    player.Player().ArtifactModifier(KelvArtifactID::SmeltDouble, add);
}

void KelvAssetSmelterOrCrafter::CraftDoubleModifiers(const KelvSessionPlayer& player, const ModifierAdd& add) {
    player.TechModifiers(KelvTechType::CraftDouble, add);
    player.Player().ArtifactModifier(KelvArtifactID::CraftDouble, add);
}

std::string KelvAssetSmelterOrCrafter::ToString() const {
    return fmt::format("{} {} {} Producing={} TicksSmelted={}", IsSmelter ? "Smelter" : "Crafter",
                       SmelterOrCrafterIndex, ID, Producing ? KelvResource::Get(*Producing).MemberName : "",
                       SharedUtility::DoubleToString(TicksSmelted));
}

std::shared_ptr<KelvAsset> KelvAssetSmelterOrCrafter::CloneSpecific() const {
    auto copy = std::make_shared<KelvAssetSmelterOrCrafter>();
    copy->Producing = Producing;
    copy->SmelterOrCrafterIndex = SmelterOrCrafterIndex;
    copy->TicksSmelted = TicksSmelted;
    copy->IsSmelter = IsSmelter;
    copy->AgeWhenFirstRanOutOfResources = AgeWhenFirstRanOutOfResources;
    return copy;
}

}  // namespace quorvel
