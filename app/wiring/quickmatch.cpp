/*
 * Fills the Quick-match opener and lets push notifications ask for the waiting screens. The list
 * is made afresh at each call, with one check for each open screen.
 */
#include "app/wiring/wiring.hpp"
#include "client/platform/notifications/push_notifications.hpp"
#include "client/screens/main_menu/main_menu_openers.hpp"
#include "client/screens/quickmatch/quickmatch_scene.hpp"
#include "client/screens/quickmatch/quickmatch_waiting_scene.hpp"

namespace quorvel::Wiring {

void WireQuickmatch() {
    Open::Quickmatch.Fill(QuickmatchScene::Open);
    PushNotifications::Installed().QuickmatchWaitingScenes = [] {
        std::vector<PushNotifications::Hooks::QuickmatchCheck> checks;
        for (QuickmatchWaitingScene* screen : QuickmatchWaitingScene::Open()) {
            // The check captures its screen as a raw pointer, so it goes out through the screen's
            // own Bind.
            checks.push_back(screen->Bind([screen](GameIDType game, Action notOurs) {
                screen->CheckPushNotification(game, std::move(notOurs));
            }));
        }
        return checks;
    };
}

}  // namespace quorvel::Wiring
