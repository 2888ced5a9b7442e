/*
 * Holds one list of maps for the whole run, together with the IDs that the current player may not
 * use and a flag for where the list came from. GetMaps answers from that state if it suits the
 * caller and otherwise asks the server, with the built-in file as a possible fallback. Both
 * sources pass through Keep and then HandOver. That order matters: the locks are computed from the
 * stored list, and the filter in HandOver needs the locks.
 */
#include "shared/viewmodels/caches/maps_cache.hpp"

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/protocol/requests/map_requests.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/facades/files.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel::MapsCacheManager {
namespace {

// An empty AllMaps means that nothing is loaded, which differs from a loaded list with no maps.
// LockedMaps is derived from AllMaps and the current player, so it must be recomputed when either
// changes.
struct State {
    std::optional<std::vector<MapInfo>> AllMaps;
    HashSet<MapIDType> LockedMaps;
    bool FromResources = false;
};

void HandOver(const GotMaps& gotMaps) {
    // The list is dereferenced without a check, so callers must have stored one first. The
    // callback takes its vectors by value and may therefore clear the cache.
    const std::vector<MapInfo>& all = *RunState<State>().AllMaps;
    gotMaps(SharedUtility::Where(all, [](const MapInfo& map) { return !MapIsLocked(map.MapID); }), all);
}

void Keep(std::vector<MapInfo> maps, bool fromResources) {
    // Assigning a whole new State also drops the locks of the previous list.
    RunState<State>() = {.AllMaps = std::move(maps), .FromResources = fromResources};
    RecalculateLockedMaps();
}

/// A count, and that many records without flags of presence.
std::vector<MapInfo> ReadBuiltInList(ByteSpan data) {
    BinaryIO reader = BinaryIO::Reader(data);
    std::vector<MapInfo> maps;
    // A count of zero or less gives an empty list.
    for (int left = reader.Read<int>(); left > 0; --left) {
        reader.Bare(maps.emplace_back());
    }
    return maps;
}

void FallBackOnBuiltInMaps(StackRef stack, const ServerException& error, const GotMaps& gotMaps) {
    ResourcesVM::TryGetBinary(stack, "Maps/infos.bin", [=](std::optional<Bytes> list) {
        if (!list) {
            // Without a built-in list, the connection error that led here is what surfaces. The
            // lambda holds its own copy of it.
            throw error;
        }
        Keep(ReadBuiltInList(*list), true);
        // Without a server nothing is amiss: the built-in maps are all that there is.
        AlertVM::DoPopupIf(
            stack, ConfigurationVM::HasServer(),
            "Could not connect to the internet to download maps.  Only built-in maps will be available.");
        HandOver(gotMaps);
    });
}

}  // namespace

void GetMaps(StackRef stack, bool loadOfflineMapsIfCNC, GotMaps gotMaps) {
    // A built-in list satisfies only callers that accept offline maps. One that passes false
    // causes a new request even though a list is loaded.
    if (IsLoaded() && (loadOfflineMapsIfCNC || !MapsFromResources())) {
        return HandOver(gotMaps);
    }
    // From here until the reply is kept, IsLoaded is false and MapIsLocked must not be called.
    ClearCache();

    const auto received = WaitDialogVM::During(stack, "Getting maps...", "EndGetMaps",
                                               [=](Reply<std::optional<std::vector<MapInfo>>> reply) {
                                                   if (loadOfflineMapsIfCNC && reply.Is(ErrorTypes::CouldNotConnect)) {
                                                       return FallBackOnBuiltInMaps(stack, *reply.Error, gotMaps);
                                                   }
                                                   Keep(std::move(reply.Require()), false);
                                                   HandOver(gotMaps);
                                               });
    if (SignIn::IsSignedIn()) {
        Message::GetMapsAuthenticatedAsync(SignIn::AuthOpt(), received);
    } else {
        Message::GetMapsAsync(received);
    }
}

bool IsLoaded() {
    return RunState<State>().AllMaps.has_value();
}

bool MapsFromResources() {
    return RunState<State>().FromResources;
}

bool MapIsLocked(MapIDType mapID) {
    Assert::Fatal(IsLoaded(), "_lockedMaps not loaded");
    return RunState<State>().LockedMaps.contains(mapID);
}

void RecalculateLockedMaps() {
    State& state = RunState<State>();
    // Nothing is lost by returning early: Keep calls this again once a list arrives.
    if (!state.AllMaps) {
        return;
    }
    // Without clearing, maps locked for the previous player would stay locked for the next one.
    state.LockedMaps.clear();
    for (const MapInfo& map : *state.AllMaps) {
        if (!HasMapPermission(map.UnlockLevel, SignIn::CurrentPlayerOpt())) {
            state.LockedMaps.insert(map.MapID);
        }
    }
}

void ClearCache() {
    RunState<State>() = {};
}

}  // namespace quorvel::MapsCacheManager
