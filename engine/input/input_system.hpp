#pragma once

#include <bitset>
#include <functional>
#include <vector>

#include "engine/input/keyboard_focus.hpp"
#include "engine/input/pointer_router.hpp"

namespace quorvel::engine {

/// A finger on the screen, or one that left it in this frame.
struct Touch {
    int FingerID = 0;
    Vector2 Position{0, 0};
    /// The move in this frame.
    Vector2 Delta{0, 0};
    bool Began = false;
    bool Ended = false;
};

/// Delivers the window's events to controls, and keeps the state of keys and pointers for code that polls.
/// "Went down" and "went up" hold for one frame.
class InputSystem {
public:
    InputSystem();
    InputSystem(const InputSystem&) = delete;
    InputSystem& operator=(const InputSystem&) = delete;
    ~InputSystem();

    /// Asked before any control acts on a click, a key or a shortcut; false drops the action.
    std::function<bool(Selectable&)> ClickGate;
    /// Hears every event of the window before any control does.
    Event<const PlatformEvent&> EventReceived;

    KeyboardFocus& Focus() { return _focus; }
    PointerRouter& Pointers() { return _pointers; }

    bool IsKeyHeld(KeyCode key) const { return _keys.Held[Index(key)]; }
    /// An Escape that closed a dialog or a list is not reported, so that it does not also leave the screen.
    bool KeyWentDown(KeyCode key) const { return _keys.WentDown[Index(key)]; }
    bool KeyWentUp(KeyCode key) const { return _keys.WentUp[Index(key)]; }
    bool AnyKeyWentDown() const { return _keys.WentDown.any(); }
    bool AnyKeyHeld() const { return _keys.Held.any(); }
    /// Whether Control, Alt or Meta was held when the key last went down, by the window's word or by the keys seen:
    /// a shortcut whose modifier came up again within the same frame, or went down before the window had the focus.
    bool WentDownInAChord(KeyCode key) const { return _chorded[Index(key)]; }

    /// The first finger counts as the mouse and its left button.
    bool IsButtonHeld(MouseButton button = MouseButton::Left) const { return _buttons.Held[Index(button)]; }
    bool ButtonWentDown(MouseButton button = MouseButton::Left) const { return _buttons.WentDown[Index(button)]; }
    bool ButtonWentUp(MouseButton button = MouseButton::Left) const { return _buttons.WentUp[Index(button)]; }
    /// In the window's pixels, y up.
    Vector2 MousePosition() const { return _mousePosition; }
    /// Notches turned in this frame, positive up and left.
    Vector2 WheelDelta() const { return _wheelDelta; }
    const std::vector<Touch>& Touches() const { return _touches; }

    // For the frame loop.
    void BeginFrame();
    void Process(const PlatformEvent& event);

private:
    template <std::size_t Count>
    struct Switches {
        std::bitset<Count> Held;
        std::bitset<Count> WentDown;
        std::bitset<Count> WentUp;

        void Set(std::size_t index, bool down) {
            if (Held[index] != down) {
                Held[index] = down;
                (down ? WentDown : WentUp).set(index);
            }
        }
        void BeginFrame() { WentDown = WentUp = {}; }
        void ReleaseAll() { WentUp |= std::exchange(Held, {}); }
    };

    static constexpr std::size_t Index(auto value) { return static_cast<std::size_t>(value); }

    void Take(const RawPointer& pointer);
    void Take(const RawWheel& wheel);
    void Take(const RawKey& key);
    void Take(const RawText& text);
    void Take(const RawComposition& composition);
    void Take(WindowEvent event);
    void TrackTouch(const RawPointer& pointer);

    KeyboardFocus _focus;
    PointerRouter _pointers{_focus};
    Switches<static_cast<std::size_t>(KeyCode::Count)> _keys;
    std::bitset<static_cast<std::size_t>(KeyCode::Count)> _chorded;
    Switches<3> _buttons;
    Vector2 _mousePosition{0, 0};
    Vector2 _wheelDelta{0, 0};
    std::vector<Touch> _touches;
};

/// The frame loop's input system. Throws when there is none.
InputSystem& Input();

}  // namespace quorvel::engine
