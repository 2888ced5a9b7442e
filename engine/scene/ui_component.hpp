#pragma once

#include <optional>
#include <utility>

#include "engine/math/vector.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/layout_state.hpp"
#include "engine/scene/object.hpp"

namespace quorvel::engine {

class DrawList;
class LayoutElement;

/// What a component does to its object and everything below it.
struct SubtreeEffect {
    float Opacity = 1;
    /// Nothing is drawn or hit outside the object's rectangle.
    bool Clips = false;
    /// Each child's content stays near the child's rectangle, so children that are scrolled away can be skipped whole.
    bool CullsChildren = false;
    bool TakesPointer = true;
    bool Interactable = true;
};

/// A component of a UI object that takes part in layout, painting or hit testing. The passes call these hooks only
/// while it is enabled, in the order in which the components were added.
class UiComponent : public Component {
public:
    /// What the object's content asks for. Widths are settled before any height is asked for.
    virtual std::optional<SizeRequest> Measure(Axis) const { return std::nullopt; }
    /// Sizes the object itself. Runs before `Arrange`.
    virtual void Fit(Axis) {}
    /// Places the object's children.
    virtual void Arrange(Axis) {}
    virtual const LayoutElement* AsLayoutElement() const { return nullptr; }

    /// Draws in local coordinates, beneath the children.
    virtual void Paint(DrawList&) const {}
    /// Draws above the children.
    virtual void PaintOver(DrawList&) const {}
    virtual void Affect(SubtreeEffect&) const {}

    /// Whether the pointer stops at this local point, which lies inside the object's rectangle.
    virtual bool IsHit(Vector2) const { return false; }

protected:
    UiComponent() { _ui = this; }
    UiComponent(const UiComponent& other) : Component(other) { _ui = this; }

    /// For setters: stores a value that shows, and asks for a frame if it differs. Returns whether it did.
    template <class T>
    bool ChangeLook(T& field, T value) {
        if (field == value) {
            return false;
        }
        field = std::move(value);
        RequestRedraw();
        return true;
    }

    /// The same for a value that the layout depends on.
    template <class T>
    bool ChangeLayout(T& field, T value) {
        const bool changed = ChangeLook(field, std::move(value));
        if (changed) {
            InvalidateLayout();
        }
        return changed;
    }

    void RequestRedraw() const;
    void InvalidateLayout() const;
};

/// Visits the enabled UI components of one object. The visitor may add components.
template <class Visitor>
void ForEachUiComponent(const Object& object, Visitor&& visit) {
    const auto& components = object.Components();
    for (std::size_t i = 0; i < components.size(); ++i) {
        if (UiComponent* component = components[i]->AsUi(); component && component->IsEnabled()) {
            visit(*component);
        }
    }
}

/// The combined effect of an object's own enabled components.
SubtreeEffect EffectOf(const Object& object);

}  // namespace quorvel::engine
