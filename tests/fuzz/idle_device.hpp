#pragma once

#include <string>

#include "client/idle/store/kelv_damaged_files.hpp"
#include "client/idle/store/kelv_local_storage_persistence.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/viewmodels/caches/map_details_cache.hpp"
#include "shared/viewmodels/storage/local_storage_vm.hpp"
#include "tests/fuzz/idle_play.hpp"
#include "tests/support/viewmodels/fake_client.hpp"

// The device of the Idle targets that read as the game does: the client's own store, signed out, on storage in
// memory, with the map of the sample level kept on it so that nothing is asked of a server.
namespace quorvel::fuzz {

/// The device, made once, with the Idle mode's memory and files forgotten for each input.
inline test::FakeClient& IdleDevice() {
    static test::FakeClient* device = [] {
        auto* made = new test::FakeClient();
        MapDetails map = *IdleLevel().Map;
        map.StateForClient = MapState::Public;
        MapDetailsCacheManager::ForceCacheInLocalStorage(std::span(&map, 1));
        return made;
    }();
    KelvLocalStoragePersistence::Reset();
    KelvPlayerVM::Reset();
    KelvDamagedFiles::Reset();
    device->Popups.clear();
    LocalStorageVM::PlayerSpecificBucket()->Clear();
    return *device;
}

/// Whether the key's value was set aside as damaged, in place of the key.
inline bool SetAside(const std::string& key) {
    const auto bucket = LocalStorageVM::PlayerSpecificBucket();
    return !bucket->ValueExists(key) && bucket->ValueExists(KelvDamagedFiles::SetAsideKey(key));
}

}  // namespace quorvel::fuzz
