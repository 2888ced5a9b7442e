#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/color.hpp"
#include "engine/math/vector.hpp"

namespace quorvel {

namespace engine {
class Mesh;
}

/// The mesh of an order arrow: a slab that arcs toward the camera between its two ends, filled, with an outline on
/// its top face and walls round its sides. Its measurements are in world units along the arrow's own x axis: x = 0 is
/// its origin, +x points to its target and +y to its left. A smaller z is nearer to the camera.
///
/// The mesh is made on the first build and rewritten in place after that; its triangles never change. It is written
/// bottom first, then the walls, then the top face, so that it draws itself in order over the map without a depth
/// buffer. Each vertex's colour is lit by a light from the top left of the screen, so that the walls read as sides.
class BasicArrowBuilder {
public:
    /// The tail is divided into this many segments along its length, so that it can bend.
    static constexpr int SegmentsInTail = 10;
    /// The arc's peak stands this share of `FullLength`, in hundredths, nearer the camera than its ends.
    static constexpr float MaxArcHeightRatio = 12;
    /// But never more than this: an arrow across a large map would otherwise rise past a camera that has come close
    /// to the map, and vanish there.
    static constexpr float MaxArcHeight = 0.4f;
    /// How high the arc of an arrow of this length rises at its peak.
    static float ArcHeight(float fullLength);
    /// The slab's thickness.
    static constexpr float Depth = 0.05f;
    /// The outline's width.
    static constexpr float StrokeWidth = 0.018f;
    static constexpr int VertexCount = SegmentsInTail * 12 + 52;
    static constexpr int IndexCount = SegmentsInTail * 36 + 102;

    /// Where the tail starts.
    float Offset = 0;
    /// Where the tail ends and the head begins, from the origin rather than from `Offset`.
    float TailLength = 0;
    float TailWidth = 0;
    /// At the head's base.
    float HeadWidth = 0;
    /// The tip lies at `TailLength` + `HeadLength`.
    float HeadLength = 0;
    /// The length over which the arc is measured: the distance between the arrow's two ends.
    float FullLength = 0;
    engine::Color32 FillColor;
    engine::Color32 StrokeColor;
    /// The depths of the arc's two ends.
    float StartingZ = 0;
    float EndingZ = 0;
    /// Where the light comes from, as it is seen from the arrow's own axes: the arrow turned by this many radians
    /// about z is the arrow as it lies on the map.
    float RotationInRadians = 0;

    /// The depth of the mesh at distance `x` along the arrow: its top face when `top`, else its bottom face. The
    /// centre line runs straight in depth from one end to the other and rises toward the camera by half a sine.
    static float CalcZ(float fullLength, float x, bool top, float startingZ, float endingZ);

    BasicArrowBuilder& Set(float offset, float tailLength, float tailWidth, float headWidth, float headLength,
                           float fullLength, engine::Color32 fillColor, engine::Color32 strokeColor, float startingZ,
                           float endingZ);
    /// Makes the mesh, or refreshes its positions when `vertsChanged` and its colours when `colorsChanged`.
    BasicArrowBuilder& Build(bool vertsChanged, bool colorsChanged);
    /// Null before the first build and after `Dispose`.
    const std::shared_ptr<engine::Mesh>& Mesh() const { return _mesh; }
    /// Forgets the mesh; the next build makes another.
    void Dispose();

    const std::vector<engine::Vector3>& Vertices() const { return _vertices; }
    const std::vector<std::uint32_t>& Triangles() const { return _triangles; }
    const std::vector<engine::Color32>& Colors() const { return _colors; }

private:
    void BuildInternal();

    std::shared_ptr<engine::Mesh> _mesh;
    std::vector<engine::Vector3> _vertices;
    std::vector<std::uint32_t> _triangles;
    std::vector<engine::Color32> _colors;
};

}  // namespace quorvel
