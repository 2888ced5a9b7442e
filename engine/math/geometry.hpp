#pragma once

#include <array>
#include <optional>
#include <span>

#include "engine/math/vector.hpp"

namespace quorvel::engine {

/// An upright box in space.
struct Bounds {
    Vector3 Min{0, 0, 0};
    Vector3 Max{0, 0, 0};

    /// A point at the origin when there are none.
    static Bounds Around(std::span<const Vector3> points);

    Vector3 Center() const { return (Min + Max) / 2.f; }
    Vector3 Size() const { return Max - Min; }
    std::array<Vector3, 8> Corners() const;
    bool operator==(const Bounds&) const = default;
};

struct Ray {
    Vector3 Origin{0, 0, 0};
    /// Of length 1.
    Vector3 Direction{0, 0, 1};

    Vector3 PointAt(float distance) const { return Origin + Direction * distance; }
};

struct Plane {
    Vector3 Normal{0, 0, -1};
    /// Any point of the plane.
    Vector3 Point{0, 0, 0};

    /// Where the ray meets the plane, from either side. Nothing when it runs parallel or away.
    std::optional<Vector3> Raycast(const Ray& ray) const;
};

}  // namespace quorvel::engine
