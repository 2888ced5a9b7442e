/*
 * Gives each test an Idle mode with nothing held in memory, and makes the server's side of a save.
 * The fixture clears the shared state before and after the test and installs scene callbacks that
 * do nothing. `MakeServerSave` starts a real session on a small map and turns its player, level
 * and session into text. `Retrieved` then puts the compressed player and session into the answer
 * to a retrieve.
 */
#include "tests/support/idle_store/idle_device.hpp"

#include "client/idle/startup/kelv_main.hpp"
#include "client/idle/store/kelv_local_storage_persistence.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "client/idle/utility/kelv_utility.hpp"
#include "shared/foundation/codecs/compression_utility.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/idle/levels/kelv_level.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/saves/kelv_level_xml.hpp"
#include "shared/idle/saves/kelv_player_xml.hpp"
#include "shared/idle/saves/kelv_session_xml.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "tests/support/idle/level_builder.hpp"
#include "tests/support/maps/packaged_maps.hpp"
#include "tests/support/model/builders.hpp"

namespace quorvel::test {

// Clears first as well as at the end, because the state is shared by the whole process and a test
// without this fixture may have left some behind.
IdleDevice::IdleDevice() {
    Forget();
    InstallPackagedMaps();
    // Code under test may move to a session or back to the main menu; these callbacks accept the
    // call and open nothing.
    KelvUtility::SetScenes({.PushSession = [](StackRef, std::shared_ptr<KelvSession>, std::optional<int>) {},
                            .PopToMainMenu = [](StackRef) {}});
}

IdleDevice::~IdleDevice() {
    Forget();
    KelvUtility::SetScenes({});
}

void IdleDevice::Forget() {
    KelvLocalStoragePersistence::Reset();
    KelvPlayerVM::Reset();
    KelvMain::ResetApp();
}

Bytes Compressed(const std::string& text) {
    return CompressionUtility::CompressString(text);
}

ServerSave MakeServerSave(const std::string& sessionID) {
    auto player = KelvPlayer::Create(PlayerIDType(1));
    player->AvailableAP = 42;
    IdleLevelBuilder builder(MapBuilder::Line(3));
    builder.ID(1).Revision(0).Start(1);
    const BuiltIdleLevel built = builder.Build();
    auto session = built.Start(*player);
    session->ID = KelvSessionIDTypeNew(sessionID);
    // The texts are made last, once the session has started with the player and has its ID, so
    // that all three describe the same moment.
    return {.SessionID = sessionID,
            .Player = KelvPlayerSerialization::Serialize(*player),
            .Level = KelvLevelSerialization::Serialize(*built.Level),
            .Session = KelvSessionSerialization::Serialize(*session)};
}

// The level is not part of this answer; a test that needs it takes `Level` from the save. The
// server time is read at the call, so two answers from one save can differ in it.
KelvRetrieveReturn ServerSave::Retrieved(std::string token) const {
    KelvRetrieveReturn ret;
    ret.RevToken = std::move(token);
    ret.ServerTime = TimeZk::UtcNow();
    ret.KelvPlayerCompressed = Compressed(Player);
    ret.SessionsCompressed.emplace(KelvSessionIDTypeNew(SessionID), Compressed(Session));
    return ret;
}

}  // namespace quorvel::test
