#include "app/wiring/wiring.hpp"

namespace quorvel::Wiring {

void WireAll() {
    WireDevice();
    WireMaps();
    WireMenu();
    WireMods();
    WireCreate();
}

}  // namespace quorvel::Wiring
