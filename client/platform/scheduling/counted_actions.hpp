#pragma once

#include <memory>
#include <stdexcept>
#include <utility>

#include "shared/viewmodels/facades/scheduling.hpp"

namespace quorvel {

/// Runs an action at most once. Copies share that one time, so several callbacks may each hold one.
class OneTimeInvokeAction {
public:
    explicit OneTimeInvokeAction(Action action) : _action(std::make_shared<Action>(std::move(action))) {}

    /// Returns whether this was the time.
    bool Invoke() const {
        const Action action = std::exchange(*_action, nullptr);
        if (action) {
            action();
        }
        return action != nullptr;
    }

private:
    std::shared_ptr<Action> _action;
};

/// Runs one action when the first of some kind of thing appears, and another when the last one goes.
class InstanceCounter {
public:
    InstanceCounter(Action onCreationOfFirst, Action onDestructionOfLast)
        : _onCreation(std::move(onCreationOfFirst)), _onDestruction(std::move(onDestructionOfLast)) {}

    void Increment() {
        if (++_count == 1) {
            _onCreation();
        }
    }

    void Decrement() {
        if (_count == 0) {
            throw std::runtime_error("Count went negative");
        }
        if (--_count == 0) {
            _onDestruction();
        }
    }

private:
    Action _onCreation;
    Action _onDestruction;
    int _count = 0;
};

}  // namespace quorvel
