/*
 * Builds small test maps as SVG text and map details. DesignedGrid writes both in one loop, so a
 * path's Territory_N and the details' ID come from the same counter. DozenIslands writes only a
 * drawing, and DesignedDozenIslands fills in the details made from it. Those two repeat the same
 * layout numbers, so moving the islands means changing both.
 */
#include "tests/support/maps/designed_maps.hpp"

#include <fmt/format.h>

namespace quorvel::test {

namespace {

/// The outline of a square as path data: straight, or with each side zigzagging through `points` points.
std::string Outline(float x, float y, float side, int points) {
    if (points <= 1) {
        return fmt::format("M{} {}h{}v{}h-{}z", x, y, side, side, side);
    }
    std::string path = fmt::format("M{} {}", x, y);
    const float step = side / static_cast<float>(points);
    // A side of 76 with 4 points has a step of 19 and a wobble of about 5.7.
    const float wobble = step * 0.3f;
    // Along the top, down the right, back along the bottom and up the left, wobbling inwards and out.
    const float corners[4][2] = {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}};
    for (int edge = 0; edge < 4; ++edge) {
        const float* from = corners[edge];
        const float* to = corners[(edge + 1) % 4];
        for (int i = 1; i <= points; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(points);
            // The last point of a side is the corner itself, without offset, so the next side
            // starts exactly where this one ended. With 4 points the offsets run -5.7, 5.7, -5.7,
            // 0.
            const float offset = i == points ? 0 : (i % 2 == 0 ? wobble : -wobble);
            // Odd edges are the vertical ones, so their points shift sideways; those of the
            // horizontal edges shift up or down.
            const float px = from[0] + (to[0] - from[0]) * t + (edge % 2 == 1 ? offset : 0);
            const float py = from[1] + (to[1] - from[1]) * t + (edge % 2 == 0 ? offset : 0);
            path += fmt::format("L{} {}", px, py);
        }
    }
    return path + "z";
}

}  // namespace

DesignedMap DesignedGrid(int columns, int rows, int bonusLinkEvery, float cell, int pointsPerSide) {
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
    // With 3 columns and cells of 80, i = 4 is Territory_5 in column 1 of row 1, at 100,100. The
    // inset of 2 leaves 4 units of sea between straight-sided neighbours.
    for (int i = 0; i < columns * rows; ++i) {
        const int id = i + 1;
        const float x = kDesignedMargin + static_cast<float>(i % columns) * cell;
        const float y = kDesignedMargin + static_cast<float>(i / columns) * cell;
        made.Svg += fmt::format(R"(<path id="Territory_{}" fill="white" stroke="black" stroke-width="2" d="{}"/>)", id,
                                Outline(x + 2, y + 2, cell - 4, pointsPerSide));
        // Zero means no links, and testing it first keeps the modulo from dividing by zero. With
        // 3, territories 1, 4 and 7 get Region1, Region2 and Region3.
        if (bonusLinkEvery > 0 && i % bonusLinkEvery == 0) {
            made.Svg +=
                fmt::format(R"(<rect id="BonusLink_Region{}" x="{}" y="{}" width="24" height="16" fill="#888"/>)",
                            i / bonusLinkEvery + 1, x + 8, y + 8);
        }
        map.Territories[TerritoryIDType(id)] = TerritoryDetails{.ID = TerritoryIDType(id), .Name = "Unnamed"};
    }
    made.Svg += "</svg>";
    return made;
}

std::string DozenIslands() {
    std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="700" height="260">)";
    for (int id = 1; id <= kDozenIslands; ++id) {
        const int x = 20 + ((id - 1) % 6) * 110;
        const int y = id <= 6 ? 20 : 140;
        svg += fmt::format(R"(<path id="Territory_{}" d="M{} {}h90v100h-90z" fill="#ccc" stroke="#000"/>)", id, x, y);
    }
    return svg + "</svg>";
}

MapDetails DesignedDozenIslands(MapDetails map) {
    for (auto it = map.Territories.begin(); it != map.Territories.end(); ++it) {
        const int id = it->first.GetValue();
        it.value().Name = fmt::format("Island {}", id);
        // The middle of the 90 by 100 island: number 8 is drawn from 130,140, so its centre is
        // 175,190.
        it.value().MiddlePointX = 65 + ((id - 1) % 6) * 110;
        it.value().MiddlePointY = id <= 6 ? 70 : 190;
    }
    for (int id = 1; id <= kDozenIslands; ++id) {
        // The modulo closes the ring: 12 % 12 + 1 joins the last island to the first.
        map.Connect(TerritoryIDType(id), TerritoryIDType(id % kDozenIslands + 1));
    }
    map.Bonuses.insert({BonusIDType(1), {.ID = BonusIDType(1), .Name = "North Isles", .Amount = 3}});
    for (int id = 1; id <= 6; ++id) {
        map.AddToBonus(BonusIDType(1), TerritoryIDType(id));
    }
    return map;
}

}  // namespace quorvel::test
