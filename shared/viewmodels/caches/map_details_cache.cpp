/*
 * Finds a map's details and shares one immutable copy of them in memory. TryGetMap tries memory,
 * the built-in resources and the device in turn; copies from memory or the device go through
 * UseIfCurrent, which may ask the server whether they are up to date, and Download fetches what is
 * absent or outdated. Lookups for a map already on its way join a waiting list in State, and
 * FinishDownload answers them together. The other functions are wrappers around this path or
 * manage the stored copies.
 */
#include "shared/viewmodels/caches/map_details_cache.hpp"

#include <exception>

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/protocol/requests/map_requests.hpp"
#include "shared/viewmodels/caches/cache_support.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/facades/files.hpp"
#include "shared/viewmodels/storage/local_storage_vm.hpp"

namespace quorvel::MapDetailsCacheManager {
namespace {

using MapPtr = std::shared_ptr<const MapDetails>;

constexpr CacheLog Log{"MapDetailsCacheManager"};

struct Lookup {
    MapIDType MapID;
    GotMap Done;
    Failure Failed;
};

struct State {
    // A copy may be out of date, as device copies are put here before their revision is checked.
    // TryGetMap therefore checks copies from memory too.
    Dictionary<MapIDType, MapPtr> Memory;
    /// All who wait for each map that is being downloaded.
    Dictionary<MapIDType, std::vector<Lookup>> Downloading;
};

Dictionary<MapIDType, MapPtr>& Memory() {
    return RunState<State>().Memory;
}

std::string Key(MapIDType mapID) {
    return fmt::format("MapDetails_{}", mapID);
}

// Replaces the pointer and not the map behind it, so whoever holds the earlier copy can go on
// using it unchanged.
MapPtr Remember(MapIDType mapID, MapDetails map) {
    return Memory()[mapID] = std::make_shared<MapDetails>(std::move(map));
}

void StoreOnDevice(const MapDetails& map) {
    LocalStorageVM::VersionSpecificBucket()->SetValue(Key(map.ID), SerializeBinaryHelper(map));
}

// Any failure to read or decode gives null, which TryGetMap treats like a missing copy and answers
// with a download.
MapPtr TryReadFromDevice(MapIDType mapID) {
    try {
        const auto stored = LocalStorageVM::VersionSpecificBucket()->Get<Bytes>(Key(mapID));
        return stored ? Remember(mapID, MapDetails::ReadChecked(*stored)) : nullptr;
    } catch (const std::exception&) {
        ErrorHandlerVM::RecordDebugString("Deserialize of MapDetails failed, downloading full map");
        return nullptr;
    }
}

/// A map that the device has no room for can still be played.
void TryStoreOnDevice(const MapDetails& map) {
    try {
        Log("Storing MapDetails on disk");
        StoreOnDevice(map);
    } catch (const std::exception& error) {
        Log("Skipping MapDetails cache due to {}", error.what());
    }
}

/// Answers everybody, even if some of them throw.
void AnswerAll(const std::vector<Lookup>& lookups, const std::function<void(const Lookup&)>& answer) {
    std::vector<std::exception_ptr> errors;
    for (const Lookup& lookup : lookups) {
        try {
            answer(lookup);
        } catch (...) {
            errors.push_back(std::current_exception());
        }
    }
    if (errors.empty()) {
        return;
    }
    // Rethrowing makes the first error the current one, which both throw and throw_with_nested
    // need. A single error goes on unchanged; of three, the first is nested in one that reads "3
    // exceptions, throwing first".
    try {
        std::rethrow_exception(errors.front());
    } catch (...) {
        if (errors.size() == 1) {
            throw;
        }
        std::throw_with_nested(std::runtime_error(fmt::format("{} exceptions, throwing first", errors.size())));
    }
}

void FinishDownload(MapIDType mapID, Reply<std::optional<MapDetails>> reply) {
    auto& downloading = RunState<State>().Downloading;
    // The list is taken out and its entry erased before anyone is answered. A callback that asks
    // for the same map again then starts a new download, where it would otherwise join a list that
    // has already been dealt with.
    const std::vector<Lookup> waiting = std::move(downloading.at(mapID));
    downloading.erase(mapID);
    // A reply with neither error nor map becomes an error, as does a damaged map below, so that a
    // single branch tells everyone of failure and nothing bad reaches memory or the device.
    if (!reply.Error && !reply.Value) {
        reply.Error.emplace(ErrorTypes::ServerError, "The server sent no map");
    }
    if (!reply.Error) {
        if (const std::optional<std::string> damage = reply.Value->FindDamage()) {
            reply.Error.emplace(ErrorTypes::ServerError, fmt::format("The map {} is damaged: {}", mapID, *damage));
        }
    }
    Log("Map {} done downloading. {}. waiting={}", mapID,
        reply.Error ? fmt::format("err: {}", reply.Error->what()) : "success", waiting.size());
    if (reply.Error) {
        return AnswerAll(waiting, [&](const Lookup& lookup) { lookup.Failed(*reply.Error); });
    }

    // The map is moved out of the reply, so from here on it is read through the shared pointer.
    const MapPtr map = Remember(mapID, std::move(*reply.Value));
    if (ConfigurationVM::SaveMapsOnDisk()) {
        TryStoreOnDevice(*map);
    }
    AnswerAll(waiting, [&](const Lookup& lookup) { lookup.Done(map); });
}

void Download(const Lookup& lookup) {
    const MapIDType mapID = lookup.MapID;
    std::vector<Lookup>& waiting = RunState<State>().Downloading[mapID];
    // The lookup joins the list before the request is sent, so FinishDownload finds it even if the
    // reply comes at once. The first to join sends the request; a second finds a size of 2 and
    // just waits.
    waiting.push_back(lookup);
    if (waiting.size() > 1) {
        return Log("Request for map ID {} ignored since we're already downloading that map", mapID);
    }
    Log("Getting {} MapDetails from server", mapID);
    Message::GetMapDetailsAsync(mapID, [mapID](auto reply) { FinishDownload(mapID, std::move(reply)); });
}

void UseIfCurrent(const Lookup& lookup, const MapPtr& copy, std::string_view source) {
    // Captures by value, because the revision check may answer after this function has returned.
    const auto use = [=] {
        Log("Using MapDetails from {}", source);
        lookup.Done(copy);
    };
    if (IsPublished(*copy) || ResourcesVM::IsMapDetailsAndVisionInResources(lookup.MapID)) {
        Log("Skipping revision check for public map");
        return use();
    }

    Log("Checking cached MapDetails revision...");
    Message::GetLastModifiedAsync(lookup.MapID, [=](Reply<DateTime> reply) {
        // If the check itself fails, the lookup fails with that error, and the copy is not handed
        // out unchecked.
        if (reply.Error) {
            lookup.Failed(*reply.Error);
        } else if (reply.Value == copy->LastModified) {
            use();
        } else {
            Log("MapDetails cache in {} is out of date", source);
            Download(lookup);
        }
    });
}

}  // namespace

void TryGetMap(MapIDType mapID, GotMap done, Failure failure) {
    const Lookup lookup{mapID, std::move(done), std::move(failure)};
    if (const MapPtr map = TryGetSynchronous(mapID)) {
        return UseIfCurrent(lookup, map, "memory");
    }
    ResourcesVM::TryGetBinary({}, fmt::format("Maps/{}.map", mapID), [lookup](std::optional<Bytes> builtIn) {
        if (builtIn) {
            Log("Got {} from resource", lookup.MapID);
            // A map from the resources is remembered and handed over without a revision check, and
            // it comes before any copy on the device.
            lookup.Done(Remember(lookup.MapID, MapDetails::ReadChecked(*builtIn)));
        } else if (const MapPtr map = TryReadFromDevice(lookup.MapID)) {
            UseIfCurrent(lookup, map, "disk");
        } else {
            Download(lookup);
        }
    });
}

// Thrown from within AnswerAll, the error is held back until the others who wait have been
// answered.
void Raise(const ServerException& error) {
    throw error;
}

void GetMap(MapIDType mapID, GotMap done) {
    TryGetMap(mapID, std::move(done), Raise);
}

void GetMap2(StackRef stack, MapIDType mapID, GotMap done) {
    TryGetMapWaiting(stack, "Getting map...", mapID, std::move(done), Raise);
}

void TryGetMapWaiting(StackRef stack, const std::string& message, MapIDType mapID, GotMap done, Failure failure) {
    // The dialog has to start before the lookup, which may call back at once; otherwise Stop would
    // run ahead of Start. Both callbacks are wrapped, and as one of them runs, the dialog is
    // stopped once.
    WaitDialogVM::Start(stack, message);
    const auto afterWait = [stack](auto callback) {
        return [stack, callback](const auto& outcome) {
            WaitDialogVM::Stop(stack, "GetMap");
            callback(outcome);
        };
    };
    TryGetMap(mapID, afterWait(std::move(done)), afterWait(std::move(failure)));
}

MapPtr TryGetSynchronous(MapIDType mapID) {
    return Memory().contains(mapID) ? Memory().at(mapID) : nullptr;
}

// For callers that know the map is loaded: a missing one is a fatal error here, where
// TryGetSynchronous gives null. Neither checks the revision.
MapPtr GetSynchronous(MapIDType mapID) {
    Assert::Fatal(Memory().contains(mapID), "Map not in memory: {}", mapID);
    return Memory().at(mapID);
}

std::vector<MapIDType> MapsInMemory() {
    return SharedUtility::ToVector(Keys(Memory()));
}

// With permanentCacheOnly, a map held just in memory does not count, since that copy ends with the
// run.
bool IsInCache(MapIDType mapID, bool permanentCacheOnly) {
    return (!permanentCacheOnly && Memory().contains(mapID)) || ResourcesVM::IsMapDetailsAndVisionInResources(mapID) ||
           LocalStorageVM::VersionSpecificBucket()->ValueExists(Key(mapID));
}

void ClearCache(MapIDType mapID, bool memoryOnly) {
    Memory().erase(mapID);
    if (!memoryOnly) {
        RemoveFromLocalStorage(std::span(&mapID, 1));
    }
}

void ForceCacheInLocalStorage(std::span<const MapDetails> maps) {
    for (const MapDetails& map : maps) {
        // Built-in maps and those already on the device are skipped, but a map in memory is still
        // written. Unlike TryStoreOnDevice, this lets a storage error through to the caller.
        if (!IsInCache(map.ID, true)) {
            StoreOnDevice(map);
        }
    }
}

void RemoveFromLocalStorage(std::span<const MapIDType> mapIDs) {
    for (const MapIDType mapID : mapIDs) {
        LocalStorageVM::VersionSpecificBucket()->DeleteValue(Key(mapID));
    }
}

}  // namespace quorvel::MapDetailsCacheManager
