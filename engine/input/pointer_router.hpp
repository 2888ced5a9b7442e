#pragma once

#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "engine/input/input_handler.hpp"

namespace quorvel::engine {

class KeyboardFocus;

/// Turns the raw mouse and touch events into hovers, presses, clicks, long presses and drags on objects.
class PointerRouter {
public:
    explicit PointerRouter(KeyboardFocus& focus) : _focus(focus) {}

    /// Pixels that a pressed pointer must move to start a drag. Without a value, 6 times the display's scale.
    std::optional<float> DragThreshold;

    void Route(const RawPointer& raw);
    void Route(const RawWheel& raw);
    void FireLongPresses();
    /// Whether any pointer is down, which a long press waits on.
    bool AnyPressed() const { return !_presses.empty(); }
    /// Ends every press and drag without a click.
    void CancelAll();

    /// Looks again at what is under the mouse, which also changes when the mouse stands still and the screen moves.
    void RefreshHover();
    CursorShape Cursor() const;

private:
    struct Press {
        PointerEvent Latest;
        double Since = 0;
        Handle<Object> Pressed;
        Handle<Object> Dragged;
        bool LeftItsPlace = false;
        bool LongPressOffered = false;
    };

    struct Click {
        Vector2 Position{0, 0};
        MouseButton Button = MouseButton::Left;
        double Time = 0;
        int Count = 0;
    };

    using PressKey = std::pair<int, MouseButton>;

    void BeginPress(const RawPointer& raw);
    void MovePress(Press& press, const RawPointer& raw);
    void EndPress(const PressKey& key, bool mayClick);
    static void LetGo(Press& press);
    int CountClick(const RawPointer& raw);
    float Threshold() const;

    KeyboardFocus& _focus;
    std::map<PressKey, Press> _presses;
    Click _lastClick;
    std::optional<Vector2> _mouse;
    /// The object under the mouse, then its ancestors.
    std::vector<Handle<Object>> _hovered;
};

}  // namespace quorvel::engine
