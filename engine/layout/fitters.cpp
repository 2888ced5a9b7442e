#include "engine/layout/fitters.hpp"

#include <algorithm>

#include "engine/layout/layout_pass.hpp"
#include "engine/layout/linear_layout_group.hpp"

namespace quorvel::engine {
namespace {

std::optional<Vector2> ParentSize(const Object& object) {
    const Object* parent = object.Parent();
    return parent && parent->IsUi() ? std::optional(parent->RectTransform().Size()) : std::nullopt;
}

}  // namespace

void ContentSizeFitter::Fit(Axis axis) {
    if (_modes[axis] == FitMode::Unconstrained) {
        return;
    }
    const SizeRequest request = MeasureOf(Owner(), axis);
    float size = _modes[axis] == FitMode::MinSize ? request.Min : request.Preferred;
    if (const auto parentSize = ParentSize(Owner()); parentSize && _parentMargin) {
        size = std::min(size, std::max(0.f, (*parentSize)[axis] - 2 * *_parentMargin));
    }
    RectTransform().SetSize(axis, size);
}

void ContentSizeFitter::OnParentResized() {
    if (_parentMargin) {
        InvalidateLayout();
    }
}

std::optional<SizeRequest> AspectRatioFitter::Measure(Axis axis) const {
    const Vector2 size = RectTransform().Size();
    if (axis == kVertical && _mode == AspectMode::WidthControlsHeight) {
        const float height = size.x / UsableRatio();
        return SizeRequest{height, height, 0, height};
    }
    if (axis == kHorizontal && _mode == AspectMode::HeightControlsWidth) {
        const float width = size.y * UsableRatio();
        return SizeRequest{width, width, 0, width};
    }
    return std::nullopt;
}

void AspectRatioFitter::Fit(Axis axis) {
    if (const auto request = Measure(axis)) {
        RectTransform().SetSize(axis, request->Preferred);
    } else if (_mode == AspectMode::FitInParent || _mode == AspectMode::EnvelopeParent) {
        FitToParent();
    }
}

void AspectRatioFitter::OnResized() {
    if (_mode == AspectMode::HeightControlsWidth) {
        InvalidateLayout();
    }
}

void AspectRatioFitter::OnParentResized() {
    if (_mode == AspectMode::FitInParent || _mode == AspectMode::EnvelopeParent) {
        InvalidateLayout();
    }
}

float AspectRatioFitter::UsableRatio() const {
    return _ratio > 0 ? std::clamp(_ratio, 0.001f, 1000.f) : 1;
}

void AspectRatioFitter::FitToParent() {
    const auto room = ParentSize(Owner());
    if (!room) {
        return;
    }
    const float fullHeightWidth = room->y * UsableRatio();
    const float width =
        _mode == AspectMode::FitInParent ? std::min(room->x, fullHeightWidth) : std::max(room->x, fullHeightWidth);
    RectTransform().SetAnchors(RectTransform().Pivot(), RectTransform().Pivot());
    RectTransform().SetAnchoredPosition({0, 0});
    RectTransform().SetSizeDelta({width, width / UsableRatio()});
}

std::optional<SizeRequest> FlexibleSpace::Measure(Axis axis) const {
    const bool inColumn = Owner().Parent() && Owner().Parent()->Get<VerticalLayoutGroup>();
    return SizeRequest{.Flexible = inColumn == (axis == kVertical) ? 1.f : 0.f};
}

}  // namespace quorvel::engine
