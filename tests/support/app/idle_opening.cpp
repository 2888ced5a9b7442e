/*
 * Brings the Idle mode to known states for tests and reads back which balloons are on view. The
 * two openings go through the main menu's button, so the main menu must be showing first, and the
 * one with a server also answers the request that the click sends. The path helper changes the
 * current player directly, without playing any level.
 */
#include "tests/support/app/idle_opening.hpp"

#include "client/idle/session/balloons/kelv_balloon.hpp"
#include "client/idle/session/kelv_session_scene.hpp"
#include "client/idle/session/tutorial/kelv_tutorial.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "client/screens/main_menu/main_menu_scene.hpp"
#include "client/ui/navigation/scene_controller.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/scene/object.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/idle/levels/kelv_level_info.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/protocol/idle/kelv_sync_records.hpp"
#include "shared/protocol/requests/idle_requests.hpp"
#include "tests/support/app/test_app.hpp"
#include "tests/support/protocol/fake_server.hpp"

namespace quorvel::test {

KelvSessionScene& OpenIdleLevelOne(TestApp& app) {
    // The flag is reached through a static call and so outlasts a single opening; it is cleared
    // before the click so that the new session starts without it.
    KelvTutorial::ShowedContinueBalloon() = false;
    app.Click(app.Shown<MainMenuScene>().KelvBtn);
    app.Ui.WaitUntil([&] { return app.Showing<KelvSessionScene>() != nullptr; });
    app.Settle();
    return app.Shown<KelvSessionScene>();
}

KelvSessionScene& OpenIdleLevelOne(TestApp& app, FakeServer& server) {
    app.Click(app.Shown<MainMenuScene>().KelvBtn);
    // The request exists only after the click, and it is answered before the wait for the scene.
    // Only the server's time is filled in, so the other fields keep their defaults, which stand
    // for no stored player.
    server.Take(Message::KelvRetrieveAsync).Answer(KelvRetrieveReturn{.ServerTime = TimeZk::UtcNow()});
    app.Ui.WaitUntil([&] { return app.Showing<KelvSessionScene>() != nullptr; });
    app.Settle();
    app.Advance(1500);
    return app.Shown<KelvSessionScene>();
}

void WinThePathWithTheAPToAscend() {
    KelvPlayer& player = KelvPlayerVM::Current();
    for (const KelvLevelInfo& level : KelvLevelInfo::Path(false)) {
        player.Levels[level.ID].TimesWon = 1;
    }
    // The path must not be empty, as its last level is taken for the highest one won.
    player.HighestLevelWon = KelvLevelInfo::Path(false).back().ID;
    player.AvailableAP = KelvPlayer::APToAscend + 10;
    // Saving comes last so that the wins and the AP are all in what is stored.
    KelvPlayerVM::Save("Test", true);
}

// Looks through four layers of every scene controller, not just the one in front. Balloons under
// an inactive parent are left out, two with the same header are both listed, and the result is
// empty when none show.
std::vector<std::string> IdleBalloonsShowing() {
    std::vector<std::string> showing;
    for (const SceneController* controller : SceneControllers::All()) {
        for (const engine::Object* layer : {&controller->SceneContainer(), &controller->PersistantDialogs(),
                                            &controller->ModalContainer(), &controller->Overlays()}) {
            for (const KelvBalloon* balloon : layer->GetAllInChildren<KelvBalloon>()) {
                if (balloon->Owner().IsActiveInHierarchy()) {
                    showing.push_back(balloon->Header->Text());
                }
            }
        }
    }
    return showing;
}

}  // namespace quorvel::test
