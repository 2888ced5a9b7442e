#include "client/live/mods/client_mod_host.hpp"

#include "shared/foundation/core/run_state.hpp"

namespace quorvel {
namespace {

struct InstalledMaker {
    ClientModScriptsMaker Maker;
};

}  // namespace

ClientModScriptsMaker& InstalledClientModScripts() {
    return RunState<InstalledMaker>().Maker;
}

}  // namespace quorvel
