#pragma once

#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/numbers/numeric.hpp"
#include "shared/idle/core/kelv_ledger.hpp"
#include "shared/idle/resources/kelv_resource.hpp"

namespace quorvel {

/// What a session player made in its last step, and some running totals. Not saved.
struct KelvStats {
    double Tick = 0;  ///< The last step's seconds.
    double ArmiesPerSecond = 0;
    double MoneyPerSecond = 0;
    Dictionary<KelvResourceType, double> ResourcesPerSec;
    Dictionary<KelvMoneyDestination, double> MoneySpentOn;
    double ArmiesSpentConqueringTerritories = 0;
    double ArmiesSpentConqueringEmptyTerritories = 0;
    Dictionary<KelvResourceType, double> ResourcesFromCaches;
    Dictionary<KelvResourceType, double> NumberOfEachResourceSold;

    // Recipe ticks of smelters and crafters at work, and those lost for want of ingredients or of a recipe.
    double TotalTicksSmeltersActive = 0;
    double TotalTicksSmeltersWastedDueToLackOfResourcesAtStartOfTick = 0;
    double TotalTicksSmeltersWastedDueToLackOfResourcesAfterSmelting = 0;
    double TotalTicksSmeltersWastedDueToNoRecipeSet = 0;
    double TotalTicksCraftersActive = 0;
    double TotalTicksCraftersWastedDueToLackOfResourcesAtStartOfTick = 0;
    double TotalTicksCraftersWastedDueToLackOfResourcesAfterSmelting = 0;
    double TotalTicksCraftersWastedDueToNoRecipeSet = 0;

    /// Starts a step of `tick` seconds: the per-second figures begin again from nothing.
    void ResetStats(double tick);
};

}  // namespace quorvel
