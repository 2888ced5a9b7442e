#pragma once

#include <functional>
#include <memory>
#include <utility>

namespace quorvel {

/// Tells whether a `Lifetime` is still running, without keeping it so. A default token has already ended.
class LifetimeToken {
public:
    LifetimeToken() = default;

    bool Alive() const { return !_state.expired(); }

    /// Wraps a callback so that calling it does nothing once the lifetime has ended.
    template <class Callback>
    auto Bind(Callback callback) const {
        return [ token = *this, callback = std::move(callback) ]<class... Args>(
                   Args && ... args) mutable -> void requires std::invocable<Callback&, Args...> {
            if (token.Alive()) {
                std::invoke(callback, std::forward<Args>(args)...);
            }
        };
    }

private:
    friend class Lifetime;
    explicit LifetimeToken(std::weak_ptr<const void> state) : _state(std::move(state)) {}

    std::weak_ptr<const void> _state;
};

/// Replies, timers and tweens outlive the screens that ask for them. An object that hands out callbacks holds a
/// `Lifetime` and binds them to it, so that they are dropped once the object is gone:
///
///     timers.After(delay, _lifetime.Bind([this] { Refresh(); }));
///
/// It cannot be copied or moved, because the callbacks point at the object where it stands. Main thread only.
class Lifetime {
public:
    Lifetime() = default;
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;

    LifetimeToken Token() const {
        if (!_state) {
            _state = std::make_shared<char>();
        }
        return LifetimeToken(_state);
    }

    template <class Callback>
    auto Bind(Callback callback) const {
        return Token().Bind(std::move(callback));
    }

    /// Drops every callback bound so far. Those bound later run as usual.
    void Reset() { _state.reset(); }

private:
    mutable std::shared_ptr<const void> _state;
};

}  // namespace quorvel
