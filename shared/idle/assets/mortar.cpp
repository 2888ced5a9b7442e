/*
 * Runs a mortar through its cycle: Load takes the price and starts a countdown, Tick runs it down
 * and marks the mortar loaded, and Fire spends the load on one territory. Fire draws against odds
 * that fall with distance from the mortar's home, and a hit lowers the territory's cost in the
 * session. The distances are searched once and kept in a cache.
 */
#include "shared/idle/assets/mortar.hpp"

#include <cmath>
#include <stdexcept>

#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/idle/levels/kelv_level.hpp"
#include "shared/idle/levels/kelv_reward_location.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/model/map/map_details.hpp"

namespace quorvel {

double KelvAssetMortar::CostToLoad() const {
    // Throws std::out_of_range when no shots are left, so Load stops there before it changes
    // anything.
    return ShotCosts.at(0);
}

void KelvAssetMortar::Load(KelvSessionPlayer& player) {
    const double price = CostToLoad();
    if (player.Money < price) {
        throw std::runtime_error("Can't afford");
    }
    // All checks stand before the payment, so a refused load costs neither money nor a shot.
    Assert::Fatal(!IsLoading(), "Already loading");
    Assert::Fatal(!IsLoaded, "Already loaded");
    if (price > 0) {
        player.ConsumeMoney(price, KelvMoneyDestination::Mortar);
    }
    TicksRemainingToLoad = TicksToLoad;
    // Dropping the front entry brings the next shot's price to index 0 and lowers ShotsRemaining
    // as soon as loading starts.
    ShotCosts.erase(ShotCosts.begin());
}

std::optional<double> KelvAssetMortar::OddsToHitTerritory(const KelvSessionPlayer& player,
                                                          TerritoryIDType terrID) const {
    // The first call fills the cache from that player's level and map; later calls only look up
    // the territory. A mortar not found in the level gets an empty range, so nothing can be hit.
    if (!_terrsInRangeCache) {
        Dictionary<TerritoryIDType, double> range;
        std::optional<TerritoryIDType> home;
        for (const auto& [location, asset] : player.Level().AllAssetsWithLocations()) {
            if (asset->ID == ID) {
                home = KelvRewardLocation(location).TerritoryID();
                break;
            }
        }
        if (home) {
            const MapDetails& map = player.Map();
            for (const auto& [neighbour, connection] : map.Territory(*home).ConnectedTo) {
                range.emplace(neighbour, 1.0);
            }
            // Each pass reaches one connection further. Along a chain from home, the first
            // territory has odds of 1, the second 0.7, the third 0.5, and the fifth 0.15.
            for (const double odds : {0.7, 0.5, 0.3, 0.15}) {
                // Gathered apart from the range, since adding to it while walking it would let one
                // pass run on through several distances. A territory reached from two sides is
                // listed twice, with the same odds.
                std::vector<TerritoryIDType> ring;
                for (const auto& [inside, unused] : range) {
                    for (const auto& [neighbour, connection] : map.Territory(inside).ConnectedTo) {
                        // Keeps the mortar's own territory out of range, though its neighbours
                        // connect back to it.
                        if (neighbour != *home && !range.contains(neighbour)) {
                            ring.push_back(neighbour);
                        }
                    }
                }
                for (const TerritoryIDType t : ring) {
                    range.emplace(t, odds);
                }
            }
        }
        _terrsInRangeCache = std::move(range);
    }
    const auto found = _terrsInRangeCache->find(terrID);
    return found == _terrsInRangeCache->end() ? std::nullopt : std::optional(found->second);
}

double KelvAssetMortar::DamageDoneToTerritory(const KelvSessionPlayer& player, TerritoryIDType terrID) const {
    // Rounded down to a whole number. The single-precision 0.2 is a hair above 0.2 once widened,
    // so a cost of 1000 gives just over 200, which floors to 200; with a bonus of 0.25 it gives
    // 250.
    return std::floor(player.Session().ActualTerritoryCost(terrID) * static_cast<double>(BaseDamage) *
                      (1 + player.Player().GetAdvancementValue(KelvAPType::MortarDamageIncreased)));
}

std::optional<double> KelvAssetMortar::Fire(KelvSessionPlayer& player, TerritoryIDType terrID) {
    if (!IsLoaded) {
        throw std::runtime_error("Not loaded");
    }
    Assert::Fatal(!player.Owns(terrID), "Already owned");
    const std::optional<double> odds = OddsToHitTerritory(player, terrID);
    Assert::Fatal(odds.has_value(), "Cannot hit territory");
    const double damage = DamageDoneToTerritory(player, terrID);
    // The load is gone on a hit or a miss alike, but the checks above leave it in place when the
    // target is refused.
    IsLoaded = false;
    // With odds of 0.7, a draw of 0.75 misses and one of 0.7 still hits.
    if (RandomUtility::RandomPercentage() > *odds) {
        return std::nullopt;
    }
    const double cost = player.Session().ActualTerritoryCost(terrID);
    // Damage may take the whole cost but not more. A bonus of 4 already makes the share 0.2 * 5,
    // about all of it.
    Assert::Fatal(cost - damage >= 0, "newCost negative");
    player.Session().ResetTerritoryCostTo(terrID, cost - damage);
    player.DamageDoneByMortars += damage;
    return damage;
}

void KelvAssetMortar::DamageModifiers(const KelvSessionPlayer& player, const ModifierAdd& add) {
    player.Player().AdvancementModifier(KelvAPType::MortarDamageIncreased, add);
}

void KelvAssetMortar::SetLevel(int) {
    throw std::logic_error("Not implemented: a mortar has no level");
}

void KelvAssetMortar::Tick(KelvSessionPlayer&, double numSeconds) {
    // Without this, an idle or just fired mortar would fall through to the end of the countdown
    // and load itself for free.
    if (TicksRemainingToLoad <= 0) {
        return;
    }
    TicksRemainingToLoad -= numSeconds;
    if (TicksRemainingToLoad <= 0) {
        // A step can overshoot: 0.4 seconds left and a step of 1 give -0.6. Resetting to 0 keeps
        // PercentLoaded at 1.
        TicksRemainingToLoad = 0;
        IsLoaded = true;
    }
}

void KelvAssetMortar::PurchaseUpgrade(KelvSessionPlayer&, double) {
    throw std::logic_error("Not implemented: a mortar has no upgrades");
}

// The range cache is left out, so the copy searches again at its first query.
std::shared_ptr<KelvAsset> KelvAssetMortar::CloneSpecific() const {
    auto copy = std::make_shared<KelvAssetMortar>();
    copy->ShotCosts = ShotCosts;
    copy->IsLoaded = IsLoaded;
    copy->TicksRemainingToLoad = TicksRemainingToLoad;
    return copy;
}

}  // namespace quorvel
