#include "tests/support/game_server/grid_games.hpp"

#include <fstream>

#include <fmt/format.h>

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/codecs/compression_utility.hpp"
#include "shared/model/map/grid_map.hpp"
#include "shared/model/templates/built_in_template.hpp"

namespace quorvel::test {

MapDetails GridMap(int territories) {
    MapDetails grid = CreateGridMap({.Territories = territories, .ID = kGridMap});
    grid.FamilyForClient.emplace();
    return grid;
}

void WriteMap(const std::filesystem::path& files, const MapDetails& map) {
    std::filesystem::create_directories(files / "Maps");
    std::ofstream file(files / "Maps" / fmt::format("{}.map", map.ID), std::ios::binary);
    const Bytes packed = CompressionUtility::CompressBytes(SerializeBinaryHelper(map));
    file.write(reinterpret_cast<const char*>(packed.data()), static_cast<std::streamsize>(packed.size()));
}

GameTemplate GridTemplateRules() {
    GameTemplate rules = BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Default).Template();
    rules.MapID = kGridMap;
    rules.OverriddenBonuses.clear();
    rules.SinglePlayerLevelData.reset();
    rules.DistributionModeID = DistributionMode::FullDistribution;
    rules.CustomScenario = nullptr;
    rules.AutomaticTerritoryDistribution = true;
    rules.RankedGame = false;
    rules.FixSlots();
    return rules;
}

GameStartSettings GridRules() {
    GameStartSettings settings = GameStartSettings::CreateFromTemplate(GridTemplateRules(), true);
    settings.Name = "Test game";
    return settings;
}

}  // namespace quorvel::test
