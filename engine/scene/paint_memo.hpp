#pragma once

#include <cstdint>

#include "engine/math/affine.hpp"

namespace quorvel::engine {

/// Where an object and everything below it lie in a recorded interface, so that the next recording can copy them
/// while none of them has changed. Written by the canvases' painting; see `CanvasRecorder`.
struct PaintMemo {
    /// The recording that the ranges are in, and the one in which the subtree was last painted rather than copied.
    std::uint64_t Recording = 0;
    std::uint64_t PaintedIn = 0;
    /// The stage's count of changes when the subtree was last found as it is.
    std::uint64_t CheckedAt = 0;
    std::uint32_t FirstVertex = 0;
    std::uint32_t VertexCount = 0;
    std::uint32_t FirstIndex = 0;
    std::uint32_t IndexCount = 0;
    /// How far the ranges moved between `PaintedIn` and `Recording`, which is where what lies below them moved too.
    std::int64_t VertexShift = 0;
    std::int64_t IndexShift = 0;
    /// What the subtree was painted under.
    Affine2 ToScreen;
    Rect Clip;
    Rect ListClip;
    float Opacity = 1;
    bool Culls = false;
};

}  // namespace quorvel::engine
