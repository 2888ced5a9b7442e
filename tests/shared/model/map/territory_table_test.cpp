#include "shared/model/map/territory_table.hpp"

#include <stdexcept>

#include <gmock/gmock.h>

#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/model/game/game_zk.hpp"
#include "shared/model/map/grid_map.hpp"
#include "shared/model/map/map_details.hpp"
#include "tests/support/model/builders.hpp"

namespace quorvel::test {
namespace {

Dictionary<TerritoryIDType, int> TableOf(std::initializer_list<int> ids) {
    Dictionary<TerritoryIDType, int> table;
    for (const int id : ids) {
        table.emplace(Tid(id), id * 10);
    }
    return table;
}

// The quick way must find what `at` finds, also in tables that are not numbered 1, 2, 3 in order.
TEST(TerritoryEntry, FindsWhatTheSearchFinds) {
    for (const auto& ids : {std::initializer_list<int>{1, 2, 3, 4}, {3, 1, 4, 2}, {1, 2, 5, 6}, {2, 3}, {7}, {}}) {
        Dictionary<TerritoryIDType, int> table = TableOf(ids);
        for (int id = -2; id <= 8; ++id) {
            SCOPED_TRACE(testing::Message() << "table of " << table.size() << ", id " << id);
            if (table.contains(Tid(id))) {
                EXPECT_EQ(TerritoryEntry(std::as_const(table), Tid(id)), id * 10);
                EXPECT_EQ(TryFindTerritoryEntry(table, Tid(id)), &table.at(Tid(id)));
            } else {
                EXPECT_THROW(TerritoryEntry(std::as_const(table), Tid(id)), std::out_of_range);
                EXPECT_EQ(TryFindTerritoryEntry(table, Tid(id)), nullptr);
            }
        }
    }
}

TEST(TerritoryEntry, ChangesTheEntryOfThatTerritory) {
    for (const auto& ids : {std::initializer_list<int>{1, 2, 3}, {3, 2, 1}}) {
        Dictionary<TerritoryIDType, int> table = TableOf(ids);
        TerritoryEntry(table, Tid(2)) = 99;
        EXPECT_EQ(table.at(Tid(1)), 10);
        EXPECT_EQ(table.at(Tid(2)), 99);
        EXPECT_EQ(table.at(Tid(3)), 30);
    }
}

GameZk GameOn(MapDetails map) {
    GameZk game;
    game.LinkMap(std::make_shared<const MapDetails>(std::move(map)));
    return game;
}

/// A grid, whose borders the game lays out apart, and maps that it must leave to the map itself.
std::vector<MapDetails> MapsToAsk() {
    MapDetails shuffled = MapBuilder().Territory(3).Territory(1).Territory(2).Connect(1, {3}).Connect(3, {2});
    MapDetails gap = MapBuilder().Connect(1, {2, 5}).Connect(5, {6});
    MapDetails star = MapBuilder().Connect(1, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20});
    return {CreateGridMap({.Territories = 30}), shuffled, gap, star, MapBuilder::Line(1)};
}

TEST(GameZk, ConnectsAsTheMapDoes) {
    for (const MapDetails& map : MapsToAsk()) {
        const GameZk game = GameOn(map);
        for (int from = -1; from <= 32; ++from) {
            for (int to = -1; to <= 32; ++to) {
                SCOPED_TRACE(testing::Message() << map.Territories.size() << " territories, " << from << " to " << to);
                if (map.Territories.contains(Tid(from))) {
                    const TerritoryDetails& territory = map.Territories.at(Tid(from));
                    const bool connects = territory.ConnectedTo.contains(Tid(to));
                    EXPECT_EQ(territory.ConnectsTo(Tid(to)), connects);
                    EXPECT_EQ(game.Connects(Tid(from), Tid(to)), connects);
                } else {
                    EXPECT_THROW(game.Connects(Tid(from), Tid(to)), std::out_of_range);
                }
            }
        }
    }
}

}  // namespace
}  // namespace quorvel::test
