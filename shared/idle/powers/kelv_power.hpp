#pragma once

#include <string>
#include <vector>

#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/foundation/time/time_span.hpp"
#include "shared/idle/levels/kelv_reward.hpp"
#include "shared/idle/resources/kelv_resource.hpp"
#include "shared/protocol/idle/kelv_enums.hpp"

namespace quorvel {

class KelvAssetArmyCamp;
class KelvAssetMarket;
class KelvAssetMercenaryCamp;
class KelvAssetMine;
class KelvSessionPlayer;
struct KelvResourceStats;

/// The one-shot boosts that a player holds in stock, and their effects. Several are shared with active artifacts,
/// which call them with their own sizes.
namespace KelvPower {

/// A free cache is worth this many seconds of production.
inline constexpr double BaseCacheSeconds = 1800;

std::vector<KelvPowerType> All();
/// Throws "power name" for a number that names no power.
std::string Name(KelvPowerType power);
std::string Description(KelvPowerType power);
/// Coins for one. `isServer` prices Inspire Mercenaries as the server does.
int Cost(KelvPowerType power, bool isServer);
bool SupportsSuperpowers(KelvPowerType power);
bool AppliesToSession(KelvPowerType power, const KelvSessionPlayer& sessionPlayer);
bool IsPowerType(int power);

void ApplyAdvanceTime(KelvSessionPlayer& sp, TimeSpan span);
void ApplySuperchargeArmyCamp(KelvSessionPlayer& sp, KelvAssetArmyCamp& camp, TimeSpan span);
void ApplySuperchargeMine(KelvSessionPlayer& sp, KelvAssetMine& mine, TimeSpan span);
/// Sized by the player's production; not yet applied.
KelvCache GenerateCache(KelvSessionPlayer& sp, double armiesSec, double moneySec, double resourceSec, Rng& random,
                        bool fast);
bool TryAddResourceCache(KelvSessionPlayer& sp, const KelvResourceStats& stats, double resourceSec,
                         Dictionary<KelvResourceType, double>& addToOnSuccess, double minimumQuantity, double rnd,
                         bool fast);
KelvCache ApplyFreeCache(KelvSessionPlayer& sp, double multiplier);
Dictionary<KelvResourceType, double> ApplyMarketRaid(KelvSessionPlayer& sp, KelvAssetMarket& market, double size,
                                                     bool min);
/// How many were unfogged.
int ApplyRemoveFog(KelvSessionPlayer& sp, int numTerrsToUnfog);
double ApplyInspireMercenaries(KelvSessionPlayer& sp, KelvAssetMercenaryCamp& camp, double percent, double multiplier);

}  // namespace KelvPower
}  // namespace quorvel
