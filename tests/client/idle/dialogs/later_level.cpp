/*
 * Brings the app to an Idle level or a battle, for tests that need more than the main menu offers.
 * The first level is opened by its button, and the others are sessions pushed onto the screen
 * stack. OpenLaterLevel borrows the first level's map and start and hands its session to Show.
 * OpenBattle signs a player in, leaves the first level again and builds the battle around a level
 * file.
 */
#include "tests/client/idle/dialogs/later_level.hpp"

#include <fstream>
#include <sstream>

#include "client/idle/store/kelv_player_vm.hpp"
#include "client/screens/main_menu/main_menu_scene.hpp"
#include "engine/controls/button.hpp"
#include "engine/services/files.hpp"
#include "shared/foundation/codecs/compression_utility.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/idle/levels/kelv_level.hpp"
#include "shared/idle/player/kelv_advancements.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/saves/kelv_level_xml.hpp"
#include "shared/idle/session/kelv_session_player.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/protocol/idle/kelv_battle.hpp"
#include "shared/protocol/messaging/auth.hpp"
#include "shared/protocol/players/player.hpp"
#include "shared/viewmodels/caches/map_details_cache.hpp"
#include "shared/viewmodels/session/server_time_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "tests/support/app/idle_opening.hpp"

namespace quorvel::test {

KelvSessionScene& IdleLevelOpener::OpenLevelOne(FakeServer* server) {
    // With a server the opening is left to the helper for signed-in players. The plain click below
    // is for a null server.
    if (server) {
        return OpenIdleLevelOne(*this, *server);
    }
    Click(Shown<MainMenuScene>().KelvBtn);
    Ui.WaitUntil([&] { return Showing<KelvSessionScene>() != nullptr; });
    Settle();
    return Shown<KelvSessionScene>();
}

KelvSessionScene& IdleLevelOpener::Show(const std::shared_ptr<KelvSession>& session) {
    StackOf({}).Push(std::make_shared<KelvSessionSceneInfo>(StackRef(), session, std::nullopt));
    // Waiting for the type alone could end at once, because another level may already be on
    // screen. The session tells the new scene from the old one.
    Ui.WaitUntil([&] {
        const KelvSessionScene* shown = Showing<KelvSessionScene>();
        return shown && shown->Session == session;
    });
    Settle();
    return Shown<KelvSessionScene>();
}

KelvSessionScene& IdleLevelOpener::OpenLaterLevel(int levelID, FakeServer* server) {
    // This scene is replaced by Show below, so its map and start are read before that. The player
    // must own at least one territory here.
    const KelvSessionScene& first = OpenLevelOne(server);
    const int home = first.SessionPlayer->TerritoriesOwned().begin()->GetValue();
    IdleLevelBuilder builder(first.Session->Map());
    builder.ID(levelID).Start(home);
    builder.ArmyCamp(home, "camp");
    // Kept in the member, so the built level lives as long as the fixture and not just for this
    // call.
    Built = builder.Build();
    Show(Built.Start(KelvPlayerVM::Current()));
    Advance(500);
    return Shown<KelvSessionScene>();
}

KelvSessionScene& IdleLevelOpener::OpenBattle(int battleLevel, const std::function<void(KelvSession&)>& prepare) {
    // The id 1 is also the one that the first player of the battle gets below, which makes the
    // signed-in player one of the three.
    SignIn::DoSignIn(Player::Create(PlayerIDType(1), std::nullopt, "Ada"), EncodedAuth("ada@example.com", "t"));
    Click(OpenLevelOne().CloseBtn);
    Settle();
    KelvPlayerVM::Current().AP[KelvAPType::AutoConquer] = KelvAP{};
    ServerTimeVM::GotServerTime(TimeZk::UtcNow(), Stopwatch());
    // Battle level 3 is read from Idle/BattleLevels/3.xml. Binary mode keeps the bytes as they are
    // in the file.
    std::ifstream file(engine::ResourceDirectory() / "Idle" / "BattleLevels" / (std::to_string(battleLevel) + ".xml"),
                       std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    const std::string xml = text.str();
    auto battle = std::make_shared<KelvBattle>();
    battle->ID = 12;
    battle->ActionFrequencyMS = 10000;
    battle->UpdateFrequencyMS = 2000;
    battle->CheckinFrequencyMS = 15000;
    battle->DesiredPlayers = 3;
    battle->DesiredGameLengthInMinutes = 30;
    battle->DesiredSimLengthInDays = 1;
    battle->AttackMaximum = 1e9;
    // The battle carries the same text that the session's level is read from below, so the two
    // describe one level.
    battle->LevelCompressed = CompressionUtility::CompressString(xml);
    // Ten of the thirty minutes have passed, which leaves twenty.
    battle->StartDate = TimeZk::UtcNow() - TimeSpan::FromMinutes(10);
    const std::shared_ptr<const KelvLevel> level = KelvLevelSerialization::Deserialize(xml);
    const char* names[] = {"Ada", "Brannoc", "Corvina"};
    for (int i = 0; i < 3; ++i) {
        KelvBattlePlayer player{.BattleID = 12, .PlayerID = PlayerIDType(i + 1)};
        player.PlayerInfo.Name = names[i];
        player.PlayerInfo.Tag = 40 + i;
        player.PlayerInfo.Level = 7;
        // The first player starts with no territory listed. The others get the second and third of
        // the level's order, which must therefore have at least three entries.
        if (i > 0) {
            player.TerritoriesOwned = HashSet<TerritoryIDType>{level->TerritoryOrder[i]};
        }
        battle->Players[player.PlayerID] = player;
    }
    // Set by the callback, which may run after TryGetMap has returned. The callback holds this
    // flag and `prepare` by reference, so the wait below has to stay in this function.
    bool pushed = false;
    MapDetailsCacheManager::TryGetMap(
        level->MapID,
        [&, battle, level](std::shared_ptr<const MapDetails> map) {
            std::shared_ptr<KelvSession> session =
                KelvSession::Start(std::nullopt, level, map, KelvPlayerVM::Current());
            // Runs before the scene is created, so the screen opens on the changed session. An
            // empty function is skipped.
            if (prepare) {
                prepare(*session);
            }
            StackOf({}).Push(std::make_shared<KelvSessionSceneInfo>(StackRef(), session, std::nullopt, battle));
            pushed = true;
        },
        [](const ServerException&) {});
    // If the map can't be had, the failure callback does nothing and `pushed` stays false, so this
    // condition is never met.
    Ui.WaitUntil([&] {
        const KelvSessionScene* shown = Showing<KelvSessionScene>();
        return pushed && shown && shown->IsBattle();
    });
    Settle();
    return Shown<KelvSessionScene>();
}

}  // namespace quorvel::test
