#pragma once

#include "shared/foundation/core/containers.hpp"
#include "shared/idle/player/kelv_player_level.hpp"

namespace quorvel::KelvBattleRewards {

/// By final rank, 1 to 5.
Dictionary<int, KelvPlayerReward> RankRewards();
/// By the battle points that unlock each, in ascending order.
Dictionary<int, KelvPlayerReward> BattlePointAwards();

}  // namespace quorvel::KelvBattleRewards
