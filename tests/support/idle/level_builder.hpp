#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shared/idle/assets/army_camp.hpp"
#include "shared/idle/assets/hospital.hpp"
#include "shared/idle/assets/market.hpp"
#include "shared/idle/assets/mercenary_camp.hpp"
#include "shared/idle/assets/mine.hpp"
#include "shared/idle/assets/mortar.hpp"
#include "shared/idle/assets/smelter_or_crafter.hpp"
#include "shared/idle/levels/kelv_level.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/resources/kelv_recipe.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/model/map/map_details.hpp"

// Idle levels in memory for tests, on the small maps of `MapBuilder` or any other:
//
//     const auto built = IdleLevelBuilder(MapBuilder::Line(3)).Start(1).Cost(2, 50).ArmyCamp(1, "camp").Build();
//     auto session = built.Start(*player);
//
// Every territory of the map gets a cost (10 unless told) and a reward (none but what it is told).
namespace quorvel::test {

struct BuiltIdleLevel {
    std::shared_ptr<const KelvLevel> Level;
    std::shared_ptr<const MapDetails> Map;

    std::unique_ptr<KelvSession> Start(KelvPlayer& player, std::uint64_t seed = 1) const {
        return KelvSession::Start(PlayerIDType(1), Level, Map, player, Rng(seed));
    }
};

class IdleLevelBuilder {
public:
    explicit IdleLevelBuilder(MapDetails map);
    /// A copy to change apart; the two share only the assets' templates.
    IdleLevelBuilder(const IdleLevelBuilder& other)
        : _level(std::make_shared<KelvLevel>(*other._level)), _map(std::make_shared<MapDetails>(*other._map)) {}
    IdleLevelBuilder& operator=(const IdleLevelBuilder&) = delete;

    IdleLevelBuilder& ID(int id);
    IdleLevelBuilder& Revision(std::optional<int> revision);
    IdleLevelBuilder& Start(int territory);
    IdleLevelBuilder& Cost(int territory, double cost);
    IdleLevelBuilder& Money(int territory, double moneyPerSec);
    IdleLevelBuilder& BonusMoney(int bonus, double moneyPerSec);
    /// What else the territory's reward holds.
    KelvReward& Reward(int territory);
    KelvReward& BonusReward(int bonus);
    IdleLevelBuilder& Price(KelvResourceType resource, double price);
    IdleLevelBuilder& Tech(int id, KelvTechType type, double value, Dictionary<KelvResourceType, double> cost,
                           std::vector<int> prereqs = {}, std::string name = {});
    IdleLevelBuilder& Supercamp(std::vector<std::pair<double, double>> data);

    KelvAssetArmyCamp& ArmyCamp(int territory, std::string id, std::vector<double> upgradeCosts = {});
    KelvAssetMine& Mine(int territory, std::string id, Dictionary<KelvResourceType, double> ores,
                        std::vector<double> upgradeCosts = {});
    KelvAssetHospital& Hospital(int territory, std::string id, double baseArmiesSaved,
                                std::vector<double> upgradeCosts = {});
    KelvAssetMercenaryCamp& MercenaryCamp(int territory, std::string id, double costPerArmy, double armies);
    KelvAssetMarket& Market(int territory, std::string id, Dictionary<KelvResourceType, double> rises);
    KelvAssetMortar& Mortar(int territory, std::string id, std::vector<double> shotCosts);
    KelvAssetSmelterOrCrafter& Smelter(int territory, std::string id, bool isSmelter = true);
    std::shared_ptr<const KelvRecipe> Recipe(int territory, KelvRecipe recipe);

    KelvLevel& Level() { return *_level; }
    BuiltIdleLevel Build() const;

private:
    template <class Asset>
    Asset& Place(int territory, std::string id);

    std::shared_ptr<KelvLevel> _level = std::make_shared<KelvLevel>();
    std::shared_ptr<MapDetails> _map;
};

}  // namespace quorvel::test
