/*
 * Finds which objects of a vision lie under a world point. The constructor gathers fill triangles
 * through `Add` and sorts them into a uniform grid. A query takes the one cell around the point
 * and tests that cell's triangles exactly. An object's index in `_objects` doubles as its depth,
 * the higher one lying in front.
 */
#include "client/map/view/map_picking.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numeric>
#include <optional>

namespace quorvel {

using namespace engine;

namespace {

/// About this many triangles fall in a cell of a typical map.
constexpr float kTrianglesPerCell = 4;

// Positive when p lies to the left of a→b with y up, negative to the right, zero on the line:
// (0,0), (1,0), (0,1) gives 1.
float Cross(Vector2 a, Vector2 b, Vector2 p) {
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

// Mixed signs mean outside, so either winding works. A point on an edge gives a zero, which counts
// as neither sign, and is inside.
bool Contains(Vector2 a, Vector2 b, Vector2 c, Vector2 p) {
    const float d1 = Cross(a, b, p);
    const float d2 = Cross(b, c, p);
    const float d3 = Cross(c, a, p);
    const bool negative = d1 < 0 || d2 < 0 || d3 < 0;
    const bool positive = d1 > 0 || d2 > 0 || d3 > 0;
    return !(negative && positive);
}

}  // namespace

MapPicker::MapPicker(const VantorCustomVision& vision) {
    // Territories first and links last, so that the later, frontmost, wins.
    for (const bool links : {false, true}) {
        for (const SVGAsset& asset : vision.Assets()) {
            for (const SVGObject& object : asset.svgObjects) {
                if (object.ID.starts_with(kBonusLinkPrefix) == links) {
                    Add(asset, object);
                }
            }
        }
    }
    if (_triangles.empty()) {
        return;
    }
    Vector2 low(std::numeric_limits<float>::max());
    Vector2 high(std::numeric_limits<float>::lowest());
    for (const Triangle& triangle : _triangles) {
        const Corners t = CornersOf(triangle);
        low = glm::min(low, glm::min(t.A, glm::min(t.B, t.C)));
        high = glm::max(high, glm::max(t.A, glm::max(t.B, t.C)));
    }
    // Keeps a flat extent from making the cell size zero, which is divided by below.
    const Vector2 size = glm::max(high - low, Vector2(1e-3f));
    const float cells = std::max(1.f, static_cast<float>(_triangles.size()) / kTrianglesPerCell);
    // Square cells that share out the area: 400 triangles over 100 by 25 want 100 cells, so a side
    // of 5, 20 columns and 5 rows.
    _cellSize = std::sqrt(size.x * size.y / cells);
    _origin = low;
    _columns = std::clamp(static_cast<int>(std::ceil(size.x / _cellSize)), 1, 2048);
    _rows = std::clamp(static_cast<int>(std::ceil(size.y / _cellSize)), 1, 2048);
    // Rounding and the cap change the grid, so the side is fitted again to cover the bounds. The
    // small excess keeps the far edge inside the last cell: 100 / 5.0005 is just under 20.
    _cellSize = std::max(size.x / static_cast<float>(_columns), size.y / static_cast<float>(_rows)) * 1.0001f;

    // The cells of the triangle's bounding box, which may include some that it doesn't touch; the
    // exact test comes at query time.
    const auto cellRange = [this](const Triangle& triangle) {
        const Corners t = CornersOf(triangle);
        const Vector2 lo = (glm::min(t.A, glm::min(t.B, t.C)) - _origin) / _cellSize;
        const Vector2 hi = (glm::max(t.A, glm::max(t.B, t.C)) - _origin) / _cellSize;
        return std::array{
            std::clamp(static_cast<int>(lo.x), 0, _columns - 1), std::clamp(static_cast<int>(lo.y), 0, _rows - 1),
            std::clamp(static_cast<int>(hi.x), 0, _columns - 1), std::clamp(static_cast<int>(hi.y), 0, _rows - 1)};
    };
    // Counts are kept one slot late, so that the running sum gives each cell's start: 2, 0 and 1
    // triangles become 0, 2, 2, 3.
    std::vector<std::uint32_t> counts(static_cast<std::size_t>(_columns * _rows) + 1, 0);
    for (const Triangle& t : _triangles) {
        const auto [x0, y0, x1, y1] = cellRange(t);
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                ++counts[CellOf(x, y) + 1];
            }
        }
    }
    std::partial_sum(counts.begin(), counts.end(), counts.begin());
    // Copied before the fill below, which moves each entry of `counts` on as it writes.
    _cellStart = counts;
    _cellTriangles.resize(counts.back());
    for (std::uint32_t i = 0; i < _triangles.size(); ++i) {
        const auto [x0, y0, x1, y1] = cellRange(_triangles[i]);
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                _cellTriangles[counts[CellOf(x, y)]++] = i;
            }
        }
    }
}

// Keeps pointers to the object, its asset and its indices, so the vision must outlive the picker
// with these left in place.
void MapPicker::Add(const SVGAsset& asset, const SVGObject& object) {
    if (object.fillVertexCount == 0 || static_cast<std::size_t>(object.Submesh) >= asset.mesh.SubMeshes.size()) {
        return;
    }
    const auto index = static_cast<std::uint32_t>(_objects.size());
    _objects.push_back(&object);
    _layers.push_back(&asset);
    const std::vector<std::uint32_t>& indices = asset.mesh.SubMeshes[static_cast<std::size_t>(object.Submesh)];
    const auto inFill = [&](std::uint32_t v) {
        return static_cast<int>(v) >= object.fillVertexStart &&
               static_cast<int>(v) < object.fillVertexStart + object.fillVertexCount;
    };
    const auto vertices = static_cast<std::uint32_t>(asset.mesh.Vertices.size());
    // `TrianglesStart` counts indices, not triangles: start 30 with 2 triangles reads 30 to 35. A
    // list that ends early cuts the range, and an incomplete last triple is skipped.
    const auto end = std::min(indices.size(), static_cast<std::size_t>(object.TrianglesStart) +
                                                  3 * static_cast<std::size_t>(std::max(object.TrianglesCount, 0)));
    for (auto i = static_cast<std::size_t>(std::max(object.TrianglesStart, 0)); i + 2 < end; i += 3) {
        if (inFill(indices[i]) && inFill(indices[i + 1]) && inFill(indices[i + 2]) && indices[i] < vertices &&
            indices[i + 1] < vertices && indices[i + 2] < vertices) {
            _triangles.push_back({&indices[i], index});
        }
    }
}

MapPicker::Corners MapPicker::CornersOf(const Triangle& triangle) const {
    const SVGAsset& layer = *_layers[triangle.Object];
    const auto vertex = [&](std::uint32_t v) { return Vector2(layer.mesh.Vertices[v]) + layer.svgOffset; };
    return {vertex(triangle.Corners[0]), vertex(triangle.Corners[1]), vertex(triangle.Corners[2])};
}

std::span<const std::uint32_t> MapPicker::TrianglesNear(Vector2 world) const {
    if (_triangles.empty()) {
        return {};
    }
    const Vector2 cell = (world - _origin) / _cellSize;
    // Tested before the cast, which would round -0.5 to cell 0.
    if (cell.x < 0 || cell.y < 0 || cell.x >= static_cast<float>(_columns) || cell.y >= static_cast<float>(_rows)) {
        return {};
    }
    const std::size_t c = CellOf(static_cast<int>(cell.x), static_cast<int>(cell.y));
    return std::span(_cellTriangles).subspan(_cellStart[c], _cellStart[c + 1] - _cellStart[c]);
}

const SVGObject* MapPicker::ObjectAt(Vector2 world) const {
    std::optional<std::uint32_t> best;
    for (const std::uint32_t index : TrianglesNear(world)) {
        const Triangle& triangle = _triangles[index];
        // Only an object further in front can change the answer, so the others skip the exact
        // test.
        if (best && triangle.Object <= *best) {
            continue;
        }
        const Corners t = CornersOf(triangle);
        if (Contains(t.A, t.B, t.C, world)) {
            best = triangle.Object;
        }
    }
    return best ? _objects[*best] : nullptr;
}

std::vector<const SVGObject*> MapPicker::ObjectsAt(Vector2 world) const {
    std::vector<std::uint32_t> found;
    for (const std::uint32_t index : TrianglesNear(world)) {
        const Triangle& triangle = _triangles[index];
        if (std::ranges::find(found, triangle.Object) != found.end()) {
            continue;
        }
        const Corners t = CornersOf(triangle);
        if (Contains(t.A, t.B, t.C, world)) {
            found.push_back(triangle.Object);
        }
    }
    // Frontmost first, so the first entry is what `ObjectAt` returns for the same point.
    std::ranges::sort(found, std::greater());
    std::vector<const SVGObject*> objects;
    objects.reserve(found.size());
    for (const std::uint32_t object : found) {
        objects.push_back(_objects[object]);
    }
    return objects;
}

}  // namespace quorvel
