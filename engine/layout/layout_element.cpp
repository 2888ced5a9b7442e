#include "engine/layout/layout_element.hpp"

#include <algorithm>

namespace quorvel::engine {

SizeRequest LayoutElement::Apply(Axis axis, SizeRequest request) const {
    // A size that was asked for outright wins over the content's own limits, which is how a panel slides shut.
    const SizeOverride& size = _sizes[axis];
    if (size.Preferred >= 0) {
        request.Preferred = size.Preferred;
        request.Min = std::min(request.Min, size.Preferred);
        request.Max = std::max(request.Max, size.Preferred);
    }
    if (size.Flexible >= 0) {
        request.Flexible = size.Flexible;
    }
    if (size.Flexible > 0) {
        request.Max = SizeRequest().Max;
    }
    if (size.Max >= 0) {
        request.Max = size.Max;
        request.Min = std::min(request.Min, size.Max);
    }
    if (size.Min >= 0) {
        // On its own a minimum only raises the content's: a row told to be 40 tall still needs room for two lines.
        const bool replaces = size.Min == 0 || size.Preferred >= 0 || size.Max >= 0;
        request.Min = replaces ? size.Min : std::max(request.Min, size.Min);
    }
    return request;
}

const LayoutElement* LayoutElementOf(const Object& object) {
    const LayoutElement* element = nullptr;
    ForEachUiComponent(
        object, [&](const UiComponent& component) { element = element ? element : component.AsLayoutElement(); });
    return element;
}

}  // namespace quorvel::engine
