#pragma once

#include <optional>
#include <span>
#include <vector>

#include "client/map/vision/format/svg_asset.hpp"
#include "client/map/vision/tessellation/polygons.hpp"
#include "engine/graphics/bitmap.hpp"
#include "shared/protocol/map_design/map_design_metadata.hpp"

// The bodies of a 3D map's territories and bonus links. All lengths, z included, are in SVG units.

namespace quorvel {

/// How far a body reaches behind its front face.
inline constexpr float kExtrusionDepth = 12;
/// Strokes rest just in front of the fills. In world units.
inline constexpr float kStrokeZ = -0.001f;

/// Grey is height; what is fully transparent is flat.
MapDesignHeightmapMetadata ReadHeightmap(const engine::Bitmap& image, float maxHeight);

/// Gives shapes depth, and lifts them by the main heightmap of a design if it has one. The design must outlive it.
class Relief {
public:
    Relief(const MapDesignMetadata& design, engine::Vector2 documentSize);

    /// A front face, a back face and sides, with texture coordinates but without colours.
    VisionMesh Make3d(std::span<const Outline> shapes, GraphicsPathWinding winding) const;
    /// A stroke that follows the surface.
    VisionMesh Drape(const TriangleList& stroke) const;

    /// Adds the squares of a grid that lie wholly inside the shapes and near raised ground, so that tessellating the
    /// result yields vertices for the heightmap to lift.
    std::vector<Outline> AddHeightmapGrid(std::vector<Outline> shapes) const;

private:
    std::uint8_t PixelAt(engine::Vector2 point) const;
    float HeightAt(engine::Vector2 point) const;
    bool IsNearRaisedGround(engine::Vector2 cellCorner, float cellSize) const;
    void AddHeightmapSides(std::span<const Outline> shapes, VisionMesh& body) const;
    void AddTextureCoordinates(VisionMesh& mesh, std::size_t frontVertices) const;

    const MapDesignHeightmapMetadata* _heightmapOpt;
    std::optional<float> _gridLength;
    engine::Vector2 _documentSize;
};

}  // namespace quorvel
