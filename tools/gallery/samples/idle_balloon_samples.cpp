#include "client/idle/menu/kelv_main_menu.hpp"
#include "client/idle/session/balloons/kelv_balloon.hpp"
#include "client/idle/session/kelv_session_scene.hpp"
#include "client/idle/session/tutorial/kelv_tutorial.hpp"
#include "client/idle/tabs/kelv_tabs.hpp"
#include "client/screens/main_menu/main_menu_scene.hpp"
#include "engine/controls/button.hpp"
#include "engine/scene/object.hpp"
#include "shared/idle/levels/kelv_reward.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "tests/support/app/test_app.hpp"
#include "tools/gallery/sample.hpp"

// The balloons of the Idle level screen: the first level's tutorial and a reward's balloon.
namespace quorvel::gallery {
namespace {

using test::Driver;
using test::TestApp;

KelvSessionScene& OpenLevelOne(TestApp& game) {
    game.Click(game.Shown<MainMenuScene>().KelvBtn);
    game.Ui.WaitUntil([&] { return game.Showing<KelvSessionScene>() != nullptr; });
    game.Settle();
    return game.Shown<KelvSessionScene>();
}

// The first lesson points at Argentina once the opening zoom has landed.
const Sample kTutorialWelcome("idle/tutorial-welcome", [](Driver& ui) {
    TestApp& game = ui.Keep<TestApp>(ui);
    OpenLevelOne(game);
    game.Advance(6000);
});

const Sample kCacheBalloon("idle/balloon-cache", [](Driver& ui) {
    TestApp& game = ui.Keep<TestApp>(ui);
    KelvSessionScene& scene = OpenLevelOne(game);
    scene.DismissAllBalloons();
    if (scene.Tutorial()) {
        scene.Tutorial()->AbortIfRunning();
    }
    KelvCache cache;
    cache.Armies = 250;
    scene.PopCacheBalloon(cache, "");
    game.Advance(1000);
});

}  // namespace
}  // namespace quorvel::gallery
