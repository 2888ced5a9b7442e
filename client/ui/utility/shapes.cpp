/*
 * Computes angles and the vertices and triangle indexes of simple shapes. Outlines are plain lists
 * of points: a rounded rectangle can be filled with the triangle fan, and a stroke is made by
 * turning a closed outline into pairs of vertices, which the strip indexes then join into a ring.
 * The vertices and the indexes of a stroke must be built for each other, as the indexes rely on
 * the order of the pairs.
 */
#include "client/ui/utility/shapes.hpp"

#include <cmath>

#include "engine/graphics/mesh.hpp"
#include "shared/foundation/core/assert.hpp"

namespace quorvel {

using namespace engine;

namespace {

Vector2 Direction(float radians) {
    return {std::cos(radians), std::sin(radians)};
}

/// A unit step along the line that halves the corner, to the right of the way to the next point.
Vector2 RightOfCorner(Vector2 previous, Vector2 point, Vector2 next) {
    // The mean of the two angles lies on the halving line but may point either way, so the cross
    // product with the way ahead picks the side. Going straight along +x, the mean points to (0,
    // 1) and is turned to (0, -1).
    const Vector2 halving = Direction((Utility::Angle(point, previous) + Utility::Angle(point, next)) / 2);
    const Vector2 ahead = next - point;
    return ahead.x * halving.y - ahead.y * halving.x <= 0 ? halving : -halving;
}

}  // namespace

float Utility::Angle(Vector2 from, Vector2 to) {
    return std::atan2(to.y - from.y, to.x - from.x);
}

float Utility::NormalizeAngle(float radians) {
    // Both ends of the range are left as they are, so a full turn does not become 0. A quarter
    // turn backwards becomes three quarters.
    return radians >= 0 && radians <= TwoPi ? radians : radians - TwoPi * std::floor(radians / TwoPi);
}

float Utility::AngleDistance(float angle1, float angle2) {
    // Signed, and the short way round, at most half a turn: 0.1 against a full turn less 0.1 gives
    // 0.2.
    return std::remainder(angle1 - angle2, TwoPi);
}

std::vector<std::uint32_t> Utility::CreateTriangleFanIndexes(int numVerts) {
    std::vector<std::uint32_t> indices;
    // Four vertices give 0, 1, 2 and 0, 2, 3; fewer than three give nothing. The fan fills the
    // outline properly if it is convex.
    for (std::uint32_t i = 2; std::cmp_less(i, numVerts); ++i) {
        indices.insert(indices.end(), {0, i - 1, i});
    }
    return indices;
}

std::vector<Vector3> Utility::CreateRoundedRectangle(float cornerRadius, Vector2 bounds) {
    constexpr Vector2 kCorners[] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    constexpr int kStepsToACorner = 3;
    constexpr float kQuarter = TwoPi / 4;

    std::vector<Vector3> outline;
    float start = -kQuarter;
    for (const Vector2 corner : kCorners) {
        // The middle of the corner's arc. The radius must not exceed half the shorter side, or the
        // middles change sides.
        const Vector2 center = corner * (bounds / 2.f - cornerRadius);
        for (int step = 0; step <= kStepsToACorner; ++step) {
            // Each corner sweeps a quarter turn clockwise in four points, 16 in all. The first
            // runs from straight down to straight left, and the next starts where it ended.
            outline.emplace_back(center + cornerRadius * Direction(start - kQuarter * step / kStepsToACorner), 0);
        }
        start -= kQuarter;
    }
    return outline;
}

std::shared_ptr<Mesh> Utility::CreateCircleMesh(float radius, int numSegments) {
    std::vector<Vector3> vertices{{0, 0, 0}};
    std::vector<std::uint32_t> indices;
    for (std::uint32_t i = 0; std::cmp_less(i, numSegments); ++i) {
        vertices.emplace_back(radius * Direction(TwoPi * i / numSegments), 0);
        // The remainder closes the circle: with 4 segments the last triangle is 0, 1, 4.
        indices.insert(indices.end(), {0, (i + 1) % numSegments + 1, i + 1});
    }
    auto mesh = std::make_shared<Mesh>("Circle");
    mesh->SetVertices(std::move(vertices));
    mesh->SetTriangles(std::move(indices));
    return mesh;
}

std::vector<Vector3> BuildStroke::MakeVertices(std::span<const Vector2> shape, float halfStrokeWidth, bool outsideOnly,
                                               float z) {
    const std::size_t count = shape.size();
    Assert::Fatal(count >= 2, "Shape.length={}", count);
    std::vector<Vector3> vertices;
    for (std::size_t i = 0; i < count; ++i) {
        const Vector2 point = shape[i];
        const Vector2 right =
            halfStrokeWidth * RightOfCorner(shape[(i + count - 1) % count], point, shape[(i + 1) % count]);
        // Each point gives a right and a left vertex, in that order. With `outsideOnly` the point
        // itself stands in for the right one, so the stroke lies on the left, which is the outside
        // of a clockwise outline.
        vertices.push_back(outsideOnly ? Vector3(point, 0) : Vector3(point + right, z));
        vertices.emplace_back(point - right, z);
    }
    return vertices;
}

std::vector<std::uint32_t> BuildStroke::MakeTriangles(std::uint32_t numVerts, std::uint32_t vertStart) {
    std::vector<std::uint32_t> indices;
    for (std::uint32_t i = 0; i < numVerts; ++i) {
        // Every other triangle of a strip is turned, so that all wind the same way.
        const std::uint32_t odd = i % 2;
        for (const std::uint32_t vertex : {i, i + 1 + odd, i + 2 - odd}) {
            // Wrapped before the offset is added, so the ring closes on its own vertices wherever
            // they start in a larger list. With 8 vertices the last two triangles are 6, 7, 0 and
            // 7, 1, 0.
            indices.push_back(vertStart + vertex % numVerts);
        }
    }
    return indices;
}

}  // namespace quorvel
