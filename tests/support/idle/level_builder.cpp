#include "tests/support/idle/level_builder.hpp"

#include <fmt/format.h>

namespace quorvel::test {

IdleLevelBuilder::IdleLevelBuilder(MapDetails map) : _map(std::make_shared<MapDetails>(std::move(map))) {
    _level->ID = KelvLevelIDType(2);
    _level->MapID = _map->ID;
    _level->Name = "Test Level";
    for (const auto& [terrID, details] : _map->Territories) {
        _level->TerritoryCost[terrID] = 10;
        _level->TerritoryReward[terrID] = KelvReward{};
        _level->TerritoryOrder.push_back(terrID);
    }
}

IdleLevelBuilder& IdleLevelBuilder::ID(int id) {
    _level->ID = KelvLevelIDType(id);
    return *this;
}

IdleLevelBuilder& IdleLevelBuilder::Revision(std::optional<int> revision) {
    _level->LevelRevision = revision;
    return *this;
}

IdleLevelBuilder& IdleLevelBuilder::Start(int territory) {
    _level->StartingTerritories.insert(TerritoryIDType(territory));
    return *this;
}

IdleLevelBuilder& IdleLevelBuilder::Cost(int territory, double cost) {
    _level->TerritoryCost[TerritoryIDType(territory)] = cost;
    return *this;
}

IdleLevelBuilder& IdleLevelBuilder::Money(int territory, double moneyPerSec) {
    Reward(territory).MoneyPerSec = moneyPerSec;
    return *this;
}

IdleLevelBuilder& IdleLevelBuilder::BonusMoney(int bonus, double moneyPerSec) {
    BonusReward(bonus).MoneyPerSec = moneyPerSec;
    return *this;
}

KelvReward& IdleLevelBuilder::Reward(int territory) {
    return _level->TerritoryReward[TerritoryIDType(territory)];
}

KelvReward& IdleLevelBuilder::BonusReward(int bonus) {
    return _level->BonusReward[BonusIDType(bonus)];
}

IdleLevelBuilder& IdleLevelBuilder::Price(KelvResourceType resource, double price) {
    _level->ItemSellPrices[resource] = price;
    return *this;
}

IdleLevelBuilder& IdleLevelBuilder::Tech(int id, KelvTechType type, double value,
                                         Dictionary<KelvResourceType, double> cost, std::vector<int> prereqs,
                                         std::string name) {
    auto tech = std::make_shared<KelvTech>();
    tech->ID = id;
    tech->Type = type;
    tech->Value = value;
    tech->Cost = std::move(cost);
    tech->Prereqs = std::move(prereqs);
    tech->Name = name.empty() ? fmt::format("Tech {}", id) : std::move(name);
    _level->Techs[id] = tech;
    return *this;
}

IdleLevelBuilder& IdleLevelBuilder::Supercamp(std::vector<std::pair<double, double>> data) {
    _level->SupercampData = std::move(data);
    return *this;
}

template <class Asset>
Asset& IdleLevelBuilder::Place(int territory, std::string id) {
    auto asset = std::make_shared<Asset>();
    asset->ID = std::move(id);
    Reward(territory).Asset = asset;
    return *asset;
}

KelvAssetArmyCamp& IdleLevelBuilder::ArmyCamp(int territory, std::string id, std::vector<double> upgradeCosts) {
    auto& camp = Place<KelvAssetArmyCamp>(territory, std::move(id));
    camp.UpgradeCosts = std::move(upgradeCosts);
    return camp;
}

KelvAssetMine& IdleLevelBuilder::Mine(int territory, std::string id, Dictionary<KelvResourceType, double> ores,
                                      std::vector<double> upgradeCosts) {
    auto& mine = Place<KelvAssetMine>(territory, std::move(id));
    mine.Resources = std::move(ores);
    mine.UpgradeCosts = std::move(upgradeCosts);
    return mine;
}

KelvAssetHospital& IdleLevelBuilder::Hospital(int territory, std::string id, double baseArmiesSaved,
                                              std::vector<double> upgradeCosts) {
    auto& hospital = Place<KelvAssetHospital>(territory, std::move(id));
    hospital.BaseArmiesSaved = baseArmiesSaved;
    hospital.UpgradeCosts = std::move(upgradeCosts);
    return hospital;
}

KelvAssetMercenaryCamp& IdleLevelBuilder::MercenaryCamp(int territory, std::string id, double costPerArmy,
                                                        double armies) {
    auto& camp = Place<KelvAssetMercenaryCamp>(territory, std::move(id));
    camp.CostPerArmy = costPerArmy;
    camp.NumArmiesLeft = armies;
    return camp;
}

KelvAssetMarket& IdleLevelBuilder::Market(int territory, std::string id, Dictionary<KelvResourceType, double> rises) {
    auto& market = Place<KelvAssetMarket>(territory, std::move(id));
    market.Resources = std::move(rises);
    return market;
}

KelvAssetMortar& IdleLevelBuilder::Mortar(int territory, std::string id, std::vector<double> shotCosts) {
    auto& mortar = Place<KelvAssetMortar>(territory, std::move(id));
    mortar.ShotCosts = std::move(shotCosts);
    return mortar;
}

KelvAssetSmelterOrCrafter& IdleLevelBuilder::Smelter(int territory, std::string id, bool isSmelter) {
    auto& smelter = Place<KelvAssetSmelterOrCrafter>(territory, std::move(id));
    smelter.IsSmelter = isSmelter;
    return smelter;
}

std::shared_ptr<const KelvRecipe> IdleLevelBuilder::Recipe(int territory, KelvRecipe recipe) {
    auto shared = std::make_shared<const KelvRecipe>(std::move(recipe));
    Reward(territory).Recipe = shared;
    return shared;
}

BuiltIdleLevel IdleLevelBuilder::Build() const {
    return {std::make_shared<const KelvLevel>(*_level), _map};
}

}  // namespace quorvel::test
