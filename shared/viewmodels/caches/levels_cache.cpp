/*
 * Looks up level templates and keeps a chosen set of non-built-in levels, with their maps and
 * vision, in local storage. TryGetLevel tries the built-in templates, then the device, then the
 * server. Refresh works out from the player's progress which levels to keep and gives them to
 * SetCache, which pins their maps, removes what is no longer wanted and downloads what is missing;
 * Store then writes the reply. The stored keys are themselves the record of which levels are held,
 * so there is no separate index to keep in step.
 */
#include "shared/viewmodels/caches/levels_cache.hpp"

#include <algorithm>

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/collections/joins.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/protocol/requests/level_requests.hpp"
#include "shared/protocol/requests/template_requests.hpp"
#include "shared/singleplayer/levels/level_progression.hpp"
#include "shared/singleplayer/levels/non_built_in_level_data.hpp"
#include "shared/viewmodels/caches/cache_support.hpp"
#include "shared/viewmodels/caches/map_details_cache.hpp"
#include "shared/viewmodels/caches/pinned_maps.hpp"
#include "shared/viewmodels/caches/vision_cache.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/singleplayer/level_results.hpp"
#include "shared/viewmodels/storage/local_storage_vm.hpp"

namespace quorvel::LevelsCacheManager {
namespace {

using namespace SharedUtility;

constexpr CacheLog Log{"LevelsCacheManager"};
constexpr std::string_view kKeyPrefix = "LevelsCacheManager_";
constexpr int kLevelsAhead = 5;

/// A copy that does not decode is deleted, so that the level is fetched again.
std::optional<GameTemplate> TryReadFromDevice(TemplateIDType levelID) {
    const LocalStorageVM::Bucket bucket = LocalStorageVM::VersionSpecificBucket();
    try {
        const auto stored = bucket->Get<Bytes>(Key(levelID));
        return stored ? std::optional(DeserializeBinaryHelper<GameTemplate>(*stored)) : std::nullopt;
    } catch (const std::exception& error) {
        Log("Deleting stored level {}, which does not decode: {}", levelID, error.what());
        bucket->DeleteValue(Key(levelID));
        return std::nullopt;
    }
}

// The bucket is shared with other data, such as the map details, so the prefix decides which keys
// are levels. Changing the prefix would leave the old entries unseen by SetCache.
std::vector<TemplateIDType> StoredLevels() {
    std::vector<TemplateIDType> levels;
    for (const std::string& key : LocalStorageVM::VersionSpecificBucket()->EnumerateKeys()) {
        if (key.starts_with(kKeyPrefix)) {
            levels.push_back(IDFromKey(key));
        }
    }
    return levels;
}

std::vector<TemplateIDType> Without(std::span<const TemplateIDType> levels, std::span<const TemplateIDType> others) {
    return Where(levels, [&](TemplateIDType level) { return !Contains(others, level); });
}

// The result is a set, so levels that share a map name it once. A level that NonBuiltInLevelData
// does not know adds no map.
HashSet<MapIDType> MapsOf(std::span<const TemplateIDType> levelIDs) {
    HashSet<MapIDType> maps;
    for (const TemplateIDType levelID : levelIDs) {
        if (const NonBuiltInLevelData* level = NonBuiltInLevelData::TryGet(levelID)) {
            maps.insert(level->MapID);
        }
    }
    return maps;
}

void Remove(std::span<const TemplateIDType> levelIDs) {
    for (const TemplateIDType levelID : levelIDs) {
        LocalStorageVM::VersionSpecificBucket()->DeleteValue(Key(levelID));
    }
    // A map may belong to a level that stays, or be pinned for another reason, so pinned maps are
    // spared. If levels 4 and 5 share a map and just 4 is removed, the pin that SetCache has set
    // for 5 keeps that map.
    const HashSet<MapIDType> pinned = PinnedMapsVM::Union();
    const std::vector<MapIDType> maps = Where(MapsOf(levelIDs), [&](MapIDType map) { return !pinned.contains(map); });
    MapDetailsCacheManager::RemoveFromLocalStorage(maps);
    VisionCacheManager::RemoveFromLocalStorage(maps);
}

void Store(Reply<std::optional<GetFullLevelsReturn>> reply) {
    // Require raises an error before anything is written, so after a failed fetch the levels still
    // count as missing and the next SetCache asks for them again.
    const GetFullLevelsReturn& full = reply.Require();
    Log("GetFullLevels returned {} levels and {} maps", full.Levels.size(), full.Maps.size());
    for (const auto& [levelID, level] : full.Levels) {
        LocalStorageVM::VersionSpecificBucket()->SetValue(Key(levelID), SerializeBinaryHelper(*level));
    }
    const std::vector<MapDetails> maps = Select(Values(full.Maps), [](const auto& map) { return *map; });
    MapDetailsCacheManager::ForceCacheInLocalStorage(maps);
    VisionCacheManager::DownloadAndForceCacheInLocalStorage(maps);
}

}  // namespace

void TryGetLevel(StackRef stack, TemplateIDType levelID, std::function<void(std::optional<GameTemplate>)> cont) {
    if (GameTemplate::IsBuiltIn(levelID)) {
        const LazyLoadGameTemplate* builtIn = BuiltInTemplate::TryGetBuiltInTemplate(levelID);
        // An ID in the built-in range is answered here even if no template is found, without
        // asking the device or the server.
        return cont(builtIn ? std::optional(builtIn->Template()) : std::nullopt);
    }
    if (std::optional<GameTemplate> stored = TryReadFromDevice(levelID)) {
        return cont(std::move(stored));
    }
    // A level fetched this way goes straight to the callback and is not stored; storing is left to
    // SetCache.
    Message::GetTemplateAsync(levelID, /*speLevel*/ true,
                              WaitDialogVM::During(stack, "Getting level...", "TryGetLevel",
                                                   [cont](Reply<std::optional<GameTemplate>> reply) {
                                                       // An unknown level is an answer and not an error: it
                                                       // skips the throw and passes on the empty value.
                                                       // Other errors are raised, and then the callback
                                                       // does not run.
                                                       if (!reply.Is(ErrorTypes::GameTemplateKeyNotFound)) {
                                                           reply.ThrowIfError();
                                                       }
                                                       cont(std::move(reply.Value));
                                                   }));
}

bool IsInCache(TemplateIDType levelID) {
    return LocalStorageVM::VersionSpecificBucket()->ValueExists(Key(levelID));
}

void Refresh(StackRef stack) {
    SPEManager::PathSPEData(stack, [](const SPEData& data) {
        const std::span<const TemplateIDType> path = LevelProgression::Levels();
        // The search runs backwards from the end of the path, and base() turns the hit into the
        // position just after it. If the furthest level won or skipped is at index 3, next is at 4
        // and the log shows 3; gaps before it do not matter. If none was won or skipped, next is
        // the start of the path and the log shows -1.
        const auto next = std::find_if(path.rbegin(), path.rend(), [&](TemplateIDType level) {
                              return data.HasWonOrSkipped(level);
                          }).base();
        // The five are taken first and filtered afterwards, so built-in levels use up places: two
        // built-in ones among the next five leave three to cache.
        const std::vector<TemplateIDType> wanted =
            Where(std::span(next, path.end()) | std::views::take(kLevelsAhead), NonBuiltInLevelData::TryGet);
        Log("highestWonOrSkipped={} toCache={}", next - path.begin() - 1, JoinToStrings(wanted, ","));
        SetCache(wanted);
    });
}

void SetCache(std::span<const TemplateIDType> levelIDs) {
    // The pins have to be set before Remove runs, because it reads them to decide which maps may
    // go.
    PinnedMapsVM::QuorcPin.Set(MapsOf(levelIDs));
    const std::vector<TemplateIDType> stored = StoredLevels();
    // With 4, 5 and 6 stored and 5, 6 and 7 wanted, 4 is deleted, 7 is fetched, and 5 and 6 are
    // left as they are.
    const std::vector<TemplateIDType> toDelete = Without(stored, levelIDs);
    const std::vector<TemplateIDType> toAdd = Without(levelIDs, stored);
    Log("SetCache on {} toDelete={} toAdd={}", JoinToStrings(levelIDs, ","), JoinToStrings(toDelete, ","),
        JoinToStrings(toAdd, ","));
    Remove(toDelete);
    // Old levels are removed even without a server; just the download depends on one.
    if (!toAdd.empty() && ConfigurationVM::HasServer()) {
        Message::GetFullLevelsAsync(toAdd, Store);
    }
}

std::string Key(TemplateIDType levelID) {
    return fmt::format("{}{}", kKeyPrefix, levelID);
}

// The inverse of Key: "LevelsCacheManager_42" gives 42. The two have to change together, since
// StoredLevels recovers the IDs from the keys.
TemplateIDType IDFromKey(std::string_view key) {
    return TemplateIDType(ParseInt(RemoveFromStartOfString(key, kKeyPrefix)));
}

}  // namespace quorvel::LevelsCacheManager
