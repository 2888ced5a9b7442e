#pragma once

#include <optional>

#include "shared/foundation/core/containers.hpp"
#include "shared/idle/resources/kelv_resource.hpp"

namespace quorvel {

class KelvSessionPlayer;

/// An estimate of how much of each resource a player gains per second: every smelter and crafter runs, one run at
/// a time, for a window of hours on what the mines (and caches) yield over it, smelters first. Building it draws
/// from the session's generator.
struct KelvResourceStats {
    Dictionary<KelvResourceType, double> ReceivesPerSec;

    /// `emphasize` is made whenever it can be and consumed by nothing.
    KelvResourceStats(const KelvSessionPlayer& player, bool skipCrafters, std::optional<KelvResourceType> emphasize,
                      bool includeResourcesFromCaches);

    /// The products between `res` and the ores it is made of.
    static HashSet<KelvResourceType> Prereqs(const KelvSessionPlayer& player, KelvResourceType res);
};

}  // namespace quorvel
