/*
 * Passes a component's redraw and layout requests on to its owner, if it has one, and merges the
 * effects of components.
 */
#include "engine/scene/ui_component.hpp"

#include "engine/scene/object.hpp"

namespace quorvel::engine {

void UiComponent::RequestRedraw() const {
    if (_owner) {
        _owner->RequestRedraw();
    }
}

void UiComponent::InvalidateLayout() const {
    if (_owner) {
        _owner->RectTransform().InvalidateLayout();
    }
}

// Starts from the defaults; each component changes the same struct in turn.
SubtreeEffect EffectOf(const Object& object) {
    SubtreeEffect effect;
    ForEachUiComponent(object, [&](const UiComponent& component) { component.Affect(effect); });
    return effect;
}

}  // namespace quorvel::engine
