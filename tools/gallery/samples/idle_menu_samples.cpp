#include "client/idle/menu/kelv_main_menu.hpp"
#include "client/idle/session/kelv_session_scene.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "client/screens/main_menu/main_menu_scene.hpp"
#include "engine/controls/button.hpp"
#include "shared/idle/player/kelv_advancements.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "tests/support/app/test_app.hpp"
#include "tools/gallery/sample.hpp"

// The pages and dialogs that the Idle main menu opens, for a player some way into the mode.
namespace quorvel::gallery {
namespace {

using test::Driver;
using test::TestApp;

/// Back on the Idle main menu once the first level has opened.
void OpenMenu(TestApp& game) {
    game.Click(game.Shown<MainMenuScene>().KelvBtn);
    game.Ui.WaitUntil([&] { return game.Showing<KelvSessionScene>() != nullptr; });
    game.Settle();
    game.Click(game.Shown<KelvSessionScene>().CloseBtn);
    game.Settle();
}

const Sample kChallengesOpen("idle/challenges-open", [](Driver& ui) {
    TestApp& game = ui.Keep<TestApp>(ui);
    OpenMenu(game);
    KelvPlayer& player = KelvPlayerVM::Current();
    player.AP[KelvAPType::AutoConquer] = KelvAP{};
    for (const int defeated : {1, 2, 4}) {
        player.ChallengeLevelsDefeated.insert(KelvChallengeLevelIDType(defeated));
    }
    game.Click(game.Shown<KelvMainMenu>().ChallengesBtn);
    game.Settle();
});

}  // namespace
}  // namespace quorvel::gallery
