#pragma once

#include <string>
#include <vector>

#include "engine/controls/control.hpp"

namespace quorvel::engine {

class Toggle;

/// Keeps at most one of its toggles on. Radio buttons below its object belong to it without being told.
class ToggleGroup final : public Component {
public:
    /// Whether a click may turn off the toggle that is on.
    bool AllowSwitchOff = false;

    std::vector<Toggle*> Toggles() const;
    /// The one that is on, or null.
    Toggle* ActiveToggle() const;

private:
    friend class Toggle;

    std::vector<Handle<Toggle>> _invited;
};

enum class ToggleKind { CheckBox, Radio, Switch };

/// A check box, radio button or switch. Its text is the first label below it.
class Toggle final : public Control {
public:
    explicit Toggle(ToggleKind kind = ToggleKind::CheckBox) : _kind(kind) {}

    /// Raised by a change from code too.
    Event<bool> ValueChanged;

    ToggleKind Kind() const { return _kind; }
    bool IsOn() const { return _on; }
    void SetIsOn(bool on) { Set(on, true); }
    void SetIsOnSilently(bool on) { Set(on, false); }
    /// Shows "some are on" until the toggle is next set or clicked.
    bool IsIndeterminate() const { return _indeterminate; }
    void SetIndeterminate(bool indeterminate) { ChangeLook(_indeterminate, indeterminate); }

    const std::string& Text() const;
    void SetText(std::string text);

    ToggleGroup* Group() const;
    void SetGroup(ToggleGroup* group);

    void Activate() override;

private:
    void Set(bool on, bool notify);

    ToggleKind _kind;
    Handle<ToggleGroup> _group;
    bool _on = false;
    bool _indeterminate = false;
};

/// Draws the box, dot or switch of the toggle above it.
class ToggleMark final : public UiComponent {
public:
    std::optional<SizeRequest> Measure(Axis axis) const override;
    void Paint(DrawList& list) const override;
};

}  // namespace quorvel::engine
