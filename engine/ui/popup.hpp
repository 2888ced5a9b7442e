#pragma once

#include <functional>
#include <string>

#include "engine/input/selectable.hpp"
#include "engine/ui/node.hpp"

namespace quorvel::engine {

/// A panel that hangs from another object, above everything else on its canvas. A press outside it, Escape, a
/// resize, or its anchor going away closes it.
class Popup final : public Selectable {
public:
    Popup(Object& anchor, Object& panel);

    Event<> Closed;

    void Close();
    /// Scrolls to an item and starts the arrow keys there.
    void Highlight(Selectable& item);

    void Activate() override { Close(); }
    bool OnPointerDown(const PointerEvent& event) override;
    bool OnKey(const RawKey& key) override;
    void Arrange(Axis axis) override;

private:
    void OnAttach() override;
    void Update() override;
    Rect AnchorRect() const;

    Handle<Object> _anchor;
    Handle<Object> _panel;
    Handle<Selectable> _focusBefore;
    FocusReason _focusReasonBefore = FocusReason::Pointer;
};

/// Opens below the anchor, or above it where there is more room, and scrolls if it must.
Popup& ShowPopup(Object& anchor, Nodes content);
/// A popup that closes when any of its buttons is clicked.
Popup& ShowMenu(Object& anchor, Nodes items);

/// A line of a menu. `WithIcon` suits it.
Node MenuItem(std::string text, std::function<void()> onClick);
Node MenuItem(ButtonRef& member, std::string text = {});
/// A line of a menu that leaves the menu open, such as a switch whose caption says what it does next.
Node MenuToggle(ButtonRef& member, std::string text);

}  // namespace quorvel::engine
