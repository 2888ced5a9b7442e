/*
 * Keeps device storage in step with the maps an Idle player will soon open. CheckRefreshCache
 * notes the map on screen and, when a refresh is due, starts a delayed timer; if a player is
 * present when it fires, Refresh compares the wanted maps with the list stored by the refresh
 * before it. Copies that dropped out are deleted at once, and missing maps are downloaded one by
 * one through FetchInTurn. The active map and the timing live in State, while the list itself is
 * kept in the shared storage bucket.
 */
#include "client/idle/maps_cache/kelv_maps_cache_manager.hpp"

#include <algorithm>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "client/idle/store/kelv_local_storage_persistence.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/idle/levels/kelv_level_info.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/viewmodels/caches/map_details_cache.hpp"
#include "shared/viewmodels/caches/pinned_maps.hpp"
#include "shared/viewmodels/caches/vision_cache.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"
#include "shared/viewmodels/storage/local_storage_vm.hpp"

namespace quorvel::KelvMapsCacheManager {
namespace {

constexpr std::string_view kArea = "KelvMapsCacheManager";

struct State {
    // True from the moment the timer is set until it fires, so that levels opened in between do
    // not start a second timer.
    bool PendingRefreshCache = false;
    std::optional<MapIDType> ActiveMap;
    // Set when the timer fires, so a direct call of Refresh does not move it.
    std::optional<DateTime> LastRefreshedCache;
};

State& Current() {
    return RunState<State>();
}

// A hash set has no dependable order; sorting by number makes the stored list, the download order
// and the log lines the same for the same maps.
std::vector<MapIDType> Sorted(const HashSet<MapIDType>& maps) {
    std::vector<MapIDType> sorted(maps.begin(), maps.end());
    std::ranges::sort(sorted, {}, [](MapIDType id) { return id.GetValue(); });
    return sorted;
}

std::string Joined(const std::vector<MapIDType>& maps) {
    std::string text;
    for (const MapIDType id : maps) {
        // The comma goes before each ID but the first: 3 and 12 give "3,12".
        text += (text.empty() ? "" : ",") + id.ToString();
    }
    return text;
}

HashSet<MapIDType> WantedMaps(const KelvPlayer& player) {
    HashSet<MapIDType> wanted;
    if (const std::optional<MapIDType> active = Current().ActiveMap) {
        wanted.insert(*active);
    }
    // With no level won yet, the walk starts from the first level of the path; an empty path
    // leaves nothing to walk.
    std::optional<KelvLevelIDType> level = player.HighestLevelWon;
    if (!level) {
        const std::vector<KelvLevelInfo> path = KelvLevelInfo::Path(player.HasSuperAscended());
        if (!path.empty()) {
            level = path.front().ID;
        }
    }
    // Adds the maps of up to three levels after the starting one, not of the starting level
    // itself: if the levels run A, B, C, D, E, F and B is won, it adds those of C, D and E. It
    // ends early when there is no next level.
    for (int step = 0; level && step < 3; ++step) {
        level = KelvLevelInfo::NextLevelID(*level, player.HasSuperAscended());
        if (level) {
            wanted.insert(KelvLevelInfo::GetLevelByID(*level).MapID);
        }
    }
    for (const auto& entry : KelvLocalStoragePersistence::PresentIndexes()) {
        if (entry.LevelID) {
            if (const KelvLevelInfo* info = KelvLevelInfo::TryGetLevelByID(*entry.LevelID)) {
                wanted.insert(info->MapID);
            }
        }
    }
    return wanted;
}

/// Fetches the details of the maps one after another; only when all came are they stored with their drawings.
void FetchInTurn(std::deque<MapIDType> queue, std::shared_ptr<std::vector<MapDetails>> fetched) {
    if (queue.empty()) {
        LoggingVM::Log(kArea, "Done getting maps.  Forcing into local storage");
        MapDetailsCacheManager::ForceCacheInLocalStorage(*fetched);
        VisionCacheManager::DownloadAndForceCacheInLocalStorage(*fetched);
        return;
    }
    const MapIDType next = queue.front();
    queue.pop_front();
    LoggingVM::Log(kArea, "Getting map {}...", next);
    // Each reply starts the next request, so one map is underway at a time; the callback owns a
    // copy of the remaining queue and shares the result list.
    MapDetailsCacheManager::TryGetMap(
        next,
        [next, queue, fetched](std::shared_ptr<const MapDetails> map) {
            LoggingVM::Log(kArea, "Got map {}, continuing", next);
            fetched->push_back(*map);
            FetchInTurn(queue, fetched);
        },
        [next](const ServerException& error) {
            // The chain ends here with nothing stored, not even the maps already fetched, so a
            // later refresh that still wants them finds them missing and queues them again.
            LoggingVM::Log(kArea,
                           "Failure loading {} with  {}. Ignoring request to cache maps, we'll do it another time.",
                           next, error.what());
        });
}

}  // namespace

HashSet<MapIDType> ParseStoredList(std::string_view text) {
    HashSet<MapIDType> maps;
    for (const std::string& piece : SharedUtility::SplitOnChar(text, ',')) {
        // For example, "12,x,0,12" gives just the map 12.
        if (const int id = SharedUtility::ParseIntOr(piece, 0); id > 0) {
            maps.emplace(id);
        }
    }
    return maps;
}

void CheckRefreshCache(MapIDType activeMap) {
    State& state = Current();
    // Noted before the early returns, so that a timer already running refreshes for the newest
    // map.
    state.ActiveMap = activeMap;
    if (KelvPlayerVM::CurrentOrNull() == nullptr || state.PendingRefreshCache) {
        return;
    }
    if (state.LastRefreshedCache &&
        TimeZk::Now() - *state.LastRefreshedCache < TimeSpan::FromMinutes(MinutesBetweenRefreshes)) {
        return;
    }
    state.PendingRefreshCache = true;
    TimerVM::Delay("KelvMapsCacheManager-DontPauseTests", RefreshDelayMS, [] {
        State& fired = Current();
        fired.PendingRefreshCache = false;
        fired.LastRefreshedCache = TimeZk::Now();
        if (KelvPlayerVM::CurrentOrNull() != nullptr) {
            Refresh();
        }
    });
}

void Refresh() {
    const KelvPlayer& player = KelvPlayerVM::Current();
    const HashSet<MapIDType> wanted = WantedMaps(player);
    PinnedMapsVM::KelvPin.Set(wanted);

    const LocalStorageVM::Bucket bucket = LocalStorageVM::SharedBucket();
    // Must be read before the key is overwritten below, or the old list would equal the new one
    // and nothing would ever be deleted.
    const HashSet<MapIDType> previous =
        ParseStoredList(LocalStorageVM::GetStringOr(*bucket, std::string(StoredKey), ""));
    const std::vector<MapIDType> wantedList = Sorted(wanted);
    bucket->SetValue(std::string(StoredKey), Joined(wantedList));

    std::vector<MapIDType> toAdd;
    for (const MapIDType map : wantedList) {
        // A map that lacks either its details or its drawings goes through the whole download
        // again.
        if (!MapDetailsCacheManager::IsInCache(map, true) || !VisionCacheManager::IsInCache(map, true)) {
            toAdd.push_back(map);
        }
    }
    const HashSet<MapIDType> pinned = PinnedMapsVM::Union();
    std::vector<MapIDType> toDel;
    for (const MapIDType map : Sorted(previous)) {
        // With 3, 5 and 8 stored before, 5 and 9 wanted now and 8 pinned, just 3 is deleted.
        if (!wanted.contains(map) && !pinned.contains(map)) {
            toDel.push_back(map);
        }
    }
    LoggingVM::Log(kArea, "Refresh found map list of {} toAdd={} toDel={} _activeMap={}", Joined(wantedList),
                   Joined(toAdd), Joined(toDel), Current().ActiveMap ? Current().ActiveMap->ToString() : "");

    MapDetailsCacheManager::RemoveFromLocalStorage(toDel);
    VisionCacheManager::RemoveFromLocalStorage(toDel);
    if (toAdd.empty()) {
        LoggingVM::Log(kArea, "All of toAdd are already in details+vision cache.  Done.");
        return;
    }
    FetchInTurn(std::deque<MapIDType>(toAdd.begin(), toAdd.end()), std::make_shared<std::vector<MapDetails>>());
}

// The list in storage stays, so the next refresh still knows which copies it may have to remove.
void Reset() {
    Current() = {};
}

}  // namespace quorvel::KelvMapsCacheManager
