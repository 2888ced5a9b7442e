#pragma once

#include <concepts>
#include <cstddef>
#include <memory>
#include <utility>

#include "shared/foundation/core/lifetime.hpp"

namespace quorvel::engine {

/// Objects and components die in two steps: they are destroyed at once, and freed after the frame.
enum class Liveness : unsigned char { Alive, Destroyed, Freed };

/// What a `Handle` can point at: an object or a component.
class Tracked {
public:
    Tracked& operator=(const Tracked&) = delete;

    bool IsDestroyed() const { return _destroyed; }

    /// Runs until this is destroyed.
    LifetimeToken Token() const { return _destroyed ? LifetimeToken() : _lifetime.Token(); }

    /// Wraps a reply, timer or tween callback so that it is dropped once this is destroyed.
    template <class Callback>
    auto Bind(Callback callback) const {
        return Token().Bind(std::move(callback));
    }

protected:
    Tracked() = default;
    /// A copy is a new thing: handles to the source do not see it.
    Tracked(const Tracked&) {}
    ~Tracked();

    void MarkDestroyed();

private:
    template <class T>
    friend class Handle;

    std::shared_ptr<const Liveness> SharedLiveness() const;

    mutable std::shared_ptr<Liveness> _liveness;
    Lifetime _lifetime;
    bool _destroyed = false;
};

[[noreturn]] void ThrowEmptyHandle();

/// A weak reference to an object or component, which reads as empty once its target is destroyed.
///
/// `->` keeps working until the end of that frame, so a handler may close its dialog and then read the dialog's
/// fields. After that, or on a handle that was never set, it throws.
template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T& target) : _target(&target), _liveness(static_cast<const Tracked&>(target).SharedLiveness()) {}
    Handle(T* target) : Handle(target ? Handle(*target) : Handle()) {}

    template <class Derived>
    requires(!std::same_as<Derived, T> && std::convertible_to<Derived*, T*>) Handle(const Handle<Derived>& other)
        : Handle(other.Get()) {}

    /// The target, or null once it is destroyed.
    T* Get() const { return _liveness && *_liveness == Liveness::Alive ? _target : nullptr; }
    explicit operator bool() const { return Get() != nullptr; }

    T* operator->() const { return &**this; }
    T& operator*() const {
        if (!_liveness || *_liveness == Liveness::Freed) {
            ThrowEmptyHandle();
        }
        return *_target;
    }

    void Reset() { *this = {}; }

    bool operator==(const Handle& other) const { return Get() == other.Get(); }
    bool operator==(const T* other) const { return Get() == other; }

private:
    T* _target = nullptr;
    std::shared_ptr<const Liveness> _liveness;
};

}  // namespace quorvel::engine
