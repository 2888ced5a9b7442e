#include "tests/support/maps/designed_maps.hpp"

#include <fmt/format.h>

namespace quorvel::test {

DesignedMap DesignedGrid(int columns, int rows, int bonusLinkEvery, float cell) {
    DesignedMap made;
    const float width = static_cast<float>(columns) * cell + 2 * kDesignedMargin;
    const float height = static_cast<float>(rows) * cell + 2 * kDesignedMargin;
    made.Svg = fmt::format(R"(<svg xmlns="http://www.w3.org/2000/svg" width="{}" height="{}">)", width, height);
    made.Svg += fmt::format(R"(<rect width="{}" height="{}" fill="#1d3b53"/>)", width, height);
    MapDetails& map = made.Details;
    map.ID = MapIDType(4321);
    map.FamilyID = MapFamilyIDType(56);
    map.VisionRevision = 1;
    map.UVisionRevision = 1;
    map.StateForClient = MapState::Development;
    map.FamilyForClient = MapFamily{.ID = map.FamilyID, .Name = "Isles of Quorvel"};
    for (int i = 0; i < columns * rows; ++i) {
        const int id = i + 1;
        const float x = kDesignedMargin + static_cast<float>(i % columns) * cell;
        const float y = kDesignedMargin + static_cast<float>(i / columns) * cell;
        made.Svg += fmt::format(
            R"(<path id="Territory_{}" fill="white" stroke="black" stroke-width="2" d="M{} {}h{}v{}h-{}z"/>)", id,
            x + 2, y + 2, cell - 4, cell - 4, cell - 4);
        if (bonusLinkEvery > 0 && i % bonusLinkEvery == 0) {
            made.Svg += fmt::format(R"(<rect id="BonusLink_Region{}" x="{}" y="{}" width="24" height="16" fill="#888"/>)",
                                    i / bonusLinkEvery + 1, x + 8, y + 8);
        }
        map.Territories[TerritoryIDType(id)] = TerritoryDetails{.ID = TerritoryIDType(id), .Name = "Unnamed"};
    }
    made.Svg += "</svg>";
    return made;
}

}  // namespace quorvel::test
