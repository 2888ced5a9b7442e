/*
 * Finds a map's drawing and decodes it for the view that asked. TryGetVision packs the request
 * into a Lookup, which each step hands on to the next until one calls Succeed or Failed.
 * Compressed drawings are shared through the run-wide Memory, while the decoded ones go only to
 * the caller. Init must run first, since choosing the kind of drawing and decoding it both go
 * through the client's hooks. A separate path fetches drawings ahead of time into device storage
 * and bypasses Memory.
 */
#include "shared/viewmodels/caches/vision_cache.hpp"

#include <algorithm>
#include <deque>

#include "shared/foundation/codecs/compression_utility.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/core/enum_names.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/markup/rich_text.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/protocol/requests/map_requests.hpp"
#include "shared/viewmodels/caches/cache_support.hpp"
#include "shared/viewmodels/caches/map_details_cache.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/facades/files.hpp"
#include "shared/viewmodels/storage/local_storage_vm.hpp"

namespace quorvel::VisionCacheManager {
namespace {

constexpr CacheLog Log{"VisionCacheManager"};

// Everything that one request needs. The asynchronous steps copy it into their callbacks, so it
// outlives the call that created it.
struct Lookup {
    StackRef Stack;
    std::shared_ptr<const MapDetails> Map;
    MapVisionType Type;
    std::optional<std::string> ContinueWaitDialogWith;
    GotVision Done;
    Failure Failed;

    // Each successful path ends here, whichever source supplied the drawing. Failures call Failed
    // directly and so never open the continuing wait.
    void Succeed(const VisionPtr& vision) const {
        if (ContinueWaitDialogWith) {
            WaitDialogVM::Start(Stack, *ContinueWaitDialogWith);
        }
        Done(vision);
    }
};

struct State {
    Hooks Client;
    /// Still compressed: a decoded drawing is many times the size, and belongs to the view that shows it.
    Dictionary<MapIDType, Dictionary<MapVisionType, Bytes>> Memory;
};

// The pointer leads into Memory, so it must not be kept across a change to that cache.
const Bytes* FindInMemory(MapIDType mapID, MapVisionType type) {
    const auto& memory = RunState<State>().Memory;
    return memory.contains(mapID) && memory.at(mapID).contains(type) ? &memory.at(mapID).at(type) : nullptr;
}

void Remember(const Lookup& lookup, Bytes compressed) {
    // Desktop drawings are never put in memory, so each request for one starts with the built-in
    // files.
    if (lookup.Type != MapVisionType::Desktop) {
        RunState<State>().Memory[lookup.Map->ID][lookup.Type] = std::move(compressed);
    }
}

bool IsOnDevice(MapIDType mapID, MapVisionType type) {
    return LocalStorageVM::SharedBucket()->ValueExists(CacheKey(mapID, type));
}

/// A map that the device has no room for can still be shown.
void TryStoreOnDevice(const std::string& key, const Bytes& compressed) {
    try {
        Log("Storing vision on disk");
        // The bytes are already compressed, so storage is told not to compress them again.
        LocalStorageVM::SharedBucket()->SetValue(key, compressed, /*suppressCompression*/ true);
    } catch (const std::exception& error) {
        Log("Skipping vision cache due to {}", error.what());
    }
}

void DeleteFromDevice(MapIDType mapID) {
    for (const MapVisionType type : {MapVisionType::UCustom, MapVisionType::UCustomSplit, MapVisionType::ThreeD}) {
        LocalStorageVM::SharedBucket()->DeleteValue(CacheKey(mapID, type));
    }
}

// The failure arrives only as text, so the kind of error is read from its wording. "No Internet
// connection" becomes CouldNotConnect, while "timeout" becomes VisionMissing with the text
// "DownloadMapFailed reason=timeout".
ServerException DownloadError(const std::string& reason) {
    if (ContainsIgnoreCase(reason, "no internet connection") || ContainsIgnoreCase(reason, "s=0 response=null")) {
        return ServerException(ErrorTypes::CouldNotConnect);
    }
    return ServerException(ErrorTypes::VisionMissing, "DownloadMapFailed reason=" + reason);
}

void FinishDownload(const Lookup& lookup, Bytes compressed) {
    if (compressed.empty()) {
        Log("Downloaded vision has 0 bytes, failing");
        return lookup.Failed(ServerException(ErrorTypes::VisionMissing, "Downloaded vision has 0 bytes"));
    }
    Log("Downloaded {} vision of {} length={}", EnumName(lookup.Type), lookup.Map->ID, compressed.size());
    // Decoding comes before storing: damaged data throws here and reaches neither the device nor
    // memory.
    const VisionPtr vision = Deserialize(compressed, lookup.Type);
    if (ConfigurationVM::SaveMapsOnDisk()) {
        TryStoreOnDevice(CacheKey(lookup.Map->ID, lookup.Type), compressed);
    }
    // This moves the bytes away, so it has to follow the write to the device, which still reads
    // them.
    Remember(lookup, std::move(compressed));
    lookup.Succeed(vision);
}

void Download(const Lookup& lookup) {
    if (!ConfigurationVM::HasServer()) {
        return lookup.Failed(ServerException(ErrorTypes::CouldNotConnect));
    }
    // When the hook is set, it replaces the download for every kind but Desktop. Its result goes
    // straight to Succeed, without passing through Remember or TryStoreOnDevice.
    if (const auto& make = RunState<State>().Client.MakeOnDevice; make && lookup.Type != MapVisionType::Desktop) {
        Log("Making {} vision of {} on the device", EnumName(lookup.Type), lookup.Map->ID);
        return make(
            lookup.Stack, lookup.Map, lookup.Type, [lookup](const VisionPtr& vision) { lookup.Succeed(vision); },
            lookup.Failed);
    }
    const MapDetails& map = *lookup.Map;
    const std::string url = MapUrl(map, lookup.Type);
    // The map may have no family, in which case the dialog shows an empty name.
    const std::string name = map.FamilyForClient ? map.FamilyForClient->Name : "";
    Log("Getting vision {} from server url={} type={}", map.ID, url, EnumName(lookup.Type));
    WaitDialogVM::Start(lookup.Stack, fmt::format("Downloading map \"{}\"...", RichTextUtility::Literal(name)));
    HttpVM::Get(
        lookup.Stack, url,
        [lookup](Bytes compressed) {
            // The wait is closed before the data is handled, because decoding may throw and
            // Succeed may open a wait of its own.
            WaitDialogVM::Stop(lookup.Stack, "DownloadMap");
            FinishDownload(lookup, std::move(compressed));
        },
        [lookup](const std::string& reason) {
            WaitDialogVM::Stop(lookup.Stack, "DownloadMapFailed");
            Log("DownloadMapFailed reason={} MapID={}", reason, lookup.Map->ID);
            lookup.Failed(DownloadError(reason));
        });
}

// An exception while reading or decoding gives null, which UseCopy takes as a reason to download
// the map.
VisionPtr TryReadFromDevice(const Lookup& lookup) {
    try {
        auto stored = LocalStorageVM::SharedBucket()->Get<Bytes>(CacheKey(lookup.Map->ID, lookup.Type));
        // LookOnDevice saw the copy, but a revision request to the server may have come in
        // between.
        Assert::Fatal(stored, "The stored vision is gone");
        VisionPtr vision = Deserialize(*stored, lookup.Type);
        // Only bytes that have just been decoded successfully are remembered. They are moved, so
        // this must come after Deserialize.
        Remember(lookup, std::move(*stored));
        return vision;
    } catch (const std::exception&) {
        ErrorHandlerVM::RecordDebugString("Deserialize of map vision failed, downloading full map");
        return nullptr;
    }
}

void UseCopy(const Lookup& lookup, std::optional<int> serverRevision) {
    // Memory is searched again instead of being passed along, since it may have changed while the
    // server was being asked for the revision.
    const Bytes* inMemory = FindInMemory(lookup.Map->ID, lookup.Type);
    const std::string_view source = inMemory ? "memory" : "disk";
    const VisionPtr vision = inMemory ? Deserialize(*inMemory, lookup.Type) : TryReadFromDevice(lookup);
    if (!vision) {
        return Download(lookup);
    }
    // No revision means that the check was skipped. Otherwise any difference counts, not only a
    // higher number: with 8 on the server and 7 in the copy, the copy is dropped and the map
    // downloaded.
    if (serverRevision && *serverRevision != vision->GetVisionRevision()) {
        Log("Vision cache in {} is out of date (got {} from server when we had {})", source, *serverRevision,
            vision->GetVisionRevision());
        ClearVisionCache(lookup.Map->ID, /*memoryOnly*/ !inMemory);
        return Download(lookup);
    }
    Log("Using vision from {}", source);
    lookup.Succeed(vision);
}

void UseCopyIfCurrent(const Lookup& lookup) {
    // A published map's copy is used without contacting the server, so it also opens offline. Any
    // other map costs one request for the revision, and an error in the reply fails the lookup.
    if (IsPublished(*lookup.Map)) {
        Log("Skipping revision check since state is {}", EnumName(lookup.Map->StateForClient));
        return UseCopy(lookup, std::nullopt);
    }
    Log("Checking cached vision revision...");
    Message::GetVisionRevisionAsync(
        lookup.Map->ID, lookup.Type,
        WaitDialogVM::During(lookup.Stack, "Checking cache...", "GetVisionRevision", [lookup](Reply<int> reply) {
            reply.Error ? lookup.Failed(*reply.Error) : UseCopy(lookup, reply.Value);
        }));
}

void LookOnDevice(const Lookup& lookup) {
    if (!IsOnDevice(lookup.Map->ID, lookup.Type)) {
        return Download(lookup);
    }
    Log("Map is in disk cache");
    UseCopyIfCurrent(lookup);
}

void LookInResources(const Lookup& lookup) {
    const std::string path = fmt::format("Maps/{}.vision", lookup.Map->ID);
    Log("TryGetFromResource mapID={} resourcePath={}", lookup.Map->ID, path);
    ResourcesVM::TryGetBinary(lookup.Stack, path, [lookup](std::optional<Bytes> builtIn) {
        if (builtIn) {
            // Built-in drawings are not compressed, hence DeserializeReader and not Deserialize.
            // They are not put in memory either.
            return lookup.Succeed(DeserializeReader(*builtIn, lookup.Type));
        }
        Log("{} was not in resource", lookup.Map->ID);
        LookOnDevice(lookup);
    });
}

bool CanMakeFromResources(MapIDType mapID) {
    // The hook is optional, so it is tested before anything relies on calling it.
    return RunState<State>().Client.MakeBuiltInVision && ResourcesVM::IsMapDetailsAndVisionInResources(mapID);
}

/// So that a built-in map opens offline whichever kind of drawing the player prefers.
void MakeFromResources(const Lookup& lookup) {
    const std::string path = fmt::format("Maps/{}_drawing.bin", lookup.Map->ID);
    ResourcesVM::TryGetBinary(lookup.Stack, path, [lookup](std::optional<Bytes> commands) {
        if (!commands) {
            return LookOnDevice(lookup);
        }
        lookup.Succeed(RunState<State>().Client.MakeBuiltInVision(*lookup.Map, *commands, lookup.Type));
    });
}

// Holds copies of what a fetch needs, because the fetches go on after the caller's span of maps
// may be gone.
struct Prefetch {
    MapIDType MapID;
    MapVisionType Type;
    std::string Url;
};

// Each finished fetch calls this again with the rest of the queue. With maps 5, 8 and 9 queued and
// 5 already on the device, 5 is skipped, 8 is fetched, and 9 is looked at only when 8 has arrived.
void PrefetchInTurn(std::deque<Prefetch> queue) {
    for (; !queue.empty() && IsOnDevice(queue.front().MapID, queue.front().Type); queue.pop_front()) {
        Log("Skipping force of {} since it's already in cache", queue.front().MapID);
    }
    if (queue.empty()) {
        return;
    }
    const Prefetch next = queue.front();
    queue.pop_front();
    Log("Force-getting vision {} from server url={}", next.MapID, next.Url);
    HttpVM::Get(
        {}, next.Url,
        [next, queue](const Bytes& compressed) {
            Log("Force-got vision of {} length={}", next.MapID, compressed.size());
            // A damaged drawing kept for playing offline would stand for the map until it is removed.
            try {
                // The decoded result is discarded: this call only tests that the data can be read
                // before it is stored.
                Deserialize(compressed, next.Type);
                TryStoreOnDevice(CacheKey(next.MapID, next.Type), compressed);
            } catch (const std::exception& error) {
                Log("Not keeping the damaged vision of {}: {}", next.MapID, error.what());
            }
            // This also runs after a damaged drawing, so one bad file does not hold up the rest.
            // Only a failed request ends the queue.
            PrefetchInTurn(queue);
        },
        [next](const std::string& reason) { Log("Force-getting vision {} failed with {}", next.MapID, reason); });
}

// The letters keep the different kinds of drawing of one map under separate keys. Desktop has
// none.
std::string_view KeyLetters(MapVisionType type) {
    switch (type) {
        case MapVisionType::UCustom: return "_C";
        case MapVisionType::UCustomSplit: return "_S";
        case MapVisionType::ThreeD: return "_V";
        case MapVisionType::Desktop: break;
    }
    return "";
}

/// A decoder's message may quote the data, which can hold any bytes: those that are not printable text are written as
/// their values, and a long message is cut.
std::string Printable(std::string_view message) {
    constexpr std::size_t kMostBytes = 500;
    std::string shown;
    // The limit is tested before each character and counts the written form, so the result can run
    // slightly over. At 499 bytes, one more escaped byte adds four characters and makes 503.
    for (std::size_t offset = 0; offset < message.size() && shown.size() < kMostBytes;) {
        const std::size_t start = offset;
        const char32_t character = NextCodePoint(message, offset);
        // NextCodePoint has moved offset past the character, so start to offset is exactly the
        // sequence to judge and to copy.
        const bool valid = IsValidUtf8(message.substr(start, offset - start));
        if (!valid || SharedUtility::IsControlCharacter(character)) {
            for (std::size_t at = start; at < offset; ++at) {
                // The cast gives a value from 0 to 255 whether or not char is signed, so the byte
                // 0xFF is written as \xFF.
                shown += fmt::format("\\x{:02X}", static_cast<unsigned char>(message[at]));
            }
        } else {
            shown.append(message.substr(start, offset - start));
        }
    }
    return shown;
}

/// Whatever goes wrong while decoding, the data is to blame.
template <class Decode>
auto BlameData(const Decode& decode) {
    try {
        return decode();
    } catch (const std::exception& error) {
        throw DownloadedFileCorruptException(fmt::format("Error deserializing vision {}", Printable(error.what())));
    }
}

}  // namespace

void Init(Hooks hooks) {
    // Replaces the hooks and leaves the drawings in Memory as they are.
    RunState<State>().Client = std::move(hooks);
}

void TryGetVision(StackRef stack, std::shared_ptr<const MapDetails> map,
                  std::optional<std::string> continueWaitDialogWith, GotVision done, Failure failure) {
    Log("TryGetVision mapID={} rev={} urev={}", map->ID, map->VisionRevision, map->UVisionRevision);
    // The kind is chosen once and carried in the Lookup, so all later steps agree on it even if
    // the player's preference changes meanwhile.
    const MapVisionType type = VisionType(map.get());
    const Lookup lookup{stack, map, type, std::move(continueWaitDialogWith), std::move(done), std::move(failure)};
    if (FindInMemory(map->ID, type)) {
        Log("Map {} is in memory cache", map->ID);
        UseCopyIfCurrent(lookup);
    } else if (type == MapVisionType::Desktop || type == MapVisionType::UCustom) {
        // These kinds are looked for as finished drawings. The others have to be made from a
        // built-in map's drawing commands, and both routes go on to the device if the file is
        // absent.
        LookInResources(lookup);
    } else if (CanMakeFromResources(map->ID)) {
        MakeFromResources(lookup);
    } else {
        LookOnDevice(lookup);
    }
}

MapVisionType VisionType(const MapDetails* mapOpt) {
    const auto& choose = RunState<State>().Client.VantorVisionType;
    Assert::Fatal(choose, "VantorVisionType not initialized");
    const MapVisionType type = choose(mapOpt);
    // Without a server, only a map whose drawing can be made from resources keeps the preferred
    // kind. If the hook chooses ThreeD for any other map, or for no map at all, the answer is
    // UCustom.
    const bool isToBeHad = ConfigurationVM::HasServer() || (mapOpt && CanMakeFromResources(mapOpt->ID));
    return isToBeHad ? type : MapVisionType::UCustom;
}

std::string CacheKey(MapIDType mapID, MapVisionType type) {
    // With binary version 4, map 12 has the key "MapVision_V_4_12" for ThreeD and "MapVision_4_12"
    // for Desktop. A change of version makes older entries unreachable. The map's revision is not
    // part of the key, so a newer drawing overwrites the older one.
    return fmt::format("MapVision{}_{}_{}", KeyLetters(type), MapDetails::BinaryVersion(type), mapID);
}

std::string MapUrl(const MapDetails& map, MapVisionType type) {
    return ConfigurationVM::Settings().DynamicCDNHttpRoot + MapDetails::BinaryPath(map.ID, map.Revision(type), type);
}

VisionPtr Deserialize(ByteSpan compressed, MapVisionType type) {
    // Only decompression is wrapped here, because DeserializeReader wraps its own reading.
    // Wrapping both would put the error prefix on the message twice.
    return DeserializeReader(BlameData([&] { return CompressionUtility::DecompressBytes(compressed); }), type);
}

VisionPtr DeserializeReader(ByteSpan uncompressed, MapVisionType type) {
    VisionPtr vision = BlameData([&] { return RunState<State>().Client.ReadVision(uncompressed, type); });
    // Checked once here, so that users of the vision need not test each sprite for null.
    if (SharedUtility::Contains(vision->GetSprites(), nullptr)) {
        throw DownloadedFileCorruptException("Vision sprite is null");
    }
    return vision;
}

bool IsInCache(MapIDType mapID, bool permanentCacheOnly) {
    // The details may not be at hand, in which case VisionType gets null and chooses for maps in
    // general.
    const MapVisionType type = VisionType(MapDetailsCacheManager::TryGetSynchronous(mapID).get());
    return (!permanentCacheOnly && FindInMemory(mapID, type)) || ResourcesVM::IsMapDetailsAndVisionInResources(mapID) ||
           IsOnDevice(mapID, type);
}

std::vector<MapIDType> MapsInMemory() {
    // The IDs are copied out, so a caller can clear entries while looping over the result.
    return SharedUtility::ToVector(Keys(RunState<State>().Memory));
}

void ClearVisionCache(MapIDType mapID, bool memoryOnly) {
    Log("ClearVisionCache of {}", mapID);
    // Memory loses all kinds of the map's drawing in either case. The flag only decides whether
    // the device's copies go too.
    RunState<State>().Memory.erase(mapID);
    if (!memoryOnly) {
        DeleteFromDevice(mapID);
    }
}

void ClearMemory() {
    Log("ClearMemory");
    RunState<State>().Memory.clear();
}

void DownloadAndForceCacheInLocalStorage(std::span<const MapDetails> maps) {
    std::deque<Prefetch> queue;
    for (const MapDetails& map : maps) {
        // Built-in maps already open offline, so they are not queued.
        if (!ResourcesVM::IsMapDetailsAndVisionInResources(map.ID)) {
            const MapVisionType type = VisionType(&map);
            queue.push_back({map.ID, type, MapUrl(map, type)});
        }
    }
    PrefetchInTurn(std::move(queue));
}

void RemoveFromLocalStorage(std::span<const MapIDType> mapIDs) {
    if (!ConfigurationVM::SaveMapsOnDisk()) {
        // Only the device's copies are deleted. A drawing still in memory remains usable for this
        // run.
        std::ranges::for_each(mapIDs, DeleteFromDevice);
    }
}

}  // namespace quorvel::VisionCacheManager
