/*
 * Bends a fraction of time along a curve, then interpolates between two values with the result.
 * The curve is found by arithmetic on EaseType, so the order of that enum must keep matching the
 * engine's shapes and ends.
 */
#include "client/ui/animation/easing.hpp"

#include <cmath>

#include "engine/math/curves.hpp"

namespace quorvel {
namespace {

using engine::CurveEnds;
using engine::CurveShape;

/// Each shape has three types in a row, starting at `first`: in, out, and both.
float FromFamily(EaseType type, EaseType first, CurveShape firstShape, float fraction) {
    // EaseInOutCubic is 5 places after EaseInQuad: 5 / 3 = 1 picks the shape after Quad, and 5 % 3
    // = 2 picks both ends.
    const int offset = static_cast<int>(type) - static_cast<int>(first);
    return engine::CurveValue(static_cast<CurveShape>(static_cast<int>(firstShape) + offset / 3),
                              static_cast<CurveEnds>(offset % 3), fraction);
}

float Progress(EaseType type, float fraction) {
    switch (type) {
        case EaseType::Linear:
        case EaseType::Punch: return fraction;
        // Fractions 0.25, 0.5 and 0.75 give 0.5, 1 and 0.5.
        case EaseType::ReturnLinear: return 1 - std::abs(2 * fraction - 1);
        case EaseType::Spring: return engine::CurveValue(CurveShape::Elastic, CurveEnds::Out, fraction * fraction);
        default:
            // Linear and Spring break the rows of three, so the types after them count from
            // EaseInBounce.
            return type < EaseType::Linear ? FromFamily(type, EaseType::EaseInQuad, CurveShape::Quad, fraction)
                                           : FromFamily(type, EaseType::EaseInBounce, CurveShape::Bounce, fraction);
    }
}

}  // namespace

float Ease(EaseType type, float start, float end, float fraction) {
    return std::lerp(start, end, Progress(type, fraction));
}

}  // namespace quorvel
