/*
 * Merges what an object's components ask for into one size request per axis, keeps that answer on
 * the object, and walks the marked parts of each tree to fit and arrange them. A round goes
 * through the whole tree for widths before it starts on heights, because a height is measured at
 * the width the object has by then. Rounds repeat while a root is still marked on either axis, up
 * to the limit.
 */
#include "engine/layout/layout_pass.hpp"

#include <algorithm>

#include "engine/layout/layout_element.hpp"
#include "engine/scene/stage.hpp"

namespace quorvel::engine {
namespace {

/// Fitters and resize hooks can dirty what was just laid out. Two that never agree must not hang the frame.
constexpr int kMaxRounds = 8;
/// Mods choose sizes too, and an infinite one would turn every sum around it into nonsense.
constexpr float kLargestSize = 1e7f;

SizeRequest MeasureAfresh(const Object& object, Axis axis) {
    SizeRequest request;
    ForEachUiComponent(object, [&](const UiComponent& component) {
        if (const auto content = component.Measure(axis)) {
            request.Min = std::max(request.Min, content->Min);
            request.Preferred = std::max(request.Preferred, content->Preferred);
            request.Flexible = std::max(request.Flexible, content->Flexible);
            request.Max = std::min(request.Max, content->Max);
        }
    });
    if (const LayoutElement* element = LayoutElementOf(object)) {
        request = element->Apply(axis, request);
    }
    for (float* size : {&request.Min, &request.Preferred, &request.Flexible}) {
        *size = std::min(*size, kLargestSize);
    }
    // The minimum beats the maximum, and raising the maximum first also gives std::clamp the
    // ordered bounds it requires. With a minimum of 80, a maximum of 50 and a preferred size of
    // 60, all three end up as 80.
    request.Max = std::max(request.Max, request.Min);
    request.Preferred = std::clamp(request.Preferred, request.Min, request.Max);
    return request;
}

bool NeedsVisit(const Object& object, Axis axis) {
    return object.IsUi() && object.IsActiveSelf() && object.RectTransform().Layout()[axis].NeedsVisit;
}

void Visit(Object& object, Axis axis) {
    AxisLayoutState& state = object.RectTransform().Layout()[axis];
    // Cleared before the work, so that a mark set while arranging survives for the next round.
    state.NeedsVisit = false;
    if (state.NeedsArrange) {
        ForEachUiComponent(object, [axis](UiComponent& component) { component.Fit(axis); });
        // Cleared between the two steps: what Fit marks here is covered by the Arrange that
        // follows, while what Arrange marks waits for another round.
        state.NeedsArrange = false;
        ForEachUiComponent(object, [axis](UiComponent& component) { component.Arrange(axis); });
    }
    for (int i = 0; i < object.ChildCount(); ++i) {
        // Asked only after the parent has arranged, so a child that was marked by its new size is
        // visited in this same walk.
        if (Object& child = object.Child(i); NeedsVisit(child, axis)) {
            Visit(child, axis);
        }
    }
}

void Settle(Object& root) {
    for (int round = 0; round < kMaxRounds && (NeedsVisit(root, kHorizontal) || NeedsVisit(root, kVertical)); ++round) {
        Visit(root, kHorizontal);
        Visit(root, kVertical);
    }
}

}  // namespace

SizeRequest MeasureOf(const Object& object, Axis axis) {
    auto& measured = object.RectTransform().Layout()[axis].Measured;
    if (!measured) {
        measured = MeasureAfresh(object, axis);
    }
    return *measured;
}

void ForceLayoutPass() {
    static bool running = false;
    Stage& stage = Stage::Current();
    // A call from within a pass, such as from a component being arranged, returns here and leaves
    // the work to the outer one.
    if (std::exchange(running, true)) {
        return;
    }
    for (Object* root : stage.Roots()) {
        stage.Guard([root] { Settle(*root); });
    }
    running = false;
}

}  // namespace quorvel::engine
