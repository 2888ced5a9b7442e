/*
 * Finds or makes the vision of a map and hands it to a continuation. PromptToMake and MakeForPlay
 * look in the shared local storage first; on a miss, Tessellate downloads the drawing, then the
 * background pictures, runs MapTessellation, and the result is stored before the caller gets it.
 * Make goes straight to Tessellate and leaves the store alone. The steps are chained through
 * callbacks that capture what they need by value, and Failures decides what an error means to the
 * designer or to a game.
 */
#include "client/map/authoring/map_tessellation_cache.hpp"

#include "client/map/vision/tessellation/map_tessellation.hpp"
#include "client/platform/application/device.hpp"
#include "client/platform/logging/error_handler.hpp"
#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/codecs/compression_utility.hpp"
#include "shared/foundation/core/exceptions.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/protocol/requests/map_design_requests.hpp"
#include "shared/viewmodels/caches/vision_cache.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/facades/files.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "shared/viewmodels/storage/local_storage_vm.hpp"

namespace quorvel::MapTessellationCache {
namespace {

constexpr std::string_view kLogArea = "MapTessellationCache";

// ID 12 at revision 3 gives "MapTessCache_12_3_True" in 3-D. A new revision has a new key, so a
// vision of an older drawing is not found for it.
std::string KeyOf(const MapDetails& map, bool is3d) {
    return fmt::format("MapTessCache_{}_{}_{}", map.ID, map.UVisionRevision, is3d ? "True" : "False");
}

/// An entry that cannot be read is dropped, or it would fail every time the map is opened.
std::shared_ptr<const VantorCustomVision> TryReadStored(const MapDetails& map, bool is3d) {
    const std::string key = KeyOf(map, is3d);
    // Reading, decompressing and parsing all end in null when they throw, which callers treat like
    // a missing entry and make the vision anew.
    try {
        const std::optional<Bytes> stored = LocalStorageVM::SharedBucket()->Get<Bytes>(key);
        if (!stored) {
            return nullptr;
        }
        LoggingVM::Log(kLogArea, "Deserializing from cache {}", key);
        return GetVantorCustomVision(CompressionUtility::DecompressBytes(*stored), VisionType(is3d));
    } catch (const std::exception& error) {
        LoggingVM::Log(kLogArea, "Dropping {}: {}", key, error.what());
        ClearCache(map, is3d);
        return nullptr;
    }
}

using Failure = std::function<void(const ServerException&)>;

// Download takes a failure to fetch the drawing, known only by a reason text. Request takes an
// error reply for the pictures, and a drawing that was refused.
struct Failures {
    std::function<void(const std::string& reason)> Download;
    Failure Request;
};

/// Downloads the drawing commands and background pictures and tessellates them.
void Tessellate(StackRef stack, std::shared_ptr<const MapDetails> map, MapDesignMetadata metadata, MapVisionType type,
                Continuation cont, Failures failed) {
    const auto gotCommands = [=](Bytes commands) {
        const auto gotPictures = [=](Reply<std::optional<std::vector<Bytes>>> reply) mutable {
            WaitDialogVM::Stop(stack, "MapTessellationCache");
            if (reply.Error) {
                return failed.Request(*reply.Error);
            }
            MapDesignMetadata design = metadata;
            design.BackgroundImageOpt = std::move(reply.Value);
            LoggingVM::Log(kLogArea, "Beginning tess");
            const auto drawing = DeserializeBinaryHelper<SvgMapCommands>(commands);
            std::shared_ptr<const VantorCustomVision> vision;
            // Only the tessellation is inside the try, so a FormatError thrown by the continuation
            // is not mistaken for a refused drawing.
            try {
                vision = MapTessellation::Go(*map, drawing, type, design);
            } catch (const FormatError& error) {
                // A drawing that would cost the device minutes or gigabytes is refused, as the server refuses it.
                LoggingVM::Log(kLogArea, "Refused to tessellate: {}", error.what());
                return failed.Request(ServerException(ErrorTypes::VisionTooBig, error.what()));
            }
            LoggingVM::Log(kLogArea, "Tess done, calling cont");
            cont(vision);
        };
        Message::GetMapBackgroundImageAsync(SignIn::AuthOpt(), map->ID, gotPictures);
    };
    const auto downloadFailed = [stack, failed](const std::string& reason) {
        WaitDialogVM::Stop(stack, "MapTessellationCacheFailed");
        failed.Download("MapTessellationCache " + reason);
    };
    // The Desktop address is used whatever `type` is; the kind matters only once
    // MapTessellation::Go runs.
    const std::string url = VisionCacheManager::MapUrl(*map, MapVisionType::Desktop);
    WaitDialogVM::Start(stack, "Tessellating map (this may take a while)");
    HttpVM::Get(stack, url, gotCommands, downloadFailed);
}

/// Gives the stored vision at once, or else tessellates one and stores it.
void FromStoreOrMade(StackRef stack, std::shared_ptr<const MapDetails> map, MapDesignMetadata metadata,
                     MapVisionType type, Continuation cont, Failures failed) {
    const bool is3d = type == MapVisionType::ThreeD;
    if (const auto stored = TryReadStored(*map, is3d)) {
        LoggingVM::Log(kLogArea, "Using map from cache");
        return cont(stored);
    }
    // The map is copied here, not moved, since the key is read from it in the same argument list.
    // The vision is stored before `cont` runs, so a failure in `cont` does not lose it.
    Tessellate(
        stack, map, std::move(metadata), type,
        [key = KeyOf(*map, is3d), is3d, cont](const auto& vision) {
            LocalStorageVM::SharedBucket()->SetValue(key, MapTessellation::Serialize(*vision), is3d);
            cont(vision);
        },
        std::move(failed));
}

/// The designer reports a failed download in a dialog, and treats a refused request as any other fault.
Failures InDesigner(StackRef stack) {
    return {.Download = [stack](const std::string& reason) { CouldNotConnectDialog::Show(stack, reason); },
            .Request = [](const ServerException& error) { throw error; }};
}

}  // namespace

void PromptToMake(StackRef stack, std::shared_ptr<const MapDetails> map, MapDesignMetadata metadata, bool is3d,
                  Continuation cont) {
    FromStoreOrMade(stack, std::move(map), std::move(metadata), VisionType(is3d), std::move(cont), InDesigner(stack));
}

// Neither reads nor writes the store, so it makes a fresh vision even when one is stored for this
// revision.
void Make(StackRef stack, std::shared_ptr<const MapDetails> map, MapDesignMetadata metadata, bool is3d,
          Continuation cont) {
    Tessellate(stack, std::move(map), std::move(metadata), VisionType(is3d), std::move(cont), InDesigner(stack));
}

void MakeForPlay(StackRef stack, std::shared_ptr<const MapDetails> map, MapVisionType type, Continuation cont,
                 Failure failure) {
    // Tessellate adds its own prefix to the reason, so "timeout" arrives as "DownloadMapFailed
    // reason=MapTessellationCache timeout".
    Failures failed{.Download =
                        [failure](const std::string& reason) {
                            failure(ServerException(ErrorTypes::VisionMissing, "DownloadMapFailed reason=" + reason));
                        },
                    .Request = failure};
    const bool is3d = type == MapVisionType::ThreeD;
    // A stored 3-D vision was already made with its heights, so the empty metadata goes unused and
    // a request is saved. This lookup is only a test; FromStoreOrMade reads the entry again.
    if (!is3d || TryReadStored(*map, is3d)) {
        return FromStoreOrMade(stack, std::move(map), MapDesignMetadata{}, type, std::move(cont), std::move(failed));
    }
    // The ground is raised by the designer's heightmaps, which the server hands every player of a published map.
    const MapIDType mapID = map->ID;
    // The ID is copied out beforehand because arguments are evaluated in no fixed order: the map
    // may already have moved into the callback when the ID is read.
    Message::GetMapDesignMetadataAsync(
        SignIn::AuthOpt(), mapID,
        [stack, map = std::move(map), type, cont = std::move(cont), failed = std::move(failed),
         failure](Reply<std::optional<MapDesignMetadata>> reply) mutable {
            // Going on would make a flat ground after a mere lost connection, and store it as this
            // revision's 3-D vision for later games.
            if (reply.Is(ErrorTypes::CouldNotConnect)) {
                return failure(*reply.Error);
            }
            // A map without design data of its own, or one that the server keeps from this player, lies flat.
            MapDesignMetadata metadata = reply.Error ? MapDesignMetadata{} : reply.Value.value_or(MapDesignMetadata{});
            FromStoreOrMade(stack, std::move(map), std::move(metadata), type, std::move(cont), std::move(failed));
        });
}

// Drops one entry, for the map's current revision in the given dimension; the entry for the other
// dimension stays.
void ClearCache(const MapDetails& map, bool is3d) {
    LocalStorageVM::SharedBucket()->DeleteValue(KeyOf(map, is3d));
}

MapVisionType VisionType(bool is3d) {
    if (is3d) {
        return MapVisionType::ThreeD;
    }
    // Only the flat kinds depend on what the device supports; the 3-D kind is chosen before this
    // test.
    return Utility::Supports32BitVertices() ? MapVisionType::UCustom : MapVisionType::UCustomSplit;
}

}  // namespace quorvel::MapTessellationCache
