#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/idle/levels/kelv_reward.hpp"
#include "shared/idle/techs/kelv_tech.hpp"

namespace quorvel {

/// A place and what lies there, in the level's order.
template <class T>
using KelvLocated = std::vector<std::pair<std::string, T>>;

/// The content of one Idle level on a main-game map. Read once and shared, unchanged, by every session played on it.
struct KelvLevel {
    static constexpr int TimesCanReceiveEachPowerFromALevel = 2;

    std::optional<KelvLevelIDType> ID;
    /// The formulas of the rules that changed over time branch on it.
    std::optional<int> LevelRevision;
    int Version = 0;
    MapIDType MapID;
    std::string Name;
    Dictionary<TerritoryIDType, double>
        TerritoryCost;  ///< Armies before modifiers; a territory absent here is never taken.
    HashSet<TerritoryIDType> StartingTerritories;
    /// Ranks what advancements reveal, and the order in which the automatic play looks at territories.
    std::vector<TerritoryIDType> TerritoryOrder;
    Dictionary<int, std::shared_ptr<const KelvTech>> Techs;
    Dictionary<KelvResourceType, double> ItemSellPrices;  ///< Base prices, from revision 10 on.
    double OreSellMultiplier = 1;                         ///< The unit of ore prices before revision 10.
    /// Divides the cost of an empty territory when the automatic player weighs it.
    double EmptyTerritoryModifier = 1;
    Dictionary<TerritoryIDType, KelvReward> TerritoryReward;
    Dictionary<BonusIDType, KelvReward> BonusReward;
    /// For each Supercamp level from 1: the cost of reaching it, and the armies per second it makes. Absent for a level
    /// without a Supercamp.
    std::optional<std::vector<std::pair<double, double>>> SupercampData;

    /// No reward, or one that holds nothing but money.
    bool IsEmpty(TerritoryIDType terrID) const;
    const KelvReward* GetReward(const std::string& location) const;
    /// Those of territories, then those of bonuses.
    KelvLocated<const KelvReward*> AllRewardsWithLocations() const;
    std::vector<const KelvReward*> AllRewards() const;
    KelvLocated<std::shared_ptr<KelvAsset>> AllAssetsWithLocations() const;
    KelvLocated<const KelvArena*> AllArenasWithLocations() const;
    KelvLocated<std::shared_ptr<const KelvRecipe>> AllRecipesWithLocations() const;
    KelvLocated<KelvPowerType> AllPowersWithLocations() const;
    std::vector<std::shared_ptr<KelvAsset>> AllAssets() const;

    double BaseSellPrice(KelvResourceType resource) const;
    double SellPriceBackcompat(KelvResourceType resource) const;

    /// Its list, as the level document keeps it (`kelv_level_xml.cpp`).
    template <class IO>
    void Fields(IO& io);
};

}  // namespace quorvel
