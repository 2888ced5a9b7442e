#pragma once

#include <span>
#include <string>

// Plain shapes in map or screen coordinates, for code that knows no engine. The y axis grows downward.

namespace quorvel {

struct PointVM {
    float X = 0;
    float Y = 0;

    static float DistanceSquared(PointVM from, PointVM to);
    static float Distance(PointVM from, PointVM to);
    /// The direction in radians, from -pi to pi.
    static float Angle(PointVM from, PointVM to);
    /// `t` is not clamped.
    static PointVM Lerp(PointVM from, PointVM to, float t);

    std::string ToString() const;
    bool operator==(const PointVM&) const = default;
};

struct RectangleVM {
    float Left = 0;
    float Top = 0;
    float Right = 0;
    float Bottom = 0;

    /// The smallest rectangle around all of them, grown by `buffer` on every side. There must be at least one.
    static RectangleVM Encapsulate(std::span<const RectangleVM> rectangles, float buffer);
    static RectangleVM EncapsulatePoints(std::span<const PointVM> points, float buffer);

    float Width() const { return Right - Left; }
    float Height() const { return Bottom - Top; }
    float MiddleX() const { return Left + Width() * 0.5f; }
    float MiddleY() const { return Top + Height() * 0.5f; }
    /// Touching counts.
    bool Intersects(const RectangleVM& other) const;

    std::string ToString() const;
    bool operator==(const RectangleVM&) const = default;
};

struct LineVM {
    float X1 = 0;
    float Y1 = 0;
    float X2 = 0;
    float Y2 = 0;

    std::string ToString() const;
    bool operator==(const LineVM&) const = default;
};

}  // namespace quorvel
