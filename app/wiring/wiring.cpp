#include "app/wiring/wiring.hpp"

namespace quorvel::Wiring {

void WireAll() {
    WireDevice();
    WireGames();
    WireMaps();
    WireMenu();
    WireMods();
    WireCreate();
}

}  // namespace quorvel::Wiring
