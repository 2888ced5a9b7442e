#pragma once

#include <cstddef>
#include <string>
#include <variant>

#include "engine/math/vector.hpp"

namespace quorvel::engine {

// clang-format off
/// Keys by what they mean in the user's layout. The left and right modifier keys are not told apart.
enum class KeyCode {
    None,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    Keypad0, Keypad1, Keypad2, Keypad3, Keypad4, Keypad5, Keypad6, Keypad7, Keypad8, Keypad9,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Escape, Return, KeypadEnter, Tab, Backspace, Delete, Insert, Space,
    LeftArrow, RightArrow, UpArrow, DownArrow, Home, End, PageUp, PageDown,
    Shift, Control, Alt, Meta, Menu,
    Plus, Minus, Equals, KeypadPlus, KeypadMinus, Comma, Period, Slash, Backslash, Semicolon, Quote, BackQuote,
    LeftBracket, RightBracket,
    Count
};
// clang-format on

struct Modifiers {
    bool Shift = false;
    bool Control = false;
    bool Alt = false;

    bool operator==(const Modifiers&) const = default;
};

enum class MouseButton { Left, Right, Middle };
/// `Leave` is the mouse leaving the window; `Cancel` is the system taking a touch away.
enum class PointerPhase { Move, Down, Up, Leave, Cancel };

inline constexpr int kMousePointer = -1;

/// The mouse or one finger. Positions are in the window's physical pixels from its bottom left corner.
struct RawPointer {
    PointerPhase Phase = PointerPhase::Move;
    Vector2 Position{0, 0};
    MouseButton Button = MouseButton::Left;
    /// Fingers count from 0.
    int PointerID = kMousePointer;
    Modifiers Held;
};

struct RawWheel {
    Vector2 Position{0, 0};
    /// In notches, fractional on a touchpad. Positive is up (away from the user) and left.
    Vector2 Delta{0, 0};
    Modifiers Held;
};

struct RawKey {
    KeyCode Key = KeyCode::None;
    bool Down = true;
    /// A further Down while the key is held.
    bool Repeat = false;
    Modifiers Held;
};

/// Typed text, after the key that made it, or what an input method commits. Never control characters.
struct RawText {
    std::string Text;
};

/// What an input method shows at the caret before it commits; empty when it is done.
struct RawComposition {
    std::string Text;
    std::size_t Caret = 0;
};

enum class WindowEvent {
    /// The size, scale or safe area changed.
    Resized,
    /// The picture was lost, or was only a draft, and must be presented again.
    Exposed,
    FocusGained,
    /// Keys and buttons that are down will not report their release.
    FocusLost,
    /// Minimised or sent to the background.
    Paused,
    Resumed,
    /// The close button, or a signal to terminate. The window stays open until it is destroyed.
    CloseRequested,
};

using PlatformEvent = std::variant<RawPointer, RawWheel, RawKey, RawText, RawComposition, WindowEvent>;

}  // namespace quorvel::engine
