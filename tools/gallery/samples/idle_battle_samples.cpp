/*
 * Stages battles between four Idle players without a real server, and shows the battle screen and
 * the menu scenes around it. OpenMenuAsAda signs in and reaches the Idle main menu; OpenBattle
 * builds on that, turning a shipped level file into a battle, a session and a pushed scene. The
 * samples then alter the scene or press its buttons, and those that need a reply keep a FakeServer
 * and answer the request by its message. Ada is player 1 throughout, and 12 serves as the battle's
 * ID wherever one is needed.
 */
#include <fstream>
#include <sstream>

#include "client/idle/battles/kelv_battle_attack_animation.hpp"
#include "client/idle/battles/kelv_battle_menu.hpp"
#include "client/idle/battles/kelv_battle_panel.hpp"
#include "client/idle/battles/kelv_battle_top_left.hpp"
#include "client/idle/menu/kelv_main_menu.hpp"
#include "client/idle/session/kelv_session_scene.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "client/idle/tabs/kelv_tabs.hpp"
#include "client/platform/application/app_state.hpp"
#include "client/screens/main_menu/main_menu_scene.hpp"
#include "client/ui/dialogs/dialog.hpp"
#include "engine/controls/button.hpp"
#include "engine/scene/object.hpp"
#include "engine/services/files.hpp"
#include "shared/foundation/codecs/compression_utility.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/idle/levels/kelv_level.hpp"
#include "shared/idle/levels/kelv_reward.hpp"
#include "shared/idle/levels/kelv_reward_location.hpp"
#include "shared/idle/player/kelv_advancements.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/saves/kelv_level_xml.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/idle/session/kelv_session_player.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/protocol/messaging/auth.hpp"
#include "shared/protocol/requests/idle_requests.hpp"
#include "shared/viewmodels/caches/map_details_cache.hpp"
#include "shared/viewmodels/session/server_time_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "tests/support/app/test_app.hpp"
#include "tests/support/protocol/fake_server.hpp"
#include "tools/gallery/sample.hpp"
#include "tools/gallery/samples/idle_levels.hpp"

// Battles between Idle players: the battle screen's corner and panel, its end, and the menu's battle scenes.
namespace quorvel::gallery {
namespace {

using test::Driver;
using test::TestApp;

/// Signed in as Ada, with an Idle player who may fight battles, on the Idle main menu.
void OpenMenuAsAda(TestApp& game) {
    Player ada = Player::Create(PlayerIDType(1), std::nullopt, "Ada");
    SignIn::DoSignIn(ada, EncodedAuth("ada@example.com", "token"));
    game.Settle();
    // Opening the first level and closing it again is how the Idle main menu is reached. The
    // button belongs to the scene that the helper returns.
    game.Click(OpenTheFirstLevel(game).CloseBtn);
    game.Settle();
    KelvPlayerVM::Current().AP[KelvAPType::AutoConquer] = KelvAP{};
    // No server reports the time here, so the local clock is handed in as its reading. A battle's
    // start is set against the same clock in OpenBattle.
    ServerTimeVM::GotServerTime(TimeZk::UtcNow(), Stopwatch());
    game.Settle();
}

std::string BattleLevelXml(int number) {
    // Read as binary, so that the bytes reach the compression and the parser unchanged. A number
    // that has no file gives an empty string and not an exception.
    std::ifstream file(engine::ResourceDirectory() / "Idle" / "BattleLevels" / (std::to_string(number) + ".xml"),
                       std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

/// A battle of four under way for ten minutes, on the shipped battle level of this number; the others own parts of
/// the map.
KelvSessionScene& OpenBattle(TestApp& game, bool started = true, int levelNumber = 1) {
    OpenMenuAsAda(game);
    // The same text is compressed into the battle and parsed into the level below, so the two
    // cannot describe different levels.
    const std::string xml = BattleLevelXml(levelNumber);
    auto battle = std::make_shared<KelvBattle>();
    battle->ID = 12;
    battle->ActionFrequencyMS = 10000;
    battle->UpdateFrequencyMS = 2000;
    battle->CheckinFrequencyMS = 15000;
    battle->DesiredPlayers = 4;
    battle->DesiredGameLengthInMinutes = 30;
    battle->DesiredSimLengthInDays = 1;
    battle->AttackIntercept = 50;
    battle->AttackMaximum = 1e9;
    battle->CanTargetFewestUnconqueredArmies = true;
    battle->LevelCompressed = CompressionUtility::CompressString(xml);
    const DateTime now = TimeZk::UtcNow();
    // A started battle began ten minutes ago, which leaves 20 of its 30 minutes to play. Otherwise
    // the start lies 14 seconds ahead, so that the countdown is still running when the picture is
    // taken.
    battle->StartDate = started ? now - TimeSpan::FromMinutes(10) : now + TimeSpan::FromSeconds(14);
    const std::shared_ptr<const KelvLevel> level = KelvLevelSerialization::Deserialize(xml);
    const char* names[] = {"Ada", "Brannoc", "Corvina", "Dagmar"};
    for (int i = 0; i < 4; ++i) {
        // The loop counts from 0 but player IDs from 1, so Ada, at i = 0, gets the ID she signed
        // in with. The colour indexes come out as 0, 3, 6 and 9.
        KelvBattlePlayer player{.BattleID = 12, .PlayerID = PlayerIDType(i + 1)};
        player.PlayerInfo.Name = names[i];
        player.PlayerInfo.ColorOpt = GameColor::FromIndex(i * 3);
        // Ada is given no territories here; the session started below is her own game.
        if (i > 0) {
            HashSet<TerritoryIDType> owned;
            // Later players hold less: the limits are 29, 18 and 7 picks for i = 1, 2 and 3, or
            // the level's territory count if that is smaller.
            for (std::size_t t = 0; t < level->TerritoryOrder.size() && t < static_cast<std::size_t>(40 - i * 11);
                 ++t) {
                // Strides of 3, 4 and 5 spread the holdings over the map. Brannoc, at i = 1, takes
                // the entries 0, 3, 6 and so on, and the remainder wraps an index past the end
                // back into the list. Landing twice on a territory adds nothing to the set, so the
                // limits above are the most a player can hold.
                owned.insert(level->TerritoryOrder[(t * (i + 2)) % level->TerritoryOrder.size()]);
            }
            player.TerritoriesOwned = owned;
            player.ArmiesPerSec = 12.5 * i;
        }
        battle->Players[player.PlayerID] = player;
    }
    // Players holds copies, so Dagmar's entry is changed in the map itself. The loop has just
    // entered IDs 1 to 4, so the lookup finds her.
    battle->Players.find(PlayerIDType(4)).value().Disconnected = true;
    // Set once the scene has been pushed. The map is delivered through a callback that refers to
    // this local, so the function has to stay here until the callback has run, which the wait
    // below watches for. The battle and the level are captured as shared pointers and need no such
    // care.
    bool pushed = false;
    MapDetailsCacheManager::TryGetMap(
        level->MapID,
        [&, battle, level](std::shared_ptr<const MapDetails> map) {
            std::shared_ptr<KelvSession> session =
                KelvSession::Start(std::nullopt, level, map, KelvPlayerVM::Current());
            session->SP().AttacksOpt = std::vector<KelvBattleAttack>{KelvBattleAttack::EasternTerritories};
            // The battle goes in beside the session, and the wait below asks the scene for
            // IsBattle.
            StackOf({}).Push(std::make_shared<KelvSessionSceneInfo>(StackRef(), session, std::nullopt, battle));
            pushed = true;
        },
        [](const ServerException&) {});
    game.Ui.WaitUntil([&] {
        // Showing gives null while another scene is up, so the pointer is tested before it is
        // asked whether it is a battle.
        const KelvSessionScene* shown = game.Showing<KelvSessionScene>();
        return pushed && shown && shown->IsBattle();
    });
    game.Settle();
    game.Advance(3000);
    return game.Shown<KelvSessionScene>();
}

const Sample kBattle("idle/battle", [](Driver& ui) { OpenBattle(ui.Keep<TestApp>(ui)); });

// The camps' tab open under the targeting column: its rows' buttons and the last tab stay clear of the column.
const Sample kBattleTabs("idle/battle-tabs", [](Driver& ui) {
    TestApp& game = ui.Keep<TestApp>(ui);
    KelvSessionScene& scene = OpenBattle(game);
    // The panel exists only with a battle on screen, so Current() may be dereferenced only after
    // OpenBattle.
    KelvBattlePanel& panel = *KelvBattlePanel::Current();
    // The panel may already be open, and the button is pressed only when it is not.
    if (!panel.Expanded()) {
        game.Click(panel.ExpandBtn);
        game.Settle();
    }
    game.Click(scene.Tabs->ArmyCampsBtn);
    game.Advance(400);
    game.Settle();
});

// A dig site taken in a battle: its odds and time, and no dig, since the battle's copy of the player ends with it.
const Sample kBattleDigSite("idle/battle-dig-site", [](Driver& ui) {
    TestApp& game = ui.Keep<TestApp>(ui);
    KelvSessionScene& scene = OpenBattle(game, true, 2);
    const std::string location = KelvRewardLocation::FromTerritory(TerritoryIDType(32));
    // Battle level 2 must keep a dig site on territory 32, since both the reward and its DigSite
    // are dereferenced here. A change of level number or territory has to keep that pair matched.
    scene.OpenDigSiteDialog(*scene.Session->Level().GetReward(location)->DigSite, location);
    game.Settle();
});

const Sample kBattleCountdown("idle/battle-countdown", [](Driver& ui) { OpenBattle(ui.Keep<TestApp>(ui), false); });

const Sample kBattlePlayer("idle/battle-player", [](Driver& ui) {
    TestApp& game = ui.Keep<TestApp>(ui);
    OpenBattle(game);
    KelvBattlePanel& panel = *KelvBattlePanel::Current();
    if (!panel.Expanded()) {
        game.Click(panel.ExpandBtn);
        game.Settle();
    }
    // Brannoc's row is pressed after the panel has been expanded and has settled, so that its
    // button is within reach.
    game.Click(panel.GetPanel(PlayerIDType(2))->OpenBtn);
    game.Settle();
});

// Ranked second; the server says that this device holds its latest Idle data, so the rewards are paid.
const Sample kBattleEnd("idle/battle-end", [](Driver& ui) {
    TestApp& game = ui.Keep<TestApp>(ui);
    KelvSessionScene& scene = OpenBattle(game);
    // The server is in place before the rank is set, because the ranking is what makes the scene
    // send the request for revisions that is taken and answered below.
    test::FakeServer& server = ui.Keep<test::FakeServer>();
    scene.BattlePlayer->FinalRank = 2;
    game.Advance(400);
    server.Take(Message::KelvGetRevisionsAsync)
        .Answer(std::optional(KelvGetRevisionsReturn{.ServerTime = TimeZk::UtcNow()}));
    game.Settle();
});

// Brannoc's attack on Corvina and Ada's on Brannoc, halfway across.
const Sample kBattleAttack("idle/battle-attack", [](Driver& ui) {
    TestApp& game = ui.Keep<TestApp>(ui);
    KelvSessionScene& scene = OpenBattle(game);
    // Both animations are kept by the driver, since as locals they would be destroyed on return,
    // before the picture.
    ui.Keep<KelvBattleAttackAnimation>(scene, PlayerIDType(2), PlayerIDType(3));
    ui.Keep<KelvBattleAttackAnimation>(scene, PlayerIDType(1), PlayerIDType(2));
    game.Advance(750);
    // Holds the projectiles where they are for the picture, until the sample is gone.
    struct StillTime {
        StillTime() { App().TimeScale = 0; }
        ~StillTime() { App().TimeScale = 1; }
    };
    // Created after the 750 has run, because with time stopped earlier the projectiles would still
    // be at their start. Its destructor sets the scale back to 1, so samples that run later are
    // not frozen.
    ui.Keep<StillTime>();
});

const Sample kBattleMenu("idle/battle-menu", [](Driver& ui) {
    TestApp& game = ui.Keep<TestApp>(ui);
    OpenMenuAsAda(game);
    // Has to exist before the click, which sends the battle check that is answered below with
    // battle 12.
    test::FakeServer& server = ui.Keep<test::FakeServer>();
    game.Click(game.Shown<KelvMainMenu>().BattlesBtn);
    server.Take(Message::KelvBattleCheckAsync).Answer(std::optional<int>(12));
    game.Settle();
});

// Without a server the tab tells the player so.
const Sample kBattleMenuOffline(
    "idle/battle-menu-offline",
    [](Driver& ui) {
        TestApp& game = ui.Keep<TestApp>(ui);
        OpenMenuAsAda(game);
        // The same click as in the sample above, but with no FakeServer kept to answer it. The
        // last argument of the sample marks an error as the expected picture.
        game.Click(game.Shown<KelvMainMenu>().BattlesBtn);
        game.Settle();
    },
    Pictures::AnError);

const Sample kBattleRewards("idle/battle-rewards", [](Driver& ui) {
    TestApp& game = ui.Keep<TestApp>(ui);
    OpenMenuAsAda(game);
    KelvPlayer& player = KelvPlayerVM::Current();
    // The current player is changed through a reference before the scene is pushed, so the scene
    // is built with the points and earned rewards in place.
    player.TotalBP = 260;
    player.RewardsEarned.insert("Rank2");
    player.RewardsEarned.insert("BP1");
    player.RewardsEarned.insert("BP2");
    PushScreen<KelvBattleRewardsScene>(game.Stack());
    game.Settle();
});

const Sample kBattleWaiting("idle/battle-waiting", [](Driver& ui) {
    TestApp& game = ui.Keep<TestApp>(ui);
    OpenMenuAsAda(game);
    KelvBattleWaitingScene::Open(game.Stack(), 12);
    game.Advance(500);
    game.Settle();
});

const Sample kBattleIndicator("idle/battle-indicator", [](Driver& ui) {
    TestApp& game = ui.Keep<TestApp>(ui);
    OpenMenuAsAda(game);
    game.Click(game.Shown<KelvMainMenu>().LevelsBtn);
    game.Settle();
    // The second level button, counted from 0; at() throws if the menu lists fewer than two.
    game.Click(game.Shown<KelvMainMenuLevels2>().LevelButtons().at(1));
    game.Settle();
    game.Click(game.Shown<KelvLevelOnPathDialog>().PlayResumeBtn);
    // The session takes a while to come up after the click, so this waits for its scene before
    // asking for it.
    game.Ui.WaitUntil([&] { return game.Showing<KelvSessionScene>() != nullptr; });
    game.Settle();
    KelvSessionScene& scene = game.Shown<KelvSessionScene>();
    // The ID is handed to the scene directly, with no waiting battle behind it, so that the
    // indicator can be pressed.
    scene.UpdateBattleID(12);
    game.Click(scene.BattleIndicatorBtn);
    game.Settle();
});

}  // namespace
}  // namespace quorvel::gallery
