#pragma once

#include <cmath>

#include "engine/math/rect.hpp"

namespace quorvel::engine {

/// A placement in the plane: where the two unit axes and the origin end up. `a * b` applies b first.
struct Affine2 {
    Vector2 XAxis{1, 0};
    Vector2 YAxis{0, 1};
    Vector2 Origin{0, 0};

    static Affine2 Translation(Vector2 by) { return {.Origin = by}; }
    static Affine2 Scaling(Vector2 by) { return {.XAxis = {by.x, 0}, .YAxis = {0, by.y}}; }
    /// Anticlockwise.
    static Affine2 Rotation(float radians) {
        const Vector2 turned(std::cos(radians), std::sin(radians));
        return {.XAxis = turned, .YAxis = {-turned.y, turned.x}};
    }

    Vector2 Apply(Vector2 point) const { return Origin + ApplyToDirection(point); }
    Vector2 ApplyToDirection(Vector2 v) const { return {XAxis.x * v.x + YAxis.x * v.y, XAxis.y * v.x + YAxis.y * v.y}; }
    /// The upright rectangle around the placed one.
    Rect Bounds(const Rect& rect) const {
        return Rect::FromCenter(Apply(rect.Center()), glm::abs(XAxis * rect.Width) + glm::abs(YAxis * rect.Height));
    }

    float Determinant() const { return XAxis.x * YAxis.y - XAxis.y * YAxis.x; }
    /// Neither rotated nor mirrored.
    bool IsUpright() const { return XAxis.y == 0 && YAxis.x == 0 && XAxis.x > 0 && YAxis.y > 0; }
    /// Not finite when the determinant is zero; no rectangle contains such a point.
    Affine2 Inverse() const {
        const float scale = 1 / Determinant();
        Affine2 inverse{Vector2(YAxis.y, -XAxis.y) * scale, Vector2(-YAxis.x, XAxis.x) * scale};
        inverse.Origin = -inverse.ApplyToDirection(Origin);
        return inverse;
    }

    Affine2 operator*(const Affine2& inner) const {
        return {ApplyToDirection(inner.XAxis), ApplyToDirection(inner.YAxis), Apply(inner.Origin)};
    }
    bool operator==(const Affine2&) const = default;
};

}  // namespace quorvel::engine
