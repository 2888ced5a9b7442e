#include "app/wiring/wiring.hpp"
#include "client/live_dialogs/balloons/sp_balloon.hpp"

namespace quorvel::Wiring {

void WireLiveDialogs() {
    BalloonManagerImplementation::Init();
}

}  // namespace quorvel::Wiring
