#pragma once

#include "shared/foundation/core/lifetime.hpp"

namespace quorvel {

/// A stack of screens as view-models see it: the place where a popup or a wait belongs, and nothing more.
class SceneStackVM {
public:
    virtual ~SceneStackVM() = default;

private:
    friend class StackRef;
    Lifetime _stackLifetime;
};

/// How everything but its owner holds a stack. A reply may arrive after its tab has closed; the reference then reads
/// as empty, like one that was never set.
class StackRef {
public:
    StackRef() = default;
    StackRef(SceneStackVM& stack) : _stack(&stack), _alive(stack._stackLifetime.Token()) {}

    SceneStackVM* Get() const { return _alive.Alive() ? _stack : nullptr; }
    explicit operator bool() const { return Get() != nullptr; }
    /// It was set, and its stack has gone since.
    bool IsClosed() const { return _stack && !_alive.Alive(); }
    bool operator==(const StackRef& other) const { return Get() == other.Get(); }

private:
    SceneStackVM* _stack = nullptr;
    LifetimeToken _alive;
};

}  // namespace quorvel
