#pragma once

namespace quorvel::engine {

enum class CurveShape { Quad, Cubic, Quart, Quint, Sine, Expo, Circ, Bounce, Back, Elastic };
/// Where the shape shows: at the start, at the end, or at both.
enum class CurveEnds { In, Out, InOut };

/// A standard easing curve, which is exactly 0 at 0 and 1 at 1.
float CurveValue(CurveShape shape, CurveEnds ends, float fraction);

}  // namespace quorvel::engine
