#pragma once

#include "engine/math/vector.hpp"

namespace quorvel::engine {

/// A distance for each side of a rectangle: padding, margins, the fixed border of a sliced image.
struct Insets {
    float Left = 0;
    float Right = 0;
    float Top = 0;
    float Bottom = 0;

    static constexpr Insets All(float all) { return {all, all, all, all}; }
    static constexpr Insets Symmetric(float horizontal, float vertical) {
        return {horizontal, horizontal, vertical, vertical};
    }

    constexpr float Horizontal() const { return Left + Right; }
    constexpr float Vertical() const { return Top + Bottom; }
    bool operator==(const Insets&) const = default;
};

/// An upright rectangle. Y points up, so (X, Y) is the bottom left corner.
struct Rect {
    float X = 0;
    float Y = 0;
    float Width = 0;
    float Height = 0;

    static Rect FromMinMax(Vector2 min, Vector2 max) { return {min.x, min.y, max.x - min.x, max.y - min.y}; }
    static Rect FromCenter(Vector2 center, Vector2 size) {
        return FromMinMax(center - size / 2.f, center + size / 2.f);
    }

    float XMin() const { return X; }
    float XMax() const { return X + Width; }
    float YMin() const { return Y; }
    float YMax() const { return Y + Height; }
    Vector2 Min() const { return {X, Y}; }
    Vector2 Max() const { return {XMax(), YMax()}; }
    Vector2 Size() const { return {Width, Height}; }
    Vector2 Center() const { return {X + Width / 2, Y + Height / 2}; }
    bool IsEmpty() const { return !(Width > 0 && Height > 0); }

    /// The left and bottom edges are inside, the right and top edges outside.
    bool Contains(Vector2 point) const { return point.x >= X && point.x < XMax() && point.y >= Y && point.y < YMax(); }
    bool Overlaps(const Rect& other) const {
        return X < other.XMax() && other.X < XMax() && Y < other.YMax() && other.Y < YMax();
    }

    /// Empty, never negative, when the two do not overlap.
    Rect Intersection(const Rect& other) const {
        const Vector2 min = glm::max(Min(), other.Min());
        return FromMinMax(min, glm::max(min, glm::min(Max(), other.Max())));
    }
    Rect Union(const Rect& other) const {
        return FromMinMax(glm::min(Min(), other.Min()), glm::max(Max(), other.Max()));
    }
    Rect Moved(Vector2 by) const { return {X + by.x, Y + by.y, Width, Height}; }
    Rect Expanded(float by) const { return {X - by, Y - by, Width + 2 * by, Height + 2 * by}; }
    Rect Inset(const Insets& by) const {
        return {X + by.Left, Y + by.Bottom, Width - by.Horizontal(), Height - by.Vertical()};
    }

    bool operator==(const Rect&) const = default;
};

/// The whole of a texture, in texture coordinates. (0, 0) is the picture's bottom left corner.
inline constexpr Rect kWholeTexture{0, 0, 1, 1};

}  // namespace quorvel::engine
