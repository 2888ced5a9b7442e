#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/controls/control.hpp"

namespace quorvel::engine {

/// Picks one of several options from a list that opens on a click. The first label below it shows the choice.
class Dropdown final : public Control {
public:
    /// Shows the list and has it call `SetValue`.
    using ListOpener = std::function<void(Dropdown&)>;

    explicit Dropdown(ListOpener openList) : _openList(std::move(openList)) {}

    /// The index chosen. Raised by a change from code too.
    Event<int> ValueChanged;

    const std::vector<std::string>& Options() const { return _options; }
    /// Keeps the index where the new list allows, and raises nothing.
    void SetOptions(std::vector<std::string> options);

    int Value() const { return _value; }
    /// An index out of range means the nearest option.
    void SetValue(int index);
    void SetValueSilently(int index);

    void Activate() override;
    bool OnKey(const RawKey& key) override;

private:
    ListOpener _openList;
    std::vector<std::string> _options;
    int _value = 0;
};

}  // namespace quorvel::engine
