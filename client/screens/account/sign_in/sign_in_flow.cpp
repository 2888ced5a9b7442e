#include "client/screens/account/sign_in/sign_in_flow.hpp"

namespace quorvel {

void PopSignInFlow(StackRef stack) {
    if (SceneStack* on = TryStackOf(stack)) {
        on->PopMany([](const SceneInfo& info) { return dynamic_cast<const ISignUpOrInInfo*>(&info) != nullptr; });
    }
}

}  // namespace quorvel
