/*
 * Builds the slab mesh in world units: a top surface lifted by the terrain heightmap, then walls
 * and an underside. The grid is sized first, AddSurface turns its lines into vertices and Stitch
 * joins neighbouring lines, and AddWalls appends the rest to the same vertex and index lists, so
 * that order fixes the vertex layout. Positions are handled as fractions of the slab until
 * AddVertex scales them. Down the drawing is negative y, and towards the viewer is negative z.
 */
#include "client/map/vision/three_d/backing.hpp"

#include <algorithm>
#include <array>

#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/numbers/rounding.hpp"

namespace quorvel {
namespace {

using engine::Vector2;
using engine::Vector2Int;
using engine::Vector3;

// In world units, like the z values it is added to.
constexpr float kSlabThickness = 0.05f;
/// A map that would need more cells gets larger ones.
constexpr float kMostCellsPerSide = 1024;

/// Corners of the slab, as 0 or 1 across it, down it and into it.
constexpr Vector3 kWallCorners[] = {{1, 1, 1}, {0, 1, 1}, {1, 0, 1}, {0, 0, 1}, {1, 1, 0}, {0, 1, 0}, {1, 1, 1},
                                    {0, 1, 1}, {1, 0, 1}, {1, 0, 0}, {0, 0, 0}, {0, 0, 1}, {0, 0, 0}, {0, 1, 0},
                                    {0, 1, 1}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {1, 1, 0}, {1, 0, 0}};
// Each face has four corners of its own, so positions repeat in the list above but no vertex is
// shared between faces. There is no front face, because the surface fills it.
constexpr std::uint32_t kWallTriangles[] = {
    4,  0,  1,  4,  1,  5,   // bottom
    6,  2,  3,  6,  3,  7,   // underside
    8,  9,  10, 8,  10, 11,  // top
    12, 13, 14, 12, 14, 15,  // left
    16, 17, 18, 16, 18, 19,  // right
};

/// Builds the slab in fractions of its size, from (0, 0) at the top left to (1, 1).
class SlabBuilder {
public:
    // Keeps a pointer into the design, which must outlive the builder. Without heightmap pixels or
    // a grid length the grid stays a single cell.
    SlabBuilder(const MapDesignMetadata& design, Vector2 documentSize)
        : _extent(Vector2(documentSize.x, -documentSize.y) / kSvgUnitsPerWorldUnit) {
        if (design.TerrainHeightmapOpt && design.TerrainHeightmapOpt->HasPixels()) {
            _terrainOpt = &*design.TerrainHeightmapOpt;
            if (const std::optional<float> length = design.BackingGridLength()) {
                // Rounding up makes whole cells fit the drawing exactly: 1000 units at a length of
                // 30 give 34 cells of about 29.4.
                _cells = glm::clamp(glm::ceil(documentSize / *length), 1.f, kMostCellsPerSide);
            }
        }
    }

    // Moves the lists out, so a builder can be used once. The log line comes before the walls and
    // counts surface vertices alone: 4 for a single cell.
    ThreeDMapBackingData Build() {
        AddSurface();
        LoggingVM::Log("ThreeDMapBackingTess", "Made {} tessVerts.", _vertices.size());
        AddWalls();
        // Centre and size describe the flat slab without its terrain. An extent of (10, -6) gives
        // the centre (5, -3, 0.025) and the size (10, 6, 0.05).
        return {.Mesh = {.Vertices = std::move(_vertices), .SubMeshes = {std::move(_indices)}, .UV0 = std::move(_uvs)},
                .Center = Vector3(_extent, kSlabThickness) / 2.f,
                .Size = Vector3(glm::abs(_extent), kSlabThickness)};
    }

private:
    /// The vertices on one of the grid's horizontal lines.
    struct Line {
        std::uint32_t First = 0;
        std::uint32_t Last = 0;
    };

    // The last grid point gives exactly 1, so the surface ends where the walls stand.
    Vector2 FractionAt(Vector2Int gridPoint) const { return Vector2(gridPoint) / Vector2(_cells); }

    std::uint8_t GetHeightmapPixel(Vector2 fraction) const {
        return _terrainOpt ? _terrainOpt->GetPixel(TruncateToInt(fraction.x * _terrainOpt->Width),
                                                   TruncateToInt(fraction.y * _terrainOpt->Height))
                           : 0;
    }

    // Raising means subtracting from z. Walls pass through here too, so a raised slab corner takes
    // its wall vertices along.
    void AddVertex(Vector2 fraction, float z, Vector2 uv) {
        const float height = _terrainOpt ? GetHeightmapPixel(fraction) / 255.f * _terrainOpt->MaxHeight : 0;
        _vertices.emplace_back(fraction * _extent, z - height / kSvgUnitsPerWorldUnit);
        _uvs.push_back(uv);
    }

    /// Whether the grid point is a corner of a cell with a raised corner.
    bool IsNeeded(Vector2Int point) const {
        // Clamped to the grid, so border points look at fewer neighbours.
        for (int y = std::max(point.y - 1, 0); y <= std::min(point.y + 1, _cells.y); ++y) {
            for (int x = std::max(point.x - 1, 0); x <= std::min(point.x + 1, _cells.x); ++x) {
                if (GetHeightmapPixel(FractionAt({x, y})) != 0) {
                    return true;
                }
            }
        }
        return false;
    }

    /// Only the grid points near raised ground become vertices, so flat terrain keeps large triangles.
    void AddSurface() {
        Line above;
        for (int y = 0; y <= _cells.y; ++y) {
            std::vector<int> columns;
            for (int x = 0; x <= _cells.x; ++x) {
                if (x == 0 || x == _cells.x || IsNeeded({x, y})) {
                    columns.push_back(x);
                }
            }
            // A line with just its two ends is flat and can go. A raised end would have kept its
            // inner neighbour as well, except in a grid one cell wide, where two columns are all
            // there is and every line has to stay. The first and last lines hold the slab's edges.
            if (columns.size() == 2 && y != 0 && y != _cells.y && _cells.x > 1) {
                continue;
            }
            const auto first = static_cast<std::uint32_t>(_vertices.size());
            for (const int x : columns) {
                const Vector2 fraction = FractionAt({x, y});
                AddVertex(fraction, 0, {fraction.x, -fraction.y});
            }
            const Line line{first, static_cast<std::uint32_t>(_vertices.size()) - 1};
            if (y != 0) {
                Stitch(above, line);
            }
            above = line;
        }
    }

    /// Fills the strip between two lines from left to right.
    void Stitch(Line above, Line below) {
        std::uint32_t upper = above.First;
        std::uint32_t lower = below.First;
        while (upper != above.Last || lower != below.Last) {
            // Advances on the line whose next vertex lies further left, and on the other once one
            // line has ended, so no index passes a line's end. For lines {0, 1} and {2, 3} this
            // yields 2, 0, 1 and then 2, 1, 3, both clockwise from the front.
            const bool takesUpper =
                lower == below.Last || (upper != above.Last && _vertices[upper + 1].x <= _vertices[lower + 1].x);
            _indices.insert(_indices.end(), {lower, upper, takesUpper ? upper + 1 : lower + 1});
            ++(takesUpper ? upper : lower);
        }
    }

    void AddWalls() {
        const auto first = static_cast<std::uint32_t>(_vertices.size());
        for (const Vector3 corner : kWallCorners) {
            AddVertex(Vector2(corner), corner.z * kSlabThickness, {0, 0});
        }
        for (const std::uint32_t corner : kWallTriangles) {
            _indices.push_back(first + corner);
        }
    }

    /// The world position of the bottom right corner.
    Vector2 _extent;
    const MapDesignHeightmapMetadata* _terrainOpt = nullptr;
    Vector2Int _cells{1, 1};
    std::vector<Vector3> _vertices;
    std::vector<Vector2> _uvs;
    std::vector<std::uint32_t> _indices;
};

}  // namespace

// A design without a background image yields an empty list.
ThreeDMapBackingData TessellateBacking(const MapDesignMetadata& design, Vector2 documentSize) {
    ThreeDMapBackingData backing = SlabBuilder(design, documentSize).Build();
    backing.ImageOpt = design.BackgroundImageOpt.value_or(std::vector<Bytes>());
    return backing;
}

}  // namespace quorvel
