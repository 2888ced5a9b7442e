#pragma once

#include <string>

#include <fmt/format.h>

#include "shared/model/map/map_details.hpp"

namespace quorvel::fuzz {

/// A drawing of squares in a row, each a territory, with a bonus link beside the first, and the details that the
/// server makes of such an upload: what the drawing targets tessellate against.
struct SmallDrawing {
    std::string Svg;
    MapDetails Details;
};

inline SmallDrawing MakeSmallDrawing(int territories) {
    SmallDrawing made;
    made.Svg =
        fmt::format(R"(<svg xmlns="http://www.w3.org/2000/svg" width="{}" height="120">)", 20 + 80 * territories);
    made.Details.ID = MapIDType(4321);
    for (int id = 1; id <= territories; ++id) {
        made.Svg += fmt::format(R"(<path id="Territory_{}" fill="white" stroke="black" stroke-width="2" )"
                                R"(d="M{} 22h76v76h-76z"/>)",
                                id, 22 + 80 * (id - 1));
        made.Details.Territories[TerritoryIDType(id)] = TerritoryDetails{.ID = TerritoryIDType(id), .Name = "Unnamed"};
    }
    made.Svg += R"(<rect id="BonusLink_Region1" x="30" y="30" width="24" height="16" fill="#888"/></svg>)";
    return made;
}

}  // namespace quorvel::fuzz
