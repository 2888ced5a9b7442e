#include "app/wiring/wiring.hpp"
#include "client/idle/session/powers/kelv_use_power.hpp"
#include "client/idle/tabs/scene_pages/kelv_scene_pages.hpp"
#include "client/idle/tabs/session_bodies/kelv_scene_host.hpp"
#include "client/idle/tabs/session_bodies/kelv_session_bodies.hpp"

namespace quorvel::Wiring {

void WireIdleCampsAndAdvancements() {
    KelvScenePages::Install();
    KelvSceneHost::OtherDialogs().LevelStats = [](KelvSessionScene& scene) {
        KelvSessionBodies::OpenLevelStats(scene);
    };
    KelvUsePower::Install();
}

}  // namespace quorvel::Wiring
