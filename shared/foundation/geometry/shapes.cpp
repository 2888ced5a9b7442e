#include "shared/foundation/geometry/shapes.hpp"

#include <algorithm>
#include <cmath>

#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/numbers/formatting.hpp"

namespace quorvel {

using SharedUtility::FloatToString;

float PointVM::DistanceSquared(PointVM from, PointVM to) {
    const float across = to.X - from.X;
    const float down = to.Y - from.Y;
    return across * across + down * down;
}

float PointVM::Distance(PointVM from, PointVM to) {
    return std::sqrt(DistanceSquared(from, to));
}

float PointVM::Angle(PointVM from, PointVM to) {
    return static_cast<float>(std::atan2(double{to.Y - from.Y}, double{to.X - from.X}));
}

PointVM PointVM::Lerp(PointVM from, PointVM to, float t) {
    return {from.X + (to.X - from.X) * t, from.Y + (to.Y - from.Y) * t};
}

std::string PointVM::ToString() const {
    return fmt::format("{{x={},y={}}}", FloatToString(X), FloatToString(Y));
}

RectangleVM RectangleVM::Encapsulate(std::span<const RectangleVM> rectangles, float buffer) {
    Assert::Fatal(!rectangles.empty(), "Nothing to encapsulate");
    RectangleVM all = rectangles.front();
    for (const RectangleVM& each : rectangles) {
        all = {std::min(all.Left, each.Left), std::min(all.Top, each.Top), std::max(all.Right, each.Right),
               std::max(all.Bottom, each.Bottom)};
    }
    return {all.Left - buffer, all.Top - buffer, all.Right + buffer, all.Bottom + buffer};
}

RectangleVM RectangleVM::EncapsulatePoints(std::span<const PointVM> points, float buffer) {
    const auto toRectangle = [](PointVM point) { return RectangleVM{point.X, point.Y, point.X, point.Y}; };
    return Encapsulate(SharedUtility::Select(points, toRectangle), buffer);
}

bool RectangleVM::Intersects(const RectangleVM& other) const {
    return Left <= other.Right && Right >= other.Left && Top <= other.Bottom && Bottom >= other.Top;
}

std::string RectangleVM::ToString() const {
    return fmt::format("Top={}, Left={}, Right={}, Bottom={}", FloatToString(Top), FloatToString(Left),
                       FloatToString(Right), FloatToString(Bottom));
}

std::string LineVM::ToString() const {
    return fmt::format("{{x1={},y1={},x2={},y2={}}}", FloatToString(X1), FloatToString(Y1), FloatToString(X2),
                       FloatToString(Y2));
}

}  // namespace quorvel
