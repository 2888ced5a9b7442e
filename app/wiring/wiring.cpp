#include "app/wiring/wiring.hpp"

namespace quorvel::Wiring {

void WireAll() {
    WireDevice();
    WireMaps();
    WireMenu();
    WireMods();
    WireLiveDialogs();
    WireCreate();
}

}  // namespace quorvel::Wiring
