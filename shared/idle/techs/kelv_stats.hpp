#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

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

    /// Starts a step of `tick` seconds: the per-second figures begin again from nothing. The resources' entries
    /// stay in place, to be taken again in the same order, until `EndStep`.
    void ResetStats(double tick);
    /// The per-second figure of a resource, which is 0 the first time that a step asks for it. The table holds the
    /// resources in the order in which the step first made them, as if it had been emptied when the step began.
    double& ResourceRate(KelvResourceType type) {
        const std::uint32_t hint = _rateHints[static_cast<std::uint32_t>(type) & (_rateHints.size() - 1)];
        if (hint < _ratesInStep) {
            auto entry = ResourcesPerSec.begin() + hint;
            if (entry->first == type) {
                return entry.value();
            }
        }
        return ResourceRateAdded(type);
    }
    /// Drops the entries of resources that the last step made and this one has not.
    void EndStep();

private:
    double& ResourceRateAdded(KelvResourceType type);

    /// How many entries of `ResourcesPerSec`, from its start, are this step's own.
    std::size_t _ratesInStep = 0;
    /// Where each resource's entry last stood, by its number.
    std::array<std::uint32_t, 256> _rateHints{};
};

}  // namespace quorvel
