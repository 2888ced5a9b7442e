/*
 * Defines gallery samples of the Idle level screen, its panels and dialogs, and the menu behind
 * it. Most begin with OpenLevelOne, which opens the first level as a guest and lets its opening
 * zoom pass; the sample then clicks or calls the scene and plays a short time or settles. The coin
 * wheel needs more: OpenLaterLevelSignedIn signs a player in against a FakeServer, then builds a
 * later level on the first one's map and shows it. The driver keeps whatever must outlive the
 * sample's function.
 */
#include "client/idle/menu/kelv_main_menu.hpp"
#include "client/idle/session/kelv_session_scene.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "client/idle/tabs/inspect/kelv_tab_body_inspect.hpp"
#include "client/idle/tabs/kelv_tabs.hpp"
#include "client/idle/tabs/session_bodies/kelv_session_bodies.hpp"
#include "client/idle/utility/kelv_utility.hpp"
#include "client/screens/account/coins/coin_wheel.hpp"
#include "client/screens/main_menu/main_menu_scene.hpp"
#include "client/ui/navigation/scene_stack.hpp"
#include "engine/controls/button.hpp"
#include "engine/scene/object.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/idle/levels/kelv_level_info.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/idle/session/kelv_session_player.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/protocol/idle/kelv_sync_records.hpp"
#include "shared/protocol/players/player.hpp"
#include "shared/protocol/requests/idle_requests.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "tests/support/app/test_app.hpp"
#include "tests/support/idle/level_builder.hpp"
#include "tests/support/protocol/fake_server.hpp"
#include "tools/gallery/sample.hpp"
#include "tools/gallery/samples/idle_levels.hpp"

// The Idle mode's own screens, reached as a newcomer reaches them: the main menu's Idle button opens the first level.
namespace quorvel::gallery {
namespace {

using test::Driver;
using test::TestApp;

// Plays 6000 ms after the level has opened, which leaves four seconds beyond the zoom, and looks
// the scene up again only then.
KelvSessionScene& OpenLevelOne(TestApp& game) {
    OpenTheFirstLevel(game);
    // The first zoom onto the starting territory takes two seconds.
    game.Advance(6000);
    return game.Shown<KelvSessionScene>();
}

const Sample kSession("idle/session", [](Driver& ui) { OpenLevelOne(ui.Keep<TestApp>(ui)); });

// A later level of the path, whose map has many small territories, each labelled with its cost and what it holds.
const Sample kSessionSmallTerritories("idle/session-small-territories", [](Driver& ui) {
    TestApp& game = ui.Keep<TestApp>(ui);
    // Kept only to compare addresses in the wait below, never to be read through, since the first
    // screen may be gone once the next level opens.
    const KelvSessionScene* first = &OpenTheFirstLevel(game);
    constexpr std::size_t kIslandsLevel = 14;
    // The index counts from zero, so 14 is the fifteenth level of the path.
    KelvUtility::StartLevelWithoutOverwriteCheck(StackRef(), KelvLevelInfo::Path(false).at(kIslandsLevel), 1, false);
    game.Ui.WaitUntil([&] {
        const KelvSessionScene* shown = game.Showing<KelvSessionScene>();
        // The first level's screen has the same type, so testing for a screen alone would end the
        // wait at once.
        return shown && shown != first;
    });
    game.Settle();
    game.Advance(6000);
});

const Sample kSessionPanel("idle/session-panel", [](Driver& ui) {
    TestApp& game = ui.Keep<TestApp>(ui);
    KelvSessionScene& scene = OpenLevelOne(game);
    game.Click(scene.Tabs->ArmyCampsBtn);
    game.Advance(400);
});

const Sample kSessionInspect("idle/session-inspect", [](Driver& ui) {
    TestApp& game = ui.Keep<TestApp>(ui);
    KelvSessionScene& scene = OpenLevelOne(game);
    scene.Tabs->OpenInspectTab();
    game.Advance(400);
});

const Sample kSessionConnections("idle/session-connections", [](Driver& ui) {
    TestApp& game = ui.Keep<TestApp>(ui);
    KelvSessionScene& scene = OpenLevelOne(game);
    // Uses the first territory that the player owns, so the player must own at least one. The
    // click brings up the inspect tab, whose button is looked up 400 ms later.
    scene.TerritoryClicked(*scene.SessionPlayer->TerritoriesOwned().begin());
    game.Advance(400);
    game.Click(game.Shown<KelvTabBodyInspect>().ShowConnectionArrowsBtn);
    game.Advance(800);
});

/// A signed-in player whom the server lets spin the coin wheel, on a level past the first, where the wheel is offered.
KelvSessionScene& OpenLaterLevelSignedIn(Driver& ui, TestApp& game) {
    // The server is in place before the sign-in, so that requests made from then on reach it.
    test::FakeServer& server = ui.Keep<test::FakeServer>();
    // The two settings belong together: the first marks the run as an automated test, and the
    // second allows the coin wheel in such a run.
    ConfigurationVM::SetAutomatedTest(true);
    CoinWheelDialog::EnabledInAutomatedTests() = true;
    Player ada = Player::Create(PlayerIDType(1000), std::nullopt, "Ada");
    // Has to be set before DoSignIn is given the player, or the wheel would not be offered.
    ada.CanSpinWheel = true;
    SignIn::DoSignIn(ada, EncodedAuth("ada@example.com", "token"));
    game.Click(game.Shown<MainMenuScene>().KelvBtn);
    // A signed-in player's progress is asked for before the level opens, so the screen comes only
    // after this answer. OpenTheFirstLevel would wait for the screen without answering, which is
    // why its steps are spelled out here.
    server.Take(Message::KelvRetrieveAsync).Answer(KelvRetrieveReturn{.ServerTime = TimeZk::UtcNow()});
    game.Ui.WaitUntil([&] { return game.Showing<KelvSessionScene>() != nullptr; });
    game.Settle();
    const KelvSessionScene& first = game.Shown<KelvSessionScene>();
    // The first level's map and starting territory are reused, so the new level starts on a
    // territory known to exist on that map.
    const int home = first.SessionPlayer->TerritoriesOwned().begin()->GetValue();
    test::IdleLevelBuilder builder(first.Session->Map());
    builder.ID(3).Start(home);
    builder.ArmyCamp(home, "camp");
    // The driver keeps the built level, because the session started from it goes on being shown
    // after this function has returned.
    const test::BuiltIdleLevel& built = ui.Keep<test::BuiltIdleLevel>(builder.Build());
    std::shared_ptr<KelvSession> session = built.Start(KelvPlayerVM::Current());
    // ShowSession waits for this very session, which matters as the first level's screen is still
    // up when it is called.
    return ShowSession(game, session, 6000);
}

const Sample kSessionCoinWheelButton("idle/session-coin-wheel-button",
                                     [](Driver& ui) { OpenLaterLevelSignedIn(ui, ui.Keep<TestApp>(ui)); });

const Sample kSessionCoinWheel("idle/session-coin-wheel", [](Driver& ui) {
    TestApp& game = ui.Keep<TestApp>(ui);
    KelvSessionScene& scene = OpenLaterLevelSignedIn(ui, game);
    game.Click(scene.CoinWheelBtn);
    game.Advance(400);
});

const Sample kVictory("idle/victory", [](Driver& ui) {
    TestApp& game = ui.Keep<TestApp>(ui);
    KelvSessionScene& scene = OpenLevelOne(game);
    // Wins at once by a direct call, with no territory conquered by the sample.
    scene.WinLevel();
    game.Settle();
});

const Sample kTimeAway("idle/time-away", [](Driver& ui) {
    TestApp& game = ui.Keep<TestApp>(ui);
    KelvSessionScene& scene = OpenLevelOne(game);
    // The time away and the gains are given as they are; no time passes and nothing is worked out
    // from the 95 minutes.
    scene.OpenIdleTimeDialog(TimeSpan::FromMinutes(95), 12345.6, 4321);
    game.Settle();
});

const Sample kMenu("idle/main-menu", [](Driver& ui) {
    TestApp& game = ui.Keep<TestApp>(ui);
    KelvSessionScene& scene = OpenLevelOne(game);
    // Closing the level is what leads to the Idle main menu.
    game.Click(scene.CloseBtn);
    game.Settle();
});

const Sample kChallenges("idle/main-menu-challenges", [](Driver& ui) {
    TestApp& game = ui.Keep<TestApp>(ui);
    KelvSessionScene& scene = OpenLevelOne(game);
    game.Click(scene.CloseBtn);
    game.Settle();
    game.Click(game.Shown<KelvMainMenu>().ChallengesBtn);
    game.Settle();
});

// The statistics of the level being played, opened from the advancements tab, with the player's record of each level.
const Sample kLevelStatsInSession("idle/level-stats-in-session", [](Driver& ui) {
    TestApp& game = ui.Keep<TestApp>(ui);
    KelvSessionBodies::OpenLevelStats(OpenLevelOne(game));
    game.Settle();
});

const Sample kLevelDialog("idle/main-menu-level", [](Driver& ui) {
    TestApp& game = ui.Keep<TestApp>(ui);
    KelvSessionScene& scene = OpenLevelOne(game);
    game.Click(scene.CloseBtn);
    game.Settle();
    // The index counts from zero, so this opens the second level in the list, not the one just
    // played.
    game.Click(game.Shown<KelvMainMenuLevels2>().LevelButtons().at(1));
    game.Settle();
});

}  // namespace
}  // namespace quorvel::gallery
