#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "client/map/vision/format/svg_asset.hpp"
#include "engine/graphics/mesh.hpp"

// Tessellating again at each step of a height slider would take too long, so these rescale the depths that the shown
// meshes already have. `referenceHeight` is the height that those were made with; without one, or with 0, the highest
// vertex is the reference. Vertices at rest never move. Drop a preview when its map is tessellated again.

namespace quorvel {

/// A vertex that a heightmap has lifted.
struct DisplacedVertex {
    int VertexIndex = 0;
    bool IsStroke = false;
    /// Its lift for each unit of the heightmap's height.
    float Percent = 0;
};

/// Previews the main heightmap on the territories and bonus links of a 3D map.
class PreviewHeightmapDisplacement {
public:
    /// A layer as the map view shows it, with its one object.
    struct Layer {
        std::shared_ptr<engine::Mesh> Mesh;
        SVGObject Object;
        std::function<void(float)> SetLowestZ;
    };

    PreviewHeightmapDisplacement(std::vector<Layer> layers, std::optional<float> referenceHeight,
                                 std::function<void()> repositionArmyNumbers);

    void UpdateTo(float newDisplacement) const;

private:
    std::vector<Layer> _layers;
    /// For each layer.
    std::vector<std::vector<DisplacedVertex>> _verts;
    std::function<void()> _repositionArmyNumbers;
};

/// Previews the terrain heightmap on the slab under a 3D map.
class PreviewBackgroundHeightmapDisplacement {
public:
    /// Throws for a map that has no slab.
    PreviewBackgroundHeightmapDisplacement(std::shared_ptr<engine::Mesh> slabOpt, std::optional<float> referenceHeight);

    void UpdateTo(float newDisplacement) const;

private:
    std::shared_ptr<engine::Mesh> _mesh;
    std::vector<DisplacedVertex> _verts;
};

}  // namespace quorvel
