/*
 * Generates a grid map of any positive size straight as meshes, without going through SVG text.
 * GridOfTerritories walks the cells once, and for each adds the territory's details, its links to
 * earlier neighbours and its bonus, then has LayerBuilder append the shape to the current layer. A
 * layer that grows large is moved into the list of assets and a fresh builder takes its place.
 * Details and vision are tied together by the territory number, which is also in the object's ID.
 */
#include "tests/support/maps/generated_maps.hpp"

#include <cmath>
#include <numbers>

#include <fmt/format.h>

namespace quorvel::test {

using namespace engine;

namespace {

constexpr int kSides = 8;
constexpr float kStroke = 1.5f;

// Gathers territories into one asset with a single submesh. Each object records which stretch of
// the shared vertex and index lists is its own, so its fill, then its outline, must be appended
// without anything of another object between them.
struct LayerBuilder {
    SVGAsset Asset{.name = "Territories", .Shaders = {SVGAsset::SVGShader::Transparent}};

    /// The outline in SVG units about its centre, as world units with y up.
    static std::vector<Vector2> Ring(Vector2 centre, float radius) {
        // The first corner lies half a step off the x axis, at 22.5 degrees, so flat sides face
        // the neighbours in the row and the column. For centre 60,60 and radius 28 it comes out at
        // about 0.86,-0.49: divided by 100, with y negated.
        std::vector<Vector2> points;
        for (int i = 0; i < kSides; ++i) {
            // Clockwise with y up.
            const float angle =
                std::numbers::pi_v<float> / kSides - static_cast<float>(i) * 2 * std::numbers::pi_v<float> / kSides;
            points.emplace_back((centre.x + std::cos(angle) * radius) / 100,
                                -(centre.y - std::sin(angle) * radius) / 100);
        }
        return points;
    }

    void Add(int id, Vector2 centre, float radius, float holeRadius) {
        VisionMesh& mesh = Asset.mesh;
        // The submesh has to exist before the reference to its indices is taken below.
        if (mesh.SubMeshes.empty()) {
            mesh.SubMeshes.emplace_back();
        }
        std::vector<std::uint32_t>& indices = mesh.SubMeshes[0];
        SVGObject object{.ID = fmt::format("Territory_{}", id)};
        // The centre keeps SVG's downward y, unlike the mesh vertices, whose y is negated.
        object.center = Vector2(centre.x / 100, centre.y / 100);
        object.size = Vector2(2 * radius / 100);
        // This counts indices, not triangles: after one solid territory of 24 triangles the next
        // starts at 72.
        object.TrianglesStart = static_cast<int>(indices.size());

        const std::vector<Vector2> outer = Ring(centre, radius);
        // Vertices and colours grow together, so one index serves both. The returned index is what
        // the triangles refer to.
        const auto push = [&](Vector2 point, Color32 color) {
            mesh.Vertices.emplace_back(point, 0);
            mesh.Colors.push_back(color);
            return static_cast<std::uint32_t>(mesh.Vertices.size() - 1);
        };
        object.fillVertexStart = static_cast<int>(mesh.Vertices.size());
        const Color32 white{255, 255, 255, 255};
        if (holeRadius > 0) {
            // The outer corners take first to first + 7 and the hole's corners first + 8 to first
            // + 15. Each of the 8 sides becomes a quad of two triangles, and the middle stays
            // empty.
            const std::vector<Vector2> inner = Ring(centre, holeRadius);
            const std::uint32_t first = push(outer[0], white);
            for (int i = 1; i < kSides; ++i) {
                push(outer[static_cast<std::size_t>(i)], white);
            }
            for (const Vector2 point : inner) {
                push(point, white);
            }
            for (std::uint32_t i = 0; i < kSides; ++i) {
                const std::uint32_t next = (i + 1) % kSides;
                indices.insert(indices.end(), {first + i, first + next, first + kSides + i, first + next,
                                               first + kSides + next, first + kSides + i});
            }
        } else {
            // A solid territory is a fan of 8 triangles around its middle vertex; the modulo leads
            // the last one back to the first corner.
            const std::uint32_t middle = push(Vector2(centre.x / 100, -centre.y / 100), white);
            for (const Vector2 point : outer) {
                push(point, white);
            }
            for (std::uint32_t i = 0; i < kSides; ++i) {
                indices.insert(indices.end(), {middle, middle + 1 + i, middle + 1 + (i + 1) % kSides});
            }
        }
        object.fillVertexCount = static_cast<int>(mesh.Vertices.size()) - object.fillVertexStart;

        // The outline: a band on the edge, a vertex inside and one outside at each corner.
        object.strokeVertexStart = static_cast<int>(mesh.Vertices.size());
        const Color32 dark{40, 44, 52, 255};
        const std::vector<Vector2> inside = Ring(centre, radius - kStroke);
        const std::vector<Vector2> outside = Ring(centre, radius + kStroke);
        // Inside and outside corners alternate, so corner i has its inside vertex at first + 2 * i
        // and its outside vertex right after it. The band is 3 units wide and follows the outer
        // edge only, not that of a hole.
        const std::uint32_t first = push(inside[0], dark);
        push(outside[0], dark);
        for (int i = 1; i < kSides; ++i) {
            push(inside[static_cast<std::size_t>(i)], dark);
            push(outside[static_cast<std::size_t>(i)], dark);
        }
        for (std::uint32_t i = 0; i < kSides; ++i) {
            const std::uint32_t a = first + 2 * i;
            const std::uint32_t b = first + 2 * ((i + 1) % kSides);
            indices.insert(indices.end(), {a, b, a + 1, b, b + 1, a + 1});
        }
        object.strokeVertexCount = static_cast<int>(mesh.Vertices.size()) - object.strokeVertexStart;
        // Fill and outline share one range of triangles: 8 + 16 = 24 for a solid territory, 16 +
        // 16 = 32 for a ring.
        object.TrianglesCount = (static_cast<int>(indices.size()) - object.TrianglesStart) / 3;
        // The outer border comes first and the hole, if there is one, second.
        object.Borders.push_back({outer});
        if (holeRadius > 0) {
            std::vector<Vector2> hole = Ring(centre, holeRadius);
            object.Borders.push_back({hole});
        }
        Asset.svgObjects.push_back(std::move(object));
    }
};

}  // namespace

GeneratedMap GridOfTerritories(int count, bool ringFirst) {
    // The grid is somewhat wider than it is high: 100 territories give 12 columns, and rounding up
    // gives 9 rows, the last one part filled. The count must be at least 1, since columns is a
    // divisor.
    const int columns = static_cast<int>(std::ceil(std::sqrt(count * 1.4)));
    const int rows = (count + columns - 1) / columns;
    const float radius = kGeneratedCell * 0.5f;

    auto details = std::make_shared<MapDetails>();
    // The ID depends on the count alone, so maps of equal count share it, with or without the
    // ring.
    details->ID = MapIDType(900000 + count);
    std::vector<SVGAsset> assets;
    LayerBuilder layer;
    for (int i = 0; i < count; ++i) {
        const int id = i + 1;
        const int column = i % columns;
        const int row = i / columns;
        const Vector2 centre((static_cast<float>(column) + 1) * kGeneratedCell,
                             (static_cast<float>(row) + 1) * kGeneratedCell);
        TerritoryDetails territory{.ID = TerritoryIDType(id),
                                   .Name = fmt::format("Territory {}", id),
                                   .MiddlePointX = centre.x,
                                   .MiddlePointY = centre.y};
        details->Territories[territory.ID] = territory;
        // Linking only to the left and upwards reaches territories already added and makes each
        // pair once. In 12 columns, territory 14 joins 13 and 2.
        if (column > 0) {
            details->Connect(TerritoryIDType(id - 1), territory.ID);
        }
        if (row > 0) {
            details->Connect(TerritoryIDType(id - columns), territory.ID);
        }
        const BonusIDType bonusID(i / 10 + 1);
        if (!details->Bonuses.contains(bonusID)) {
            details->Bonuses[bonusID] = {.ID = bonusID, .Name = fmt::format("Bonus {}", bonusID), .Amount = 3};
        }
        details->AddToBonus(bonusID, territory.ID);

        layer.Add(id, centre, radius - 2, ringFirst && i == 0 ? radius * 0.5f : 0);
        // Checked after a whole territory is in, so none is split between layers. At 25 vertices
        // for each solid one, a layer closes after 2401 territories, with 60,025 vertices.
        if (layer.Asset.mesh.Vertices.size() > 60'000) {
            layer.Asset.name = fmt::format("Territories{}", assets.size());
            assets.push_back(std::move(layer.Asset));
            layer = LayerBuilder();
        }
    }
    // The loop may have just closed a layer on the last territory, and then there is nothing left
    // to add.
    if (!layer.Asset.svgObjects.empty()) {
        layer.Asset.name = fmt::format("Territories{}", assets.size());
        assets.push_back(std::move(layer.Asset));
    }
    // Centres start one full cell in from the edge, so 12 columns of 60 make a width of 780.
    const int width = static_cast<int>((static_cast<float>(columns) + 1) * kGeneratedCell);
    const int height = static_cast<int>((static_cast<float>(rows) + 1) * kGeneratedCell);
    // The file form takes the map's size from its layers.
    for (SVGAsset& asset : assets) {
        asset.svgSize = {static_cast<float>(width), static_cast<float>(height)};
    }
    auto vision =
        std::make_shared<const VantorCustomVision>(MapVisionType::UCustom, std::move(assets), width, height, 1);
    return {std::move(details), std::move(vision)};
}

}  // namespace quorvel::test
