#pragma once

#include <memory>

#include "client/ui/navigation/screen.hpp"

namespace quorvel {

/// Marks the entries of the screens that lead to a signed-in account. Once a player signs in or up they all leave
/// their stacks at once.
class ISignUpOrInInfo {
public:
    virtual ~ISignUpOrInInfo() = default;
};

/// An entry of the sign-in flow for the screen `T`.
template <class T>
class SignInFlowInfo final : public SceneInfoFor<T>, public ISignUpOrInInfo {
public:
    using SceneInfoFor<T>::SceneInfoFor;
};

/// Pushes the screen `T` as part of the sign-in flow. The arguments go to its constructor, after the stack.
template <class T, class... Args>
void PushSignInFlow(StackRef stack, Args... args) {
    StackOf(stack).Push(std::make_shared<SignInFlowInfo<T>>(stack, std::move(args)...));
}

/// Removes every screen of the sign-in flow from the stack.
void PopSignInFlow(StackRef stack);

}  // namespace quorvel
