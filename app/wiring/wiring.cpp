#include "app/wiring/wiring.hpp"

namespace quorvel::Wiring {

void WireAll() {
    WireDevice();
    WireMaps();
}

}  // namespace quorvel::Wiring
