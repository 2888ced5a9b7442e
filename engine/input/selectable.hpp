#pragma once

#include <optional>
#include <string_view>

#include "engine/input/input_handler.hpp"

namespace quorvel::engine {

struct TextInputState;

enum class FocusReason { Pointer, Keyboard, Code };

/// A key that works a control while the focus is elsewhere: Enter for `Confirm`, Escape for `Cancel`.
enum class Shortcut { None, Confirm, Cancel };

/// The base of every control: it can be switched off, and can hold the keyboard focus.
class Selectable : public InputHandler {
public:
    /// False also when a group above it is switched off.
    bool IsInteractable() const;
    void SetInteractable(bool interactable);

    bool HasFocus() const;
    void Focus();
    Event<bool> FocusChanged;
    /// Whether Tab stops here.
    bool IsTabStop = true;

    /// Where several controls have the same shortcut, the topmost one that the pointer could reach gets it.
    Shortcut KeyShortcut = Shortcut::None;

    /// For the click gate: the control makes no sound, or stays usable behind a modal layer.
    bool IsSilent = false;
    bool WorksBehindModal = false;
    /// The click gate is not asked: the control acts whenever it is usable, even while its screen changes.
    bool SkipsClickGate = false;

    /// What a click, Enter, Space or the shortcut does.
    virtual void Activate() {}

    virtual void OnFocusGained(FocusReason) {}
    virtual void OnFocusLost() {}
    virtual void OnText(std::string_view) {}
    virtual void OnComposition(const RawComposition&) {}
    /// Nothing unless the control is taking text.
    virtual std::optional<TextInputState> TextInput() const;

protected:
    /// Asks the click gate. Every control calls this before it acts for the user.
    bool MayAct();

    bool IsSwitchedOff() const { return !_interactable; }

    void OnDisable() override;

private:
    bool _interactable = true;
};

/// Keeps Tab, shortcuts and typing away from everything that is drawn beneath its object, as a modal layer must.
class KeyboardBarrier final : public Component {};

}  // namespace quorvel::engine
