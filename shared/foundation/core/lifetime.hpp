#pragma once

#include <functional>
#include <memory>
#include <utility>

namespace quorvel {

/// Tells whether a `Lifetime` is still running, without keeping it so. A default token has already ended.
class LifetimeToken {
public:
    LifetimeToken() = default;

    bool Alive() const { return !_state.expired() && (!_also || _also->Alive()); }

    /// Runs while both run: a panel's listener to its game ends with the panel or the game, whichever goes first.
    LifetimeToken And(LifetimeToken other) const {
        LifetimeToken both = *this;
        both._also = _also ? std::make_shared<const LifetimeToken>(_also->And(std::move(other)))
                           : std::make_shared<const LifetimeToken>(std::move(other));
        return both;
    }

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

    /// Wraps a repeating callback, which answers whether to go on, so that it answers false once the lifetime has
    /// ended and is not called again.
    template <class Callback>
    auto While(Callback callback) const {
        return [ token = *this, callback = std::move(callback) ]<class... Args>(
                   Args && ... args) mutable -> bool requires std::invocable<Callback&, Args...> {
            return token.Alive() && std::invoke(callback, std::forward<Args>(args)...);
        };
    }

private:
    friend class Lifetime;
    explicit LifetimeToken(std::weak_ptr<const void> state) : _state(std::move(state)) {}

    std::weak_ptr<const void> _state;
    /// Another lifetime that this one also waits on, when it stands for both.
    std::shared_ptr<const LifetimeToken> _also;
};

/// The lifetime of two things that have one, such as a panel and the game it shows: it ends with the first to end.
template <class First, class Second>
LifetimeToken Both(const First& first, const Second& second) {
    return first.Token().And(second.Token());
}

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
