/*
 * Answers questions about a level's content: what lies at a place, where each kind of reward is
 * found, and what a resource sells for. The location lists all go through AllRewardsWithLocations,
 * so they share its order, and each keeps only the rewards that hold the part asked for. Prices
 * take an older path for levels with an early revision.
 */
#include "shared/idle/levels/kelv_level.hpp"

#include <cmath>
#include <stdexcept>

#include "shared/foundation/numbers/rounding.hpp"
#include "shared/idle/levels/kelv_reward_location.hpp"

namespace quorvel {
namespace {

/// The price of each ore, in units of the level's ore multiplier, before revision 10.
double OreFactor(KelvResourceType ore) {
    // Indexed by the ore's enum value less one, so the ores must be numbered 1 to 23 in this
    // order. Callers check IsOre first, because another resource would index outside the table.
    static constexpr double kFactors[] = {1,      2,      4,      10,      20,      43,      91,      192,
                                          408,    865,    1834,   3888,    8242,    17473,   37043,   78530,
                                          166484, 352947, 748248, 1586286, 3362925, 7129402, 15114331};
    return kFactors[static_cast<int>(ore) - 1];
}

}  // namespace

bool KelvLevel::IsEmpty(TerritoryIDType terrID) const {
    const auto reward = TerritoryReward.find(terrID);
    return reward == TerritoryReward.end() || reward->second.IsEmpty();
}

// Null means that nothing lies at a valid place, while a location that is neither a territory nor
// a bonus throws. The pointer leads into the level's own dictionary, so it must not outlive the
// level.
const KelvReward* KelvLevel::GetReward(const std::string& location) const {
    const KelvRewardLocation loc(location);
    if (loc.IsTerritory()) {
        const auto found = TerritoryReward.find(loc.TerritoryID());
        return found == TerritoryReward.end() ? nullptr : &found->second;
    }
    if (loc.IsBonus()) {
        const auto found = BonusReward.find(loc.BonusID());
        return found == BonusReward.end() ? nullptr : &found->second;
    }
    throw std::logic_error("Not implemented: location " + location);
}

// Holds pointers to the rewards and not copies, so the list is usable only while the level lives
// and its dictionaries stay unchanged.
KelvLocated<const KelvReward*> KelvLevel::AllRewardsWithLocations() const {
    KelvLocated<const KelvReward*> all;
    for (const auto& [terrID, reward] : TerritoryReward) {
        all.emplace_back(KelvRewardLocation::FromTerritory(terrID), &reward);
    }
    for (const auto& [bonusID, reward] : BonusReward) {
        all.emplace_back(KelvRewardLocation::FromBonus(bonusID), &reward);
    }
    return all;
}

// The assets are shared with the level and not cloned, so a change made through one of these
// pointers shows wherever the level is used.
KelvLocated<std::shared_ptr<KelvAsset>> KelvLevel::AllAssetsWithLocations() const {
    KelvLocated<std::shared_ptr<KelvAsset>> all;
    for (const auto& [location, reward] : AllRewardsWithLocations()) {
        if (reward->Asset) {
            all.emplace_back(location, reward->Asset);
        }
    }
    return all;
}

KelvLocated<const KelvArena*> KelvLevel::AllArenasWithLocations() const {
    KelvLocated<const KelvArena*> all;
    for (const auto& [location, reward] : AllRewardsWithLocations()) {
        if (reward->Arena) {
            // Points at the arena inside the reward, which ties it to the level's lifetime too.
            all.emplace_back(location, &*reward->Arena);
        }
    }
    return all;
}

KelvLocated<std::shared_ptr<const KelvRecipe>> KelvLevel::AllRecipesWithLocations() const {
    KelvLocated<std::shared_ptr<const KelvRecipe>> all;
    for (const auto& [location, reward] : AllRewardsWithLocations()) {
        if (reward->Recipe) {
            all.emplace_back(location, reward->Recipe);
        }
    }
    return all;
}

KelvLocated<KelvPowerType> KelvLevel::AllPowersWithLocations() const {
    KelvLocated<KelvPowerType> all;
    for (const auto& [location, reward] : AllRewardsWithLocations()) {
        if (reward->Power) {
            all.emplace_back(location, *reward->Power);
        }
    }
    return all;
}

std::vector<std::shared_ptr<KelvAsset>> KelvLevel::AllAssets() const {
    std::vector<std::shared_ptr<KelvAsset>> all;
    for (const auto& [location, asset] : AllAssetsWithLocations()) {
        all.push_back(asset);
    }
    return all;
}

double KelvLevel::BaseSellPrice(KelvResourceType resource) const {
    // A level without a revision counts as current and uses the price list.
    if (LevelRevision && *LevelRevision < 10) {
        const double price = SellPriceBackcompat(resource);
        // Up to revision 5 the price is rounded up. With a multiplier of 1.25 the second ore, of
        // factor 2, comes to 2.5: it sells for 3 in revision 5 and for 2.5 in revisions 6 to 9.
        return *LevelRevision <= 5 ? std::ceil(price) : price;
    }
    const auto found = ItemSellPrices.find(resource);
    // A resource without a listed price sells for 0 and is not an error.
    return found == ItemSellPrices.end() ? 0 : found->second;
}

double KelvLevel::SellPriceBackcompat(KelvResourceType resource) const {
    // Only ores follow the formula; other resources had listed prices before revision 10 as well.
    if (KelvResource::IsOre(resource)) {
        return OreSellMultiplier * OreFactor(resource);
    }
    const auto found = ItemSellPrices.find(resource);
    return found == ItemSellPrices.end() ? 0 : found->second;
}

}  // namespace quorvel
