#pragma once

#include "shared/foundation/core/containers.hpp"
#include "shared/idle/assets/kelv_asset.hpp"
#include "shared/idle/core/modifiers.hpp"
#include "shared/idle/resources/kelv_resource.hpp"

namespace quorvel {

struct KelvRecipe;

/// Runs one recipe at a time: a smelter makes bars of ore, a crafter items of bars and other items.
class KelvAssetSmelterOrCrafter : public KelvAsset {
public:
    std::optional<KelvResourceType> Producing;
    int SmelterOrCrafterIndex = 0;
    double TicksSmelted = 0;  ///< Progress of the item under way, in recipe ticks.
    bool IsSmelter = false;
    /// When it first lacked the ingredients for an item since its recipe was set.
    std::optional<double> AgeWhenFirstRanOutOfResources;
    /// What the item under way took; given back when the recipe changes first.
    std::optional<Dictionary<KelvResourceType, double>> ResourcesSpentToStart;
    int NumMadeSinceLastRecipeSwitch = 0;

    /// Sets, changes or, with null, clears the recipe.
    void SetRecipe(KelvSessionPlayer& player, const KelvRecipe* recipe);

    static void SmeltDoubleModifiers(const KelvSessionPlayer& player, const ModifierAdd& add);
    static void CraftDoubleModifiers(const KelvSessionPlayer& player, const ModifierAdd& add);

    KelvAssetKind Kind() const override { return KelvAssetKind::SmelterOrCrafter; }
    std::string ToString() const override;
    int Level() const override { return 0; }
    void SetLevel(int) override {}
    /// Advances the item under way by a step of the session.
    void Tick(KelvSessionPlayer& player, double numTicks);
    bool IsUpgradeable() const override { return false; }
    std::optional<double> CostToUpgrade(const KelvSessionPlayer&) const override { return std::nullopt; }
    void PurchaseUpgrade(KelvSessionPlayer& player, double discountPercentage) override;
    int NumUpgradesPurchased() const override { return 0; }

protected:
    std::shared_ptr<KelvAsset> CloneSpecific() const override;

private:
    /// The part of a step that starts or finishes an item, given its `ticks` of the recipe.
    void Make(KelvSessionPlayer& player, const KelvRecipe& recipe, double ticks, double age);
};

}  // namespace quorvel
