#include "engine/math/geometry.hpp"

#include <cmath>

namespace quorvel::engine {

Bounds Bounds::Around(std::span<const Vector3> points) {
    if (points.empty()) {
        return {};
    }
    Bounds bounds{points.front(), points.front()};
    for (const Vector3& point : points) {
        bounds.Min = glm::min(bounds.Min, point);
        bounds.Max = glm::max(bounds.Max, point);
    }
    return bounds;
}

std::array<Vector3, 8> Bounds::Corners() const {
    std::array<Vector3, 8> corners;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        corners[i] = {i & 1 ? Max.x : Min.x, i & 2 ? Max.y : Min.y, i & 4 ? Max.z : Min.z};
    }
    return corners;
}

std::optional<Vector3> Plane::Raycast(const Ray& ray) const {
    const float approach = glm::dot(ray.Direction, Normal);
    if (std::abs(approach) < 1e-6f) {
        return std::nullopt;
    }
    const float distance = glm::dot(Point - ray.Origin, Normal) / approach;
    return distance >= 0 ? std::optional(ray.PointAt(distance)) : std::nullopt;
}

}  // namespace quorvel::engine
