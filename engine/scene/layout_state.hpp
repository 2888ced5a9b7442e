#pragma once

#include <array>
#include <limits>
#include <optional>

namespace quorvel::engine {

/// Doubles as the index into a `Vector2`.
enum Axis : int { kHorizontal = 0, kVertical = 1 };

/// What an object asks of the layout along one axis.
struct SizeRequest {
    float Min = 0;
    float Preferred = 0;
    /// Its share of the space that is left once everything has its preferred size.
    float Flexible = 0;
    float Max = std::numeric_limits<float>::infinity();

    bool operator==(const SizeRequest&) const = default;
};

/// What the layout pass remembers of an object along one axis.
struct AxisLayoutState {
    std::optional<SizeRequest> Measured;
    /// The object's own components have to fit it and place its children again.
    bool NeedsArrange = true;
    /// This object or one below it needs arranging.
    bool NeedsVisit = true;
};

using LayoutState = std::array<AxisLayoutState, 2>;

}  // namespace quorvel::engine
