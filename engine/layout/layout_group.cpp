#include "engine/layout/layout_group.hpp"

#include <algorithm>

#include "engine/layout/layout_element.hpp"
#include "engine/layout/layout_pass.hpp"

namespace quorvel::engine {
namespace {

float PaddingAlong(const Insets& padding, Axis axis) {
    return axis == kHorizontal ? padding.Horizontal() : padding.Vertical();
}

}  // namespace

void LayoutGroup::SetExpand(Axis axis, bool expand) {
    ChangeLayout(axis == kHorizontal ? _settings.ExpandWidth : _settings.ExpandHeight, expand);
}

std::vector<LayoutGroup::Item> LayoutGroup::Items(Axis axis) const {
    const Object& owner = Owner();
    const bool expand = axis == kHorizontal ? _settings.ExpandWidth : _settings.ExpandHeight;
    std::vector<Item> items;
    items.reserve(static_cast<std::size_t>(owner.ChildCount()));
    for (int i = 0; i < owner.ChildCount(); ++i) {
        const Object& child = owner.Child(i);
        const LayoutElement* element = LayoutElementOf(child);
        if (!child.IsUi() || !child.IsActiveSelf() || (element && element->IgnoresLayout())) {
            continue;
        }
        Item item{&child.RectTransform(), MeasureOf(child, axis), element ? element->Along(axis).Place : std::nullopt};
        if (item.Request.Preferred >= item.Request.Max) {
            item.Request.Flexible = 0;
        } else if (expand && !item.Place) {
            item.Request.Flexible = std::max(item.Request.Flexible, 1.f);
        }
        items.push_back(item);
    }
    return items;
}

SizeRequest LayoutGroup::Largest(std::span<const Item> items) {
    SizeRequest largest;
    for (const Item& item : items) {
        largest.Min = std::max(largest.Min, item.Request.Min);
        largest.Preferred = std::max(largest.Preferred, item.Request.Preferred);
        largest.Flexible = std::max(largest.Flexible, item.Request.Flexible);
    }
    return largest;
}

SizeRequest LayoutGroup::Padded(Axis axis, SizeRequest request) const {
    request.Min += PaddingAlong(_settings.Padding, axis);
    request.Preferred += PaddingAlong(_settings.Padding, axis);
    return request;
}

float LayoutGroup::InnerStart(Axis axis) const {
    return axis == kHorizontal ? _settings.Padding.Left : _settings.Padding.Top;
}

float LayoutGroup::InnerSize(Axis axis) const {
    return std::max(0.f, RectTransform().Size()[axis] - PaddingAlong(_settings.Padding, axis));
}

void LayoutGroup::PlaceWithin(const Item& item, Axis axis, float start, float room) const {
    const bool aligned = item.Place && *item.Place != Placement::Stretch;
    const bool fills = item.Place == Placement::Stretch || item.Request.Flexible > 0;
    float size = std::min(room, fills ? item.Request.Max : item.Request.Preferred);
    // Too tall can be scrolled to, too wide would be lost beyond the edge of the screen.
    if (axis == kVertical) {
        size = std::max(size, item.Request.Min);
    }
    const float share = aligned ? static_cast<float>(*item.Place) / 2 : LeadingShare(_settings.ChildAlignment, axis);
    item.Target->Place(axis, start + (room - size) * share, size);
}

std::optional<SizeRequest> OverlayLayoutGroup::Measure(Axis axis) const {
    return Padded(axis, Largest(Items(axis)));
}

void OverlayLayoutGroup::Arrange(Axis axis) {
    for (const Item& item : Items(axis)) {
        PlaceWithin(item, axis, InnerStart(axis), InnerSize(axis));
    }
}

}  // namespace quorvel::engine
