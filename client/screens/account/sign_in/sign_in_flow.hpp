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

/// Pushes an entry of the kind `Info`, whose screen's constructor takes the arguments after the stack.
template <class Info, class... Args>
void PushInfo(StackRef stack, Args... args) {
    PushOnto(stack, std::make_shared<Info>(stack, std::move(args)...));
}

/// Removes every screen of the sign-in flow from the stack.
void PopSignInFlow(StackRef stack);

}  // namespace quorvel
