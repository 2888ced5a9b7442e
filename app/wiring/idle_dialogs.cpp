#include "app/wiring/wiring.hpp"
#include "client/idle/dialogs/mortar/kelv_mortar_dialogs.hpp"

namespace quorvel::Wiring {

void WireIdleDialogs() {
    MortarDialog::Install();
}

}  // namespace quorvel::Wiring
