#include "client/live/mods/client_mod_host.hpp"

namespace quorvel {

ClientModScriptsMaker& InstalledClientModScripts() {
    static ClientModScriptsMaker maker;
    return maker;
}

}  // namespace quorvel
