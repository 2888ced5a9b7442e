#pragma once

#include <optional>

#include "engine/platform/events.hpp"
#include "engine/scene/event.hpp"
#include "engine/scene/ui_component.hpp"

namespace quorvel::engine {

enum class CursorShape;

/// Positions are in the window's pixels, y up; `RectTransform::ScreenToLocal` takes them into an object.
struct PointerEvent {
    Vector2 Position{0, 0};
    /// The move since the previous drag event; for the wheel, notches, positive up and left.
    Vector2 Delta{0, 0};
    Vector2 PressPosition{0, 0};
    MouseButton Button = MouseButton::Left;
    int PointerID = kMousePointer;
    /// 2 for a double click.
    int ClickCount = 0;
    Modifiers Held;
    /// The topmost object under the pointer when it went down.
    Handle<Object> Target;
};

/// Hears the pointer and the keyboard. An event starts at the object under the pointer, or the one with the focus,
/// and rises through its ancestors until a handler of one of them returns true.
class InputHandler : public UiComponent {
public:
    /// These two reach every object above the one under the mouse.
    virtual void OnPointerEnter(const PointerEvent&) {}
    virtual void OnPointerExit(const PointerEvent&) {}
    /// Reaches every object above the pressed one, before `OnPointerDown` and whoever takes that.
    virtual void OnPressWithin(const PointerEvent&) {}

    /// The object that takes the press gets its release, and a click if that falls on the object.
    virtual bool OnPointerDown(const PointerEvent&) { return false; }
    virtual void OnPointerUp(const PointerEvent&) {}
    virtual void OnClick(const PointerEvent&) {}
    /// Taking a long press, or a drag, ends the press without a click.
    virtual bool OnLongPress(const PointerEvent&) { return false; }

    virtual bool OnBeginDrag(const PointerEvent&) { return false; }
    virtual void OnDrag(const PointerEvent&) {}
    virtual void OnEndDrag(const PointerEvent&) {}

    virtual bool OnWheel(const PointerEvent&) { return false; }
    virtual bool OnKey(const RawKey&) { return false; }
    /// The keyboard has moved the focus to `focused`, somewhere below this object.
    virtual void OnFocusWithin(Object& /*focused*/) {}

    virtual std::optional<CursorShape> CursorAt(Vector2 /*screenPoint*/) const { return std::nullopt; }

    bool IsHit(Vector2) const override { return true; }
};

/// An input handler made of events, for behaviour that is not worth a class. It takes only what has listeners.
class PointerEvents final : public InputHandler {
public:
    using Listeners = Event<const PointerEvent&>;

    Listeners Entered;
    Listeners Exited;
    Listeners Pressed;
    Listeners Released;
    /// With any button.
    Listeners Clicked;
    Listeners LongPressed;
    Listeners DragBegan;
    Listeners Dragged;
    Listeners DragEnded;
    Listeners WheelTurned;

    void OnPointerEnter(const PointerEvent& event) override { Entered.Raise(event); }
    void OnPointerExit(const PointerEvent& event) override { Exited.Raise(event); }
    bool OnPointerDown(const PointerEvent& event) override {
        return Offer(Pressed, event) || Released.HasListeners() || Clicked.HasListeners();
    }
    void OnPointerUp(const PointerEvent& event) override { Released.Raise(event); }
    void OnClick(const PointerEvent& event) override { Clicked.Raise(event); }
    bool OnLongPress(const PointerEvent& event) override { return Offer(LongPressed, event); }
    bool OnBeginDrag(const PointerEvent& event) override { return Offer(DragBegan, event) || Dragged.HasListeners(); }
    void OnDrag(const PointerEvent& event) override { Dragged.Raise(event); }
    void OnEndDrag(const PointerEvent& event) override { DragEnded.Raise(event); }
    bool OnWheel(const PointerEvent& event) override { return Offer(WheelTurned, event); }

private:
    static bool Offer(const Listeners& listeners, const PointerEvent& event) {
        listeners.Raise(event);
        return listeners.HasListeners();
    }
};

}  // namespace quorvel::engine
