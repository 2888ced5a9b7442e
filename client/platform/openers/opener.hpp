#pragma once

#include <any>
#include <functional>
#include <string_view>
#include <utility>

#include "shared/viewmodels/facades/scene_stack_vm.hpp"

namespace quorvel {

/// What openers of all signatures share.
class OpenerBase {
public:
    /// The subject is what the player is told is missing: "The map designer".
    constexpr explicit OpenerBase(std::string_view subject) : _subject(subject) {}
    OpenerBase(const OpenerBase&) = delete;

    bool IsFilled() const { return Slot().has_value(); }

protected:
    std::any& Slot() const;
    void SayNotAvailable(StackRef stack) const;

private:
    std::string_view _subject;
};

/// A way to open a screen or dialog without including it. Any layer calls one like a function; `app/` fills it.
template <class... Args>
class Opener : public OpenerBase {
public:
    using Function = std::function<void(StackRef, Args...)>;
    using OpenerBase::OpenerBase;

    /// Lasts for the run.
    void Fill(Function open) const { Slot() = std::move(open); }

    /// Opens on that stack, or on the one in front if none is given. Nothing happens if its tab has been closed.
    void operator()(StackRef stack, Args... args) const {
        if (!IsFilled()) {
            SayNotAvailable(stack);
        } else if (!stack.IsClosed()) {
            std::any_cast<const Function&>(Slot())(stack, std::forward<Args>(args)...);
        }
    }
};

}  // namespace quorvel
