#pragma once

#include "engine/scene/layout_state.hpp"

namespace quorvel::engine {

// clang-format off
/// Where content goes in a rectangle that is larger than it.
enum class Alignment {
    UpperLeft,  UpperCenter,  UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft,  LowerCenter,  LowerRight,
};
// clang-format on

/// The share of the spare room that goes before the content: to its left, or above it.
constexpr float LeadingShare(Alignment alignment, Axis axis) {
    const int index = static_cast<int>(alignment);
    return static_cast<float>(axis == kHorizontal ? index % 3 : index / 3) / 2;
}

/// One child's own choice of place across its group. `Start` is left or top.
enum class Placement { Start, Center, End, Stretch };

}  // namespace quorvel::engine
