/*
 * Turns flat outlines into closed bodies and lays strokes over the same heights. Make3d reduces
 * the shapes to their boundary, adds grid squares where the heightmap needs vertices, tessellates
 * and lifts the front, then appends the raised sides, the flat back and the walls. The front must
 * come first, because its indices are used unshifted and AddTextureCoordinates tells it apart by
 * vertex count. Points have y running down, and height is negative z.
 */
#include "client/map/vision/three_d/relief.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/math/rect.hpp"
#include "shared/foundation/numbers/rounding.hpp"

namespace quorvel {
namespace {

using engine::Rect;
using engine::Vector2;
using engine::Vector3;

/// A shape that would need more cells gets larger ones.
constexpr float kReliefMostCellsPerSide = 256;

// Starts with the limits the wrong way round, so that the first point sets both. If there is no
// point they stay that way, and the default Rect is returned.
Rect GetBounds(std::span<const Outline> shapes) {
    Vector2 min(std::numeric_limits<float>::max());
    Vector2 max(std::numeric_limits<float>::lowest());
    for (const Outline& shape : shapes) {
        for (const Vector2 point : shape) {
            min = glm::min(min, point);
            max = glm::max(max, point);
        }
    }
    return min.x <= max.x ? Rect::FromMinMax(min, max) : Rect();
}

/// Square cells over some shapes, which know whether they lie wholly inside them by the even-odd rule.
class CellGrid {
public:
    // The two vectors are sized from `_size`, which must therefore stay declared before them. At
    // least one cell exists each way, even for bounds without width or height.
    CellGrid(std::span<const Outline> shapes, const Rect& bounds, float cellSize)
        : _origin(bounds.Min()),
          _cellSize(cellSize),
          _size(glm::max(glm::ceil(bounds.Size() / cellSize), 1.f)),
          _isCrossed(static_cast<std::size_t>(_size.x) * _size.y),
          _crossings(_size.y) {
        for (const Outline& shape : shapes) {
            for (std::size_t i = 0; i < shape.size(); ++i) {
                // The modulo joins the last point to the first, which closes the outline.
                AddEdge(InCells(shape[i]), InCells(shape[(i + 1) % shape.size()]));
            }
        }
    }

    int Columns() const { return _size.x; }
    int Rows() const { return _size.y; }
    Vector2 CornerOf(int column, int row) const { return _origin + Vector2(column, row) * _cellSize; }

    // No edge enters an uncrossed cell, so its centre speaks for all of it. With crossings at 1, 3
    // and 6, column 4 has two to its left and lies in a hole, while column 7 has three and lies
    // inside.
    bool IsCompletelyInside(int column, int row) const {
        const auto isToTheLeft = [column](float x) { return x < column + 0.5f; };
        return !_isCrossed[row * _size.x + column] && std::ranges::count_if(_crossings[row], isToTheLeft) % 2 == 1;
    }

private:
    // A point on the far edge belongs to the last cell: position 8 of 8 becomes 7.
    static int CellAt(float position, int count) { return std::clamp(TruncateToInt(position), 0, count - 1); }

    Vector2 InCells(Vector2 point) const { return (point - _origin) / _cellSize; }

    // Marks the cells that an edge touches, row by row, and notes where it meets each row's middle
    // line. From (0.5, 0.2) to (3.5, 1.2) it marks columns 0 to 2 in row 0 and 2 to 3 in row 1,
    // with one crossing at 1.4 in row 0.
    void AddEdge(Vector2 top, Vector2 bottom) {
        if (top.y > bottom.y) {
            std::swap(top, bottom);
        }
        // Held at the end points, since the first and last rows usually reach beyond the edge.
        // This also keeps a level edge from dividing by zero.
        const auto xAt = [&](float y) {
            return y <= top.y      ? top.x
                   : y >= bottom.y ? bottom.x
                                   : std::lerp(top.x, bottom.x, (y - top.y) / (bottom.y - top.y));
        };
        for (int row = CellAt(top.y, _size.y); row <= CellAt(bottom.y, _size.y); ++row) {
            // A level edge needs its own ends. On the grid's lower border, `xAt` would return
            // `top.x` for both the row's start and its end, and only one cell would be marked.
            const bool isLevel = top.y == bottom.y;
            const int entry = CellAt(isLevel ? top.x : xAt(row), _size.x);
            const int exit = CellAt(isLevel ? bottom.x : xAt(row + 1), _size.x);
            std::fill_n(_isCrossed.begin() + row * _size.x + std::min(entry, exit), std::abs(exit - entry) + 1, true);
            // The upper end counts and the lower does not, so a corner on the middle line between
            // a descending pair of edges is counted once, and level edges are not counted at all.
            // Otherwise the parity would flip wrongly.
            if (const float scanLine = row + 0.5f; top.y <= scanLine && scanLine < bottom.y) {
                _crossings[row].push_back(xAt(scanLine));
            }
        }
    }

    Vector2 _origin;
    float _cellSize;
    engine::Vector2Int _size;
    std::vector<bool> _isCrossed;
    /// For each row, where edges cross the line through its middle.
    std::vector<std::vector<float>> _crossings;
};

std::uint32_t NextIndex(const VisionMesh& mesh) {
    return static_cast<std::uint32_t>(mesh.Vertices.size());
}

// The mesh must already have its first submesh.
void AddTriangle(VisionMesh& mesh, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    mesh.SubMeshes.front().insert(mesh.SubMeshes.front().end(), {a, b, c});
}

void AddBackFace(const TriangleList& face, VisionMesh& body) {
    const std::uint32_t first = NextIndex(body);
    for (const Vector2 point : face.Vertices) {
        body.Vertices.emplace_back(point, kExtrusionDepth);
    }
    for (std::size_t i = 0; i < face.Indices.size(); i += 3) {
        // Swapping the last two corners turns the triangle round to face backwards.
        AddTriangle(body, first + face.Indices[i], first + face.Indices[i + 2], first + face.Indices[i + 1]);
    }
}

/// A wall along the outline from `nearZ` of each point to `farZ`, left out where it has no height. It shares no
/// vertex with the faces, so that the edges stay sharp.
void AddWall(const Outline& outline, auto nearZ, float farZ, VisionMesh& body) {
    // Each point gives a near and a far vertex, so a neighbour is two indices away. Four points
    // starting at index 0 use 0 to 7, and the pair at 6 connects back to 0.
    const std::uint32_t first = NextIndex(body);
    for (const Vector2 point : outline) {
        body.Vertices.emplace_back(point, nearZ(point));
        body.Vertices.emplace_back(point, farZ);
    }
    for (std::uint32_t here = first; here < NextIndex(body); here += 2) {
        const std::uint32_t next = here + 2 == NextIndex(body) ? first : here + 2;
        // A triangle whose near and far corners coincide would have no area. Where only one end is
        // raised, one triangle remains and the wall tapers off. A height of zero arrives as -0,
        // which still equals 0.
        if (body.Vertices[here].z != farZ) {
            AddTriangle(body, here, here + 1, next);
        }
        if (body.Vertices[next].z != farZ) {
            AddTriangle(body, next, here + 1, next + 1);
        }
    }
}

}  // namespace

MapDesignHeightmapMetadata ReadHeightmap(const engine::Bitmap& image, float maxHeight) {
    Bytes pixels;
    // Stores the image's last row first, because lookups take the first stored row as the top of
    // the drawing.
    for (int y = image.Height() - 1; y >= 0; --y) {
        for (int x = 0; x < image.Width(); ++x) {
            const engine::Color32 color = image.At(x, y);
            // Partial transparency does not lower the grey. The sum is divided as an integer: 10,
            // 20 and 31 give 20.
            pixels.push_back(color.A == 0 ? 0 : (color.R + color.G + color.B) / 3);
        }
    }
    return {maxHeight, std::move(pixels), image.Width(), image.Height()};
}

// A heightmap without pixels counts as none, so the other methods need only test the pointer.
Relief::Relief(const MapDesignMetadata& design, Vector2 documentSize)
    : _heightmapOpt(design.MainHeightmapOpt && design.MainHeightmapOpt->HasPixels() ? &*design.MainHeightmapOpt
                                                                                    : nullptr),
      _gridLength(design.MainGridLength()),
      _documentSize(documentSize) {}

// Takes the nearest pixel without blending. At x = 503 of 1000 units, a map 200 pixels wide is
// read at 100.6, hence at pixel 101.
std::uint8_t Relief::PixelAt(Vector2 point) const {
    if (!_heightmapOpt) {
        return 0;
    }
    const Vector2 pixel = point / _documentSize * Vector2(_heightmapOpt->Width, _heightmapOpt->Height);
    return _heightmapOpt->GetPixel(RoundHalfAway(pixel.x), RoundHalfAway(pixel.y));
}

// Positive upwards, so callers negate it for z. A grey of 51 with a maximum of 10 gives 2.
float Relief::HeightAt(Vector2 point) const {
    return _heightmapOpt ? PixelAt(point) / 255.f * _heightmapOpt->MaxHeight : 0;
}

/// Looks at the corners of the three by three cells around this one.
bool Relief::IsNearRaisedGround(Vector2 cellCorner, float cellSize) const {
    constexpr Vector2 kCorners[] = {{-1, -1}, {2, -1}, {-1, 2}, {2, 2}};
    return std::ranges::any_of(kCorners, [&](Vector2 corner) { return PixelAt(cellCorner + corner * cellSize) != 0; });
}

std::vector<Outline> Relief::AddHeightmapGrid(std::vector<Outline> shapes) const {
    const Rect bounds = GetBounds(shapes);
    if (!_heightmapOpt || !_gridLength || bounds.IsEmpty()) {
        return shapes;
    }
    // A longer side of 5120 with a grid length of 10 would need 512 cells, so the cells grow to
    // 20.
    const float cellSize = std::max(*_gridLength, std::max(bounds.Width, bounds.Height) / kReliefMostCellsPerSide);
    // The grid keeps no reference to the outlines, so squares may be appended to `shapes` while it
    // is in use.
    const CellGrid grid(shapes, bounds, cellSize);
    for (int column = 0; column < grid.Columns(); ++column) {
        for (int row = 0; row < grid.Rows(); ++row) {
            if (grid.IsCompletelyInside(column, row) && IsNearRaisedGround(grid.CornerOf(column, row), cellSize)) {
                shapes.push_back({grid.CornerOf(column, row), grid.CornerOf(column + 1, row),
                                  grid.CornerOf(column + 1, row + 1), grid.CornerOf(column, row + 1)});
            }
        }
    }
    return shapes;
}

VisionMesh Relief::Make3d(std::span<const Outline> shapes, GraphicsPathWinding winding) const {
    // Turned the same way as the grid's squares, outlines cannot cancel them out, and their walls face outward.
    const std::vector<Outline> boundary = BoundaryOf(shapes, winding);
    // The back is never lifted, so it does without the grid squares.
    const TriangleList flat = TessShapes(boundary);
    const TriangleList front = _heightmapOpt ? TessShapes(AddHeightmapGrid(boundary)) : flat;

    VisionMesh body{.SubMeshes = {front.Indices}};
    for (const Vector2 point : front.Vertices) {
        body.Vertices.emplace_back(point, 0 - HeightAt(point));
    }
    // These sides close the gap between the lifted front and z = 0. The walls further down run
    // from there to the back at full depth, whatever the terrain.
    AddHeightmapSides(boundary, body);
    AddBackFace(flat, body);
    for (const Outline& outline : boundary) {
        AddWall(
            outline, [](Vector2) { return 0.f; }, kExtrusionDepth, body);
    }
    // Must follow the last added vertex, as it covers just those already in the mesh.
    AddTextureCoordinates(body, front.Vertices.size());
    return body;
}

void Relief::AddHeightmapSides(std::span<const Outline> shapes, VisionMesh& body) const {
    for (const Outline& outline : shapes) {
        // AddWall appends vertices even where it leaves out the triangles, so entirely flat
        // outlines are skipped here.
        if (std::ranges::any_of(outline, [this](Vector2 point) { return PixelAt(point) != 0; })) {
            AddWall(
                outline, [this](Vector2 point) { return -HeightAt(point); }, 0, body);
        }
    }
}

// Lifts only the stroke's own vertices and does not apply `kStrokeZ`. UV2 is zero throughout, as
// no vertex counts as front.
VisionMesh Relief::Drape(const TriangleList& stroke) const {
    VisionMesh mesh{.SubMeshes = {stroke.Indices}};
    for (const Vector2 point : stroke.Vertices) {
        mesh.Vertices.emplace_back(point, -HeightAt(point));
    }
    AddTextureCoordinates(mesh, 0);
    return mesh;
}

void Relief::AddTextureCoordinates(VisionMesh& mesh, std::size_t frontVertices) const {
    for (const Vector3& vertex : mesh.Vertices) {
        const Vector2 upright(vertex.x, -vertex.y);
        // The size of UV0 serves as the index of the current vertex, so UV0 must start empty and
        // grow after UV2. UV0 is in SVG units, while UV2 is a fraction of the document, with v
        // from 0 down to -1.
        mesh.UV2.push_back(mesh.UV0.size() < frontVertices ? upright / _documentSize : Vector2(0));
        mesh.UV0.push_back(upright);
    }
}

}  // namespace quorvel
