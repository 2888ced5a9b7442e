#include "tests/support/app/idle_opening.hpp"

#include "client/idle/session/kelv_session_scene.hpp"
#include "client/idle/session/tutorial/kelv_tutorial.hpp"
#include "client/screens/main_menu/main_menu_scene.hpp"
#include "engine/controls/button.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/protocol/idle/kelv_sync_records.hpp"
#include "shared/protocol/requests/idle_requests.hpp"
#include "tests/support/app/test_app.hpp"
#include "tests/support/protocol/fake_server.hpp"

namespace quorvel::test {

KelvSessionScene& OpenIdleLevelOne(TestApp& app) {
    KelvTutorial::ShowedContinueBalloon() = false;
    app.Click(app.Shown<MainMenuScene>().KelvBtn);
    app.Ui.WaitUntil([&] { return app.Showing<KelvSessionScene>() != nullptr; });
    app.Settle();
    return app.Shown<KelvSessionScene>();
}

KelvSessionScene& OpenIdleLevelOne(TestApp& app, FakeServer& server) {
    app.Click(app.Shown<MainMenuScene>().KelvBtn);
    server.Take(Message::KelvRetrieveAsync).Answer(KelvRetrieveReturn{.ServerTime = TimeZk::UtcNow()});
    app.Ui.WaitUntil([&] { return app.Showing<KelvSessionScene>() != nullptr; });
    app.Settle();
    app.Advance(1500);
    return app.Shown<KelvSessionScene>();
}

}  // namespace quorvel::test
