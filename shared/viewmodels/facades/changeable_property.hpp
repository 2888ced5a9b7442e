#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace quorvel {

/// A value that a view-model publishes and a screen follows.
template <class T>
class ChangeableProperty {
public:
    const T& CurrentValue() const { return _value; }

    /// A subscriber stays as long as the property, so bind it to its screen.
    void Subscribe(std::function<void(const T&)> changed) { _subscribers.push_back(std::move(changed)); }

    /// Tells every subscriber, even when the value is the same as before.
    void SetValue(const T& value) {
        _value = value;
        for (const auto& subscriber : std::vector(_subscribers)) {
            subscriber(value);
        }
    }

private:
    T _value{};
    std::vector<std::function<void(const T&)>> _subscribers;
};

}  // namespace quorvel
