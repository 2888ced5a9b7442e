#pragma once

#include <string>
#include <vector>

namespace quorvel {

class KelvSessionPlayer;
struct KelvCache;
struct KelvReward;

/// "Cache" when it holds both money and armies, else "Army Cache", "Money Cache" or "Resource Cache".
std::string KelvCacheName(const KelvCache& cache);

/// What a reward holds, a line for each thing, as the inspect tab and a bonus's tooltip tell it, made literal for rich
/// text. With a player, a building is named as the player's level names it and a power is told only while the player
/// can still claim it at the location.
std::vector<std::string> KelvRewardLines(const KelvReward& reward, const std::string& locationID,
                                         const KelvSessionPlayer* sessionPlayerOpt);

}  // namespace quorvel
