/*
 * Turns shapes into one mesh layer and hands back the shapes that did not fit, for the caller to
 * pass in again. `Load` tessellates shapes in painting order until the vertex limit stops it,
 * `AssignDepths` then spaces the accepted ones, and `LayerBuilder` merges them and records where
 * each territory and bonus link lies in the mesh. Depths have to be settled before merging,
 * because `Append` works them into z. Pieces stay in SVG units with y down; scaling happens in
 * `Append`, and `Finish` turns y over.
 */
#include "client/map/vision/tessellation/svg_asset_loader.hpp"

#include <algorithm>
#include <array>

#include "client/map/vision/tessellation/polygons.hpp"
#include "client/map/vision/three_d/relief.hpp"
#include "engine/math/geometry.hpp"
#include "shared/foundation/numbers/rounding.hpp"

namespace quorvel::SVGAssetLoader {
namespace {

using engine::Bounds;
using engine::Vector2;
using engine::Vector3;
using SVGShader = SVGAsset::SVGShader;

/// The mesh of one shape's fill or stroke, in SVG units.
struct Piece {
    VisionMesh Mesh;
    // Steps towards lower z, each as large as the layer's depth offset.
    int Depth = 0;

    bool IsEmpty() const { return Mesh.Vertices.empty(); }
    // One vertex is enough to look at, since `Painted` gives them all the same colour. An empty
    // piece counts as opaque, so a missing stroke does not make its shape blended.
    bool IsOpaque() const { return IsEmpty() || Mesh.Colors.front().A == 255; }
};

struct TessellatedShape {
    // A view of the `SvgShape`'s own id, so that shape has to outlive this one.
    std::string_view ID;
    std::vector<Outline> Outlines;
    Piece Fill;
    Piece Stroke;

    std::size_t VertexCount() const { return Fill.Mesh.Vertices.size() + Stroke.Mesh.Vertices.size(); }
    bool IsTerritory() const { return ID.starts_with(kTerritoryPrefix); }
};

VisionMesh FlatMesh(TriangleList triangles) {
    // Only the indices are moved out here; the vertices are still read below.
    VisionMesh mesh{.SubMeshes = {std::move(triangles.Indices)}};
    for (const Vector2 point : triangles.Vertices) {
        mesh.Vertices.emplace_back(point, 0);
    }
    return mesh;
}

Piece Painted(VisionMesh mesh, int rgb, float alpha) {
    // One colour for each vertex, which keeps the two lists in step when `Append` joins the
    // pieces.
    mesh.Colors.assign(mesh.Vertices.size(), engine::Color::FromRgb(rgb, alpha).ToBytes());
    return {std::move(mesh)};
}

TessellatedShape Tessellate(const SvgShape& shape, const std::optional<Relief>& relief) {
    const std::vector<Figure> figures = Flatten(shape.Path);
    TessellatedShape result{shape.ID};
    for (const Figure& figure : figures) {
        // All outlines go to the tessellator together, so that the winding rule can make one a
        // hole in another.
        result.Outlines.push_back(figure.Points);
    }
    if (shape.Fill) {
        // This covers both the flat and the relief route. A shape with only a stroke skips it,
        // because `TessStroke` does not use the GLU tessellator.
        RequireTessellable(result.Outlines);
        result.Fill = Painted(relief ? relief->Make3d(result.Outlines, shape.Path.winding)
                                     : FlatMesh(TessShapes(result.Outlines, shape.Path.winding)),
                              shape.Fill->color, shape.Fill->alpha);
    }
    if (shape.Stroke) {
        TriangleList line = TessStroke(figures, *shape.Stroke);
        result.Stroke = Painted(relief ? relief->Drape(line) : FlatMesh(std::move(line)), shape.Stroke->color,
                                shape.Stroke->stroke_opacity);
    }
    return result;
}

/// How many pieces lie on top of each other in each part of the drawing. Pieces that are apart can share a depth,
/// which keeps the stack thin enough to look flat through a perspective camera.
class DepthGrid {
public:
    // A document of 640 by 320 has cells of 10 by 5.
    explicit DepthGrid(Vector2 documentSize) : _cellSize(documentSize / float{kSide}) {}

    /// The least depth that is clear of everything under the piece.
    int DepthAbove(const Piece& piece) {
        // Each cell holds its first free depth, so a piece over cells with 0, 2 and 1 gets 2.
        int depth = 0;
        ForEachCell(piece, [&](int& free) { depth = std::max(depth, free); });
        return depth;
    }

    // The piece's depth has to be at least what `DepthAbove` gave for it; otherwise this would
    // lower a cell and let later pieces sink into earlier ones.
    void Add(const Piece& piece) {
        ForEachCell(piece, [&](int& free) { free = piece.Depth + 1; });
    }

private:
    static constexpr int kSide = 64;

    // What lies beyond the document counts towards the cells at its edge.
    static int CellAt(float position) { return std::clamp(TruncateToInt(position), 0, kSide - 1); }

    // Visits each cell under the piece's bounding box, edges included. An L-shaped piece therefore
    // claims its empty corner too, which can cost a depth but never lets overlapping pieces share
    // one. An empty piece visits nothing, so its depth comes out as 0.
    void ForEachCell(const Piece& piece, auto visit) {
        if (piece.IsEmpty()) {
            return;
        }
        const Bounds bounds = Bounds::Around(piece.Mesh.Vertices);
        const int left = CellAt(bounds.Min.x / _cellSize.x);
        const int right = CellAt(bounds.Max.x / _cellSize.x);
        for (int y = CellAt(bounds.Min.y / _cellSize.y); y <= CellAt(bounds.Max.y / _cellSize.y); ++y) {
            std::ranges::for_each(std::span(_free[y]).subspan(left, right - left + 1), visit);
        }
    }

    Vector2 _cellSize;
    std::array<std::array<int, kSide>, kSide> _free{};
};

/// All territories lie in one plane, and so do all bonus links, no lower. Decorations stack up around them.
void AssignDepths(std::span<TessellatedShape> shapes, Vector2 documentSize) {
    DepthGrid decorations(documentSize);
    // With -1 for "none yet", a decoration drawn before any territory may lie at depth 0.
    int territoryDepth = -1;
    int bonusLinkDepth = -1;
    for (TessellatedShape& shape : shapes) {
        // The fill goes first, so a decoration's stroke finds it in the grid and lands at least
        // one step above.
        for (Piece* piece : {&shape.Fill, &shape.Stroke}) {
            const int depth = decorations.DepthAbove(*piece);
            if (IsMapObjectID(shape.ID)) {
                int& plane = shape.IsTerritory() ? territoryDepth : bonusLinkDepth;
                // Territories and links are not entered in the grid; they only raise their plane
                // above the decorations met so far. At one spot, a decoration, a territory and
                // another decoration get 0, 1 and 2.
                plane = std::max(plane, depth);
            } else {
                piece->Depth = std::max(depth, territoryDepth + 1);
                decorations.Add(*piece);
            }
        }
    }
    // With territories at 2, links at 1 move to 3, while links already at 2 stay there.
    bonusLinkDepth = bonusLinkDepth < territoryDepth ? territoryDepth + 1 : bonusLinkDepth;
    // A second pass, because a later shape can still raise the plane of those before it.
    for (TessellatedShape& shape : shapes) {
        if (IsMapObjectID(shape.ID)) {
            shape.Fill.Depth = shape.Stroke.Depth = shape.IsTerritory() ? territoryDepth : bonusLinkDepth;
        }
    }
}

SVGObjectShape BorderOf(const Outline& outline) {
    SVGObjectShape border;
    for (const Vector2 point : outline) {
        border.Verts.push_back(Vector2(point.x, -point.y) / kSvgUnitsPerWorldUnit);
    }
    // After y is turned up, each border is made to run clockwise, whichever way it was drawn and
    // whether it is a shore or a hole.
    if (ClockwiseArea(border.Verts) <= 0) {
        std::ranges::reverse(border.Verts);
    }
    return border;
}

/// Joins shapes into one layer, in world units but with y still down.
class LayerBuilder {
public:
    explicit LayerBuilder(const Settings& settings)
        : _asset{.svgSize = settings.DocumentSize, .IsTransparent = false, .depthOffset = settings.DepthOffset},
          _is3d(settings.ThreeDMapData != nullptr) {}

    void Add(const TessellatedShape& shape) {
        if (shape.VertexCount() == 0) {
            return;
        }
        // This may open a new sub-mesh, so it has to come before `Indices()` is measured.
        ChooseSubMesh(shape);
        const int firstIndex = std::ssize(Indices());
        const int fillStart = Append(shape.Fill, 0);
        const int strokeStart = Append(shape.Stroke, _is3d ? kStrokeZ : 0);
        // Decorations are in the mesh by now, but get no record of their own.
        if (!IsMapObjectID(shape.ID)) {
            return;
        }
        // Vertex starts count through the whole mesh, while `TrianglesStart` counts indices within
        // the sub-mesh. If the indices grow from 12 to 30, the start is 12 and the count 6
        // triangles.
        SVGObject& object = _asset.svgObjects.emplace_back(SVGObject{
            .ID = std::string(shape.ID),
            .fillVertexStart = fillStart,
            .fillVertexCount = static_cast<int>(shape.Fill.Mesh.Vertices.size()),
            .strokeVertexStart = strokeStart,
            .strokeVertexCount = static_cast<int>(shape.Stroke.Mesh.Vertices.size()),
            .Submesh = static_cast<int>(_asset.Shaders.size()) - 1,
            .TrianglesStart = firstIndex,
            .TrianglesCount = (static_cast<int>(Indices().size()) - firstIndex) / 3,
        });
        Measure(shape, object);
    }

    /// Centres the mesh on its origin and turns y up.
    SVGAsset Finish() {
        // With x from 2 to 6 and y from 1 to 3, the offset is (4, -2) and the vertex (2, 1)
        // becomes (-2, 1). Heights in z are left alone. The asset is moved out at the end, so this
        // is the builder's last call.
        const Vector3 center = Bounds::Around(_asset.mesh.Vertices).Center();
        _asset.svgOffset = {center.x, -center.y};
        for (Vector3& vertex : _asset.mesh.Vertices) {
            vertex = {vertex.x - center.x, center.y - vertex.y, vertex.z};
        }
        return std::move(_asset);
    }

private:
    std::vector<std::uint32_t>& Indices() { return _asset.mesh.SubMeshes.back(); }

    /// Objects are always blended, since they are hidden by their alpha. So is all that follows something blended,
    /// which keeps the painting order with just two sub-meshes.
    void ChooseSubMesh(const TessellatedShape& shape) {
        const bool isFirst = _asset.Shaders.empty();
        const bool isOpaque = !IsMapObjectID(shape.ID) && shape.Fill.IsOpaque() && shape.Stroke.IsOpaque();
        // Opaque, opaque, territory, opaque gives two sub-meshes of two shapes each, as the last
        // shape stays with the blended one. A 3D layer never gets a second.
        if (isFirst || (!isOpaque && _asset.Shaders.back() == SVGShader::Opaque)) {
            _asset.Shaders.push_back(_is3d ? SVGShader::ThreeD : isOpaque ? SVGShader::Opaque : SVGShader::Transparent);
            _asset.mesh.SubMeshes.emplace_back();
        }
    }

    /// Gives the piece's first vertex, or 0 if it has none.
    int Append(const Piece& piece, float restingZ) {
        if (piece.IsEmpty()) {
            return 0;
        }
        VisionMesh& mesh = _asset.mesh;
        const auto first = static_cast<std::uint32_t>(mesh.Vertices.size());
        // A greater depth means a smaller z.
        const Vector3 shift(0, 0, restingZ - piece.Depth * _asset.depthOffset);
        for (const Vector3& vertex : piece.Mesh.Vertices) {
            mesh.Vertices.push_back(vertex / kSvgUnitsPerWorldUnit + shift);
        }
        // The piece numbers its vertices from 0, so its indices are moved up by the vertices
        // already in the layer.
        for (const std::uint32_t index : piece.Mesh.SubMeshes.front()) {
            Indices().push_back(first + index);
        }
        mesh.Colors.insert(mesh.Colors.end(), piece.Mesh.Colors.begin(), piece.Mesh.Colors.end());
        mesh.UV0.insert(mesh.UV0.end(), piece.Mesh.UV0.begin(), piece.Mesh.UV0.end());
        mesh.UV2.insert(mesh.UV2.end(), piece.Mesh.UV2.begin(), piece.Mesh.UV2.end());
        return static_cast<int>(first);
    }

    void Measure(const TessellatedShape& shape, SVGObject& object) const {
        // The stroke is measured only when there is no fill. Centre and size are in world units
        // with y still down, and `Finish` does not shift them.
        const bool hasFill = !shape.Fill.IsEmpty();
        const Bounds bounds = Bounds::Around((hasFill ? shape.Fill : shape.Stroke).Mesh.Vertices);
        object.center = Vector2(bounds.Center()) / kSvgUnitsPerWorldUnit;
        object.size = Vector2(bounds.Size()) / kSvgUnitsPerWorldUnit;
        object.LowestZ = _is3d && hasFill ? bounds.Min.z / kSvgUnitsPerWorldUnit : 0;
        // Only shapes with a visible stroke get borders.
        if (!shape.Stroke.IsEmpty()) {
            std::ranges::transform(shape.Outlines, std::back_inserter(object.Borders), BorderOf);
        }
    }

    SVGAsset _asset;
    bool _is3d;
};

}  // namespace

Import Load(std::span<const SvgShape> shapes, const Settings& settings) {
    std::optional<Relief> relief;
    if (settings.ThreeDMapData) {
        relief.emplace(*settings.ThreeDMapData, settings.DocumentSize);
    }
    std::vector<TessellatedShape> taken;
    std::size_t vertices = 0;
    for (const SvgShape& shape : shapes) {
        TessellatedShape next = Tessellate(shape, relief);
        vertices += next.VertexCount();
        // A total equal to the limit still fits. The shape that exceeds it is discarded here and
        // tessellated again in the next call. If that is the first shape, all shapes are handed
        // back, which `ExportPartialMap` recognises.
        if (settings.SplitBigVerts && vertices > kMostVerticesWhenSplit) {
            break;
        }
        taken.push_back(std::move(next));
    }
    AssignDepths(taken, settings.DocumentSize);

    LayerBuilder layer(settings);
    for (const TessellatedShape& shape : taken) {
        layer.Add(shape);
    }
    // Shapes that drew nothing count as taken too, so they are not handed back.
    return {layer.Finish(), shapes.subspan(taken.size())};
}

}  // namespace quorvel::SVGAssetLoader
