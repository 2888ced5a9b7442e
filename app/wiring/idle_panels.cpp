#include "app/wiring/wiring.hpp"
#include "client/idle/tabs/scene_pages/kelv_scene_pages.hpp"

namespace quorvel::Wiring {

void WireIdlePanels() {
    KelvScenePages::Install();
}

}  // namespace quorvel::Wiring
