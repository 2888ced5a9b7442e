#pragma once

#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "shared/foundation/core/lifetime.hpp"

namespace quorvel {

/// A list of listeners. A listener may add or remove listeners, or destroy the event's owner, while it runs.
template <class... Args>
class Event {
public:
    /// Adds a listener, which may leave out the arguments.
    template <class Callback>
    void Add(Callback callback) {
        Append(std::nullopt, std::move(callback));
    }

    /// Adds a listener that is dropped when `owner`, a `Lifetime` or an object that has one, ends. Use it on events
    /// that outlive the listener.
    template <class Owner, class Callback>
    requires requires(const Owner& owner) { owner.Token(); }
    void Add(const Owner& owner, Callback callback) { Append(owner.Token(), std::move(callback)); }

    template <class Callback>
    void Add(LifetimeToken lifetime, Callback callback) {
        Append(std::move(lifetime), std::move(callback));
    }

    void Clear() {
        for (const auto& listener : std::exchange(_listeners, {})) {
            listener->Until = LifetimeToken();
        }
    }

    bool HasListeners() const { return !_listeners.empty(); }

    /// Calls the listeners in the order they were added. Those added meanwhile wait for the next time.
    void Raise(Args... args) const {
        for (const auto& listener : std::vector(_listeners)) {
            if (!listener->HasEnded()) {
                listener->Call(args...);
            }
        }
    }

private:
    struct Listener {
        std::optional<LifetimeToken> Until;
        std::function<void(Args...)> Call;

        bool HasEnded() const { return Until && !Until->Alive(); }
    };

    template <class Callback>
    void Append(std::optional<LifetimeToken> until, Callback callback) {
        std::erase_if(_listeners, [](const auto& listener) { return listener->HasEnded(); });
        auto& listener = *_listeners.emplace_back(std::make_shared<Listener>());
        listener.Until = std::move(until);
        if constexpr (std::invocable<Callback&, Args...>) {
            listener.Call = std::move(callback);
        } else {
            listener.Call = [callback = std::move(callback)](Args...) mutable { callback(); };
        }
    }

    std::vector<std::shared_ptr<Listener>> _listeners;
};

}  // namespace quorvel
