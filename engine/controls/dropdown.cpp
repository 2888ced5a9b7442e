/*
 * Keeps the chosen index and the label's text in step by sending every change through
 * `SetValueSilently`. The opener given at construction shows the list.
 */
#include "engine/controls/dropdown.hpp"

#include <algorithm>

#include "engine/canvas/label.hpp"

namespace quorvel::engine {

void Dropdown::SetOptions(std::vector<std::string> options) {
    _options = std::move(options);
    SetValueSilently(_value);
}

void Dropdown::SetValue(int index) {
    // Compared after clamping, so pressing Down on the last option raises nothing.
    const int previous = _value;
    SetValueSilently(index);
    if (_value != previous) {
        ValueChanged.Raise(_value);
    }
}

void Dropdown::SetValueSilently(int index) {
    // With three options, 5 becomes 2. With none, the inner max keeps the upper bound at 0 instead
    // of -1.
    _value = std::clamp(index, 0, std::max(0, static_cast<int>(_options.size()) - 1));
    Owner().RequireInChildren<Label>().SetText(_options.empty() ? "" : _options[static_cast<std::size_t>(_value)]);
}

void Dropdown::Activate() {
    if (!_options.empty() && MayAct()) {
        _openList(*this);
    }
}

bool Dropdown::OnKey(const RawKey& key) {
    if (key.Key != KeyCode::UpArrow && key.Key != KeyCode::DownArrow) {
        return Control::OnKey(key);
    }
    if (MayAct()) {
        SetValue(_value + (key.Key == KeyCode::DownArrow ? 1 : -1));
    }
    return true;
}

}  // namespace quorvel::engine
