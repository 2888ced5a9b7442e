#include "shared/viewmodels/singleplayer/spe_vm.hpp"

#include "shared/authority/local/local_host.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel::SPEVM {

void Init(Hooks hooks) {
    RunState<Hooks>() = std::move(hooks);
    LocalHost& host = LocalHost::Current();
    host.SignedInPlayer = SignIn::CurrentPlayerOpt;
    host.SignedInEmail = SignIn::Email;
    host.DefaultColor = [] { return GameColor::FromIndex(ConfigurationVM::DefaultColorIndex()); };
}

const Hooks& Installed() {
    return RunState<Hooks>();
}

}  // namespace quorvel::SPEVM
