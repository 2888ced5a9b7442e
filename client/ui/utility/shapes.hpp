#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/math/vector.hpp"

namespace quorvel {

namespace engine {
class Mesh;
}

/// Angles are in radians.
namespace Utility {

inline constexpr float TwoPi = 6.2831855f;

float Angle(engine::Vector2 from, engine::Vector2 to);
/// Into 0 to 2π, keeping 2π itself.
float NormalizeAngle(float radians);
/// The signed difference, from -π to π.
float AngleDistance(float angle1, float angle2);

/// Fills a convex outline.
std::vector<std::uint32_t> CreateTriangleFanIndexes(int numVerts);
/// Sixteen points about the origin, clockwise from the left end of the bottom edge.
std::vector<engine::Vector3> CreateRoundedRectangle(float cornerRadius, engine::Vector2 bounds);
std::shared_ptr<engine::Mesh> CreateCircleMesh(float radius, int numSegments = 20);

}  // namespace Utility

/// The mesh of a line around a closed outline. It has no mitres, so it is thinner at sharp corners.
namespace BuildStroke {

/// Two for each point: the one to the right of the outline, then the one to its left. With `outsideOnly` the first is
/// the point itself.
std::vector<engine::Vector3> MakeVertices(std::span<const engine::Vector2> shape, float halfStrokeWidth,
                                          bool outsideOnly, float z);
/// Joins those vertices, which start at `vertStart` in their mesh, into a ring.
std::vector<std::uint32_t> MakeTriangles(std::uint32_t numVerts, std::uint32_t vertStart);

}  // namespace BuildStroke

/// The order in which the parts of a map are drawn, for `MeshRenderer::SetRenderQueue`.
namespace SetRenderQueue {

inline constexpr int Map = 3010;
inline constexpr int TerritoryArmyNumbers = 3030;
inline constexpr int ParticleSystem = 3040;
inline constexpr int SelectedMapGlow = 3050;
inline constexpr int SelectedMapPortion = 3051;
inline constexpr int SelectedArmyNumbers = 3052;
inline constexpr int BonusLinks = 3053;
inline constexpr int BonusLinkArmyNumbers = 3054;
inline constexpr int VisualsStart = 3055;
inline constexpr int VisualsEnd = 100000;

}  // namespace SetRenderQueue

}  // namespace quorvel
