#pragma once

#include <memory>

#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/ids.hpp"

namespace quorvel {

class KelvPlayer;

/// A computer opponent of a level, with its own lasting profile.
struct KelvOpponent {
    PlayerIDType PlayerID;
    std::shared_ptr<KelvPlayer> Player;
    HashSet<TerritoryIDType> StartingTerritories;
};

}  // namespace quorvel
