#include "app/wiring/wiring.hpp"
#include "shared/mods/context/mod_context.hpp"
#include "shared/server/local/local_host.hpp"

namespace quorvel::Wiring {

void WireMods() {
    LocalHost::Current().CreateModContext = mods::CreateModContext;
}

}  // namespace quorvel::Wiring
