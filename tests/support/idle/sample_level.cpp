#include "tests/support/idle/sample_level.hpp"

#include <cmath>
#include <deque>

#include <fmt/format.h>

#include "shared/model/map/grid_map.hpp"

namespace quorvel::test {
namespace {

using R = KelvResourceType;

Dictionary<TerritoryIDType, int> DistancesFrom(const MapDetails& map, TerritoryIDType start) {
    Dictionary<TerritoryIDType, int> distance{{start, 0}};
    std::deque<TerritoryIDType> pending{start};
    while (!pending.empty()) {
        const TerritoryIDType at = pending.front();
        pending.pop_front();
        for (const auto& [next, connection] : map.Territory(at).ConnectedTo) {
            if (distance.emplace(next, distance.at(at) + 1).second) {
                pending.push_back(next);
            }
        }
    }
    return distance;
}

std::vector<double> Geometric(double first, double ratio, int count) {
    std::vector<double> costs;
    for (int i = 0; i < count; ++i) {
        costs.push_back(std::round(first * std::pow(ratio, i)));
    }
    return costs;
}

}  // namespace

BuiltIdleLevel SampleLevel(int territories) {
    const MapDetails map = CreateGridMap({.Territories = territories});
    IdleLevelBuilder builder(map);
    builder.ID(2).Revision(19).Start(1);
    builder.Level().Name = fmt::format("Sample of {}", territories);
    const auto distance = DistancesFrom(map, TerritoryIDType(1));
    constexpr R kOres[] = {R::Copper, R::Tin, R::Iron, R::Zinc};
    for (int k = 0; k < 4; ++k) {
        const double price = 2 * std::pow(3, k);
        builder.Price(kOres[k], price);
        builder.Price(static_cast<R>(static_cast<int>(kOres[k]) + 100), price * 6);
    }
    builder.Price(R::CopperWire, 80);

    builder.ArmyCamp(1, "camp0", Geometric(300, 3, 14)).CampIndex = 0;
    int camps = 1, mines = 0, smelters = 0, hospitals = 0, markets = 0, recipes = 0;
    for (const auto& [terrID, details] : map.Territories) {
        const int id = terrID.GetValue();
        if (id == 1) {
            continue;
        }
        const int d = distance.at(terrID);
        builder.Cost(id, std::round(20 * std::pow(1.35, d) * (1 + 0.15 * (id % 3))));
        builder.Money(id, 0.2 + 0.05 * d);
        const std::string name = fmt::format("{}", id);
        switch (id % 10) {
            case 2: {
                auto& camp = builder.ArmyCamp(id, "camp" + name, Geometric(400 * (1 + d), 3, 12));
                camp.CampIndex = camps++;
                camp.BaseLevel = d / 4;
                break;
            }
            case 4: {
                auto& mine = builder.Mine(id, "mine" + name, {{kOres[mines % 4], 1}}, Geometric(40 * (1 + d), 1.8, 10));
                mine.MineIndex = ++mines;
                break;
            }
            case 6:
                // One in four makes items.
                builder.Smelter(id, "smelter" + name, smelters % 4 != 3).SmelterOrCrafterIndex = smelters + 1;
                ++smelters;
                break;
            case 8:
                // Each product is learnt in one place only: the four bars and copper wire, then caches.
                if (recipes == 1) {
                    builder.Recipe(id, {R::CopperWire, {{R::CopperBar, 2}}, 40, false});
                } else if (recipes <= 4) {
                    const R ore = kOres[recipes == 0 ? 0 : recipes - 1];
                    builder.Recipe(id, {static_cast<R>(static_cast<int>(ore) + 100), {{ore, 3}}, 20, true});
                } else {
                    builder.Reward(id).Cache = KelvCache{.Resources = {{R::Copper, 20.0 * (1 + d)}}};
                }
                ++recipes;
                break;
            case 9: builder.Reward(id).Cache = KelvCache{.Money = 40.0 * (1 + d), .Armies = 15.0 * (1 + d)}; break;
            case 0:
                switch ((id / 10) % 4) {
                    case 0: builder.MercenaryCamp(id, "mercs" + name, 3, 40 * (1 + d)); break;
                    case 1:
                        builder.Hospital(id, "hospital" + name, 3 + d, Geometric(200, 2, 5)).HospitalIndex =
                            ++hospitals;
                        break;
                    case 2:
                        builder.Market(id, "market" + name, {{R::Copper, 0.002}, {R::Tin, 0.004}}).MarketIndex =
                            ++markets;
                        break;
                    default: builder.Mortar(id, "mortar" + name, Geometric(100 * (1 + d), 2, 3)); break;
                }
                break;
            default: break;
        }
    }
    for (const auto& [bonusID, bonus] : map.Bonuses) {
        builder.BonusMoney(bonusID.GetValue(), 1.5 * static_cast<double>(bonus.Territories.size()));
    }
    builder.Tech(1, KelvTechType::CanDraft, 1, {{R::Copper, 20}}, {}, "Drafting");
    builder.Tech(2, KelvTechType::ArmyCampProduction, 0.1, {{R::Copper, 60}}, {1}, "Basic Recruitment");
    builder.Tech(3, KelvTechType::MineProduction, 0.1, {{R::Tin, 40}}, {}, "Barehand Mining");
    builder.Tech(4, KelvTechType::MineProduction, 0.1, {{R::CopperBar, 10}}, {3}, "Pickaxes");
    builder.Tech(5, KelvTechType::SmelterSpeed, 0.1, {{R::TinBar, 10}}, {}, "Faster Smelters");
    builder.Tech(6, KelvTechType::OreSellValues, 0.15, {{R::Iron, 80}}, {}, "Basic Marketing");
    builder.Tech(7, KelvTechType::MoneyFromTerritories, 0.25, {{R::CopperWire, 4}}, {4}, "Increase Taxes on the Rich");
    builder.Supercamp({{0, 20}, {2000, 60}, {20000, 200}});
    return builder.Build();
}

}  // namespace quorvel::test
