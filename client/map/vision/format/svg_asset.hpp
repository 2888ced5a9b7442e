#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/color.hpp"
#include "engine/math/vector.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/protocol/map_design/svg_map_commands.hpp"

// The layers of a tessellated map. Maps are drawn in SVG units with y down, and shown in world units with y up.
// In both, z points away from the viewer.

namespace quorvel {

inline constexpr float kSvgUnitsPerWorldUnit = 100;

/// Geometry as plain data, in the types that `engine::Mesh` takes. Every index names a vertex, and a channel is
/// either empty or has an entry for each vertex.
struct VisionMesh {
    std::vector<engine::Vector3> Vertices;
    std::vector<engine::Color32> Colors;
    /// Three indices for each triangle.
    std::vector<std::vector<std::uint32_t>> SubMeshes;
    /// 3D only. On a layer: (x, -y) in SVG units. On the backing: from (0, 0) at the top left to (1, -1).
    std::vector<engine::Vector2> UV0;
    /// 3D layers only: where the terrain texture lies, from (0, 0) at the top left to (1, -1). Zero off the front face.
    std::vector<engine::Vector2> UV2;

    bool operator==(const VisionMesh&) const = default;
};

/// A closed outline in world units, clockwise. It is not relative to its layer.
struct SVGObjectShape {
    std::vector<engine::Vector2> Verts;

    bool operator==(const SVGObjectShape&) const = default;
};

/// A territory or bonus link, and the ranges of its layer's mesh that belong to it.
struct SVGObject {
    std::string ID;
    int fillVertexStart = 0;
    int fillVertexCount = 0;
    int strokeVertexStart = 0;
    int strokeVertexCount = 0;
    /// Of its bounds, in world units but with y down: the centre's world y is `-center.y`.
    engine::Vector2 center{0};
    engine::Vector2 size{0};
    int Submesh = 0;
    /// A position in the sub-mesh's index list.
    int TrianglesStart = 0;
    /// Counts triangles, of both fill and stroke.
    int TrianglesCount = 0;
    /// Empty for an object without a stroke.
    std::vector<SVGObjectShape> Borders;
    /// 3D only: the z of the point of its surface that is nearest to the viewer, zero or negative.
    float LowestZ = 0;

    int TotalVertices() const { return fillVertexCount + strokeVertexCount; }
    bool UsesVertex(int index) const;
    std::string ToString() const;
    bool operator==(const SVGObject&) const = default;
};

/// One layer: a mesh and the objects in it. A 2D layer's triangles are in painting order, sub-mesh after sub-mesh.
struct SVGAsset {
    enum class SVGShader : std::uint8_t { Opaque, Transparent, ThreeD };

    std::string name;
    std::vector<SVGObject> svgObjects;
    /// A vertex plus this is its position in the world.
    engine::Vector2 svgOffset{0};
    /// In SVG units.
    engine::Vector2 svgSize{0};
    /// 3D only: layers that overlap have different numbers.
    int ZOffsetForTearing = 0;
    VisionMesh mesh;
    bool IsTransparent = true;
    float depthOffset = 0.01f;
    /// One for each sub-mesh.
    std::vector<SVGShader> Shaders;

    bool operator==(const SVGAsset&) const = default;
};

}  // namespace quorvel
