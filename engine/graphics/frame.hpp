#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/graphics/draw_list.hpp"
#include "engine/math/matrix.hpp"

namespace quorvel::engine {

class Material;
class Mesh;

/// One sub-mesh in its place in the world.
struct WorldDraw {
    std::shared_ptr<const Mesh> Geometry;
    int SubMesh = 0;
    std::shared_ptr<const Material> Surface;
    Matrix4 LocalToWorld{1};
    /// The latest revision of the mesh, the material and its textures, so that equal draws give equal pixels.
    std::uint64_t Revision = 0;

    bool operator==(const WorldDraw&) const = default;
};

/// All that one camera sees, in drawing order.
struct WorldPass {
    Matrix4 WorldToClip{1};
    /// The share of the target that is drawn to.
    Rect Viewport = kWholeTexture;
    /// Without one the pass draws over the passes before it.
    std::optional<Color> Background;
    /// The way the light travels, and its colour times its intensity.
    Vector3 LightDirection{0, 0, 1};
    Color LightColor = kBlack;
    std::vector<WorldDraw> Draws;

    bool operator==(const WorldPass&) const = default;
};

/// One picture of the window: the cameras' passes with the interface over them.
struct Frame {
    Color Background = kBlack;
    std::vector<WorldPass> World;
    DrawList Interface;
};

}  // namespace quorvel::engine
