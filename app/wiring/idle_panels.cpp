/*
 * Hands the registration of the Idle session's bodies to their class.
 */
#include "app/wiring/wiring.hpp"
#include "client/idle/tabs/session_bodies/kelv_session_bodies.hpp"

namespace quorvel::Wiring {

void WireIdlePanels() {
    KelvSessionBodies::Register();
}

}  // namespace quorvel::Wiring
