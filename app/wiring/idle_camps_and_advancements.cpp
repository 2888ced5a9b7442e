#include "app/wiring/wiring.hpp"
#include "client/idle/tabs/scene_pages/kelv_scene_pages.hpp"

namespace quorvel::Wiring {

void WireIdleCampsAndAdvancements() {
    KelvScenePages::Install();
}

}  // namespace quorvel::Wiring
