#pragma once

#include "engine/input/selectable.hpp"

namespace quorvel::engine {

/// Knows which control has the keyboard, and routes keys to it, to the Tab order and to shortcuts.
class KeyboardFocus {
public:
    Selectable* Current() const { return _current.Get(); }
    /// How the current control came by the focus.
    FocusReason Reason() const { return _reason; }

    void MoveTo(Selectable* control, FocusReason reason);
    void Clear() { MoveTo(nullptr, FocusReason::Code); }
    /// To the next or the previous control in drawing order, going round at the ends.
    void Advance(bool backwards = false);

    /// The current control, unless a keyboard barrier has come over it.
    Selectable* Reachable() const;
    /// Returns whether a control used the key.
    bool RouteKey(const RawKey& key);
    /// Presses the uncovered cancel-type control nearest the top, as Escape does, for another key that goes back.
    /// Returns whether there was one.
    bool Cancel();

private:
    Handle<Selectable> _current;
    FocusReason _reason = FocusReason::Code;
};

constexpr bool IsEnter(KeyCode key) {
    return key == KeyCode::Return || key == KeyCode::KeypadEnter;
}

}  // namespace quorvel::engine
