#pragma once

#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/ids.hpp"

namespace quorvel::Malvik {

/// What the bot believes the opponents have been doing in the fog.
struct OpponentModel {
    /// The armies that they have sent into each bonus.
    Dictionary<BonusIDType, int> BonusBuckets;
    /// The armies that stood in each bonus at the start.
    Dictionary<BonusIDType, int> BonusCosts;
    /// An opponent's income.
    int TroopEstimate = 0;
};

}  // namespace quorvel::Malvik
