/*
 * Starts a small level for the current player and leaves both its map and its session in the
 * device's store. The map is stored first; then the session is started, given the signed-in
 * player's ID and handed to the store with its slot. A current player must exist before the call.
 */
#include "tests/support/idle_store/stored_level.hpp"

#include "client/idle/store/kelv_local_storage_persistence.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/viewmodels/caches/map_details_cache.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "tests/support/idle/level_builder.hpp"
#include "tests/support/model/builders.hpp"

namespace quorvel::test {

std::shared_ptr<KelvSession> StartStoredLevel(int levelID, int slot) {
    MapDetails map = MapBuilder::Line(3);
    map.StateForClient = MapState::Public;  // so that a stored copy is used without asking the server
    IdleLevelBuilder builder(map);
    builder.ID(levelID).Revision(1).Start(1);
    const BuiltIdleLevel built = builder.Build();
    MapDetailsCacheManager::ForceCacheInLocalStorage(std::span(built.Map.get(), 1));
    std::shared_ptr<KelvSession> session = built.Start(KelvPlayerVM::Current());
    // Set before `SessionStarted`, so that the store receives the session with its owner. The ID
    // can be null when nobody is signed in.
    session->PlayerID = SignIn::PlayerIDOrNull();
    KelvLocalStoragePersistence::SessionStarted(session, slot);
    return session;
}

}  // namespace quorvel::test
