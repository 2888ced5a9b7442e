/*
 * Gives the in-app notifications opener its scene, so that other code can launch it.
 */
#include "app/wiring/wiring.hpp"
#include "client/platform/openers/account.hpp"
#include "client/screens/notifications/in_app_notifications_scene.hpp"

namespace quorvel::Wiring {

void WireNotices() {
    Open::InAppNotifications.Fill(InAppNotificationsScene::Open);
}

}  // namespace quorvel::Wiring
