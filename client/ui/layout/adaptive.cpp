/*
 * Measures and places a single child for the layout pass. With no child, or more than one, it asks
 * for no space and leaves everything where it is.
 */
#include "client/ui/layout/adaptive.hpp"

#include <algorithm>

#include "engine/layout/layout_pass.hpp"
#include "engine/scene/object.hpp"
#include "engine/scene/transform.hpp"

namespace quorvel {

using namespace engine;

Object* NoSidesWhenSmall::OnlyChild() const {
    const std::vector<Object*> children = Owner().Children();
    return children.size() == 1 ? children.front() : nullptr;
}

std::optional<SizeRequest> NoSidesWhenSmall::Measure(Axis axis) const {
    const Object* child = OnlyChild();
    if (!child) {
        return SizeRequest{0, 0, 0};
    }
    return MeasureOf(*child, axis);
}

void NoSidesWhenSmall::Arrange(Axis axis) {
    Object* child = OnlyChild();
    if (!child) {
        return;
    }
    const SizeRequest request = MeasureOf(*child, axis);
    const float room = RectTransform().Size()[axis];
    // The test avoids a division by zero. With Min 100 and Preferred 200, a room of 150 gives t =
    // 0.5 and size 150.
    const float t = request.Preferred == request.Min
                        ? 0
                        : std::clamp((room - request.Min) / (request.Preferred - request.Min), 0.f, 1.f);
    const float f =
        room > request.Preferred && request.Flexible > 0 ? (room - request.Preferred) / request.Flexible : 0;
    float size = request.Min + (request.Preferred - request.Min) * t + request.Flexible * f;
    float inset = 0;
    // Only the width spills: with the defaults, a room of 280 gives width 300 starting at -10, so
    // 10 on each side.
    if (axis == kHorizontal && room <= MinSize) {
        size += 2 * OverlapAmount;
        inset = -OverlapAmount;
    }
    child->RectTransform().Place(axis, inset, size);
}

}  // namespace quorvel
