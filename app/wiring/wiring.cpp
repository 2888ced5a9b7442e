#include "app/wiring/wiring.hpp"

namespace quorvel::Wiring {

void WireAll() {
    WireDevice();
    WireLiveDialogs();
    WireMaps();
    WireMenu();
    WireMods();
    WireCreate();
}

}  // namespace quorvel::Wiring
