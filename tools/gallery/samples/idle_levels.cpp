/*
 * Drives an app under test until a level screen is showing, and returns that screen. One path
 * clicks through the main menu, the other pushes a ready session onto the scene stack; both wait
 * for the scene first and settle the app afterwards.
 */
#include "tools/gallery/samples/idle_levels.hpp"

#include "client/idle/session/kelv_session_scene.hpp"
#include "client/screens/main_menu/main_menu_scene.hpp"
#include "client/ui/navigation/scene_stack.hpp"
#include "engine/controls/button.hpp"
#include "tests/support/app/test_app.hpp"

namespace quorvel::gallery {

KelvSessionScene& OpenTheFirstLevel(test::TestApp& game) {
    game.Click(game.Shown<MainMenuScene>().KelvBtn);
    game.Ui.WaitUntil([&] { return game.Showing<KelvSessionScene>() != nullptr; });
    game.Settle();
    return game.Shown<KelvSessionScene>();
}

KelvSessionScene& ShowSession(test::TestApp& game, const std::shared_ptr<KelvSession>& session, int milliseconds) {
    StackOf({}).Push(std::make_shared<KelvSessionSceneInfo>(StackRef(), session, std::nullopt));
    // A level screen may already be open, so the wait compares the session too and does not end on
    // the old scene.
    game.Ui.WaitUntil([&] {
        const KelvSessionScene* shown = game.Showing<KelvSessionScene>();
        return shown && shown->Session == session;
    });
    game.Settle();
    game.Advance(milliseconds);
    return game.Shown<KelvSessionScene>();
}

}  // namespace quorvel::gallery
