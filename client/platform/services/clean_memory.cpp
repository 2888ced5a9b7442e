/*
 * Destroys scene objects that nothing owns and drops cached maps that nothing uses. Other code
 * supplies the knowledge through the shared hooks: `CleanRoot` asks `IsOwned` about each
 * candidate, and `CleanMaps` raises an event to gather the maps in use. The two passes do not
 * depend on each other.
 */
#include "client/platform/services/clean_memory.hpp"

#include "client/platform/logging/logging.hpp"
#include "engine/scene/object.hpp"
#include "engine/scene/stage.hpp"
#include "shared/foundation/collections/joins.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/viewmodels/caches/map_details_cache.hpp"
#include "shared/viewmodels/caches/pinned_maps.hpp"
#include "shared/viewmodels/caches/vision_cache.hpp"

namespace quorvel::CleanMemory {
namespace {

using SharedUtility::JoinToStrings;

// Looks at direct children only, and leaves the root itself in place.
void CleanWorldRoot(const engine::Object& root) {
    for (engine::Object* child : root.Children()) {
        if (!Installed().IsOwned(*child)) {
            Logging::Log("CleanRoot", "Deleting object {} in {}", child->Name(), root.Name());
            child->Destroy();
        }
    }
}

HashSet<MapIDType> MapsToKeep(const std::vector<MapIDType>& preserveMaps) {
    HashSet<MapIDType> keep(preserveMaps.begin(), preserveMaps.end());
    // Handlers add to the set by reference, so a map that is named by several sources is simply
    // kept once.
    Installed().CollectMapsInUse.Raise(keep);
    for (const MapIDType map : PinnedMapsVM::Union()) {
        keep.insert(map);
    }
    return keep;
}

}  // namespace

Hooks& Installed() {
    return RunState<Hooks>();
}

void CleanRoot() {
    // Without `IsOwned` there is no telling what to spare, and calling the empty function would
    // throw.
    if (Installed().DontCleanRoot || !Installed().IsOwned) {
        return;
    }
    // A copy of the list, so that destroying a root cannot disturb the loop below.
    const std::vector<engine::Object*> roots = engine::Stage::Current().Roots();
    Logging::Log("CleanRoot", "Got {} root objects: {}", roots.size(),
                 JoinToStrings(roots | std::views::transform(&engine::Object::Name), ", "));
    for (engine::Object* root : roots) {
        // Such a root is never destroyed here, owned or not; only its unowned children go.
        if (root->Name().starts_with("WorldRoot_SC_")) {
            CleanWorldRoot(*root);
        } else if (!Installed().IsOwned(*root)) {
            Logging::Log("CleanRoot", "Deleting root object {}", root->Name());
            root->Destroy();
        }
    }
}

void CleanMaps(const std::vector<MapIDType>& preserveMaps) {
    const HashSet<MapIDType> keep = MapsToKeep(preserveMaps);
    const std::vector<MapIDType> visions = VisionCacheManager::MapsInMemory();
    const std::vector<MapIDType> details = MapDetailsCacheManager::MapsInMemory();
    // The maps of both caches, less those to keep: with visions 1 and 2, details 2 and 3, and 2 in
    // use, maps 1 and 3 are removed.
    HashSet<MapIDType> remove(visions.begin(), visions.end());
    remove.insert(details.begin(), details.end());
    for (const MapIDType map : keep) {
        remove.erase(map);
    }
    Logging::Log("CleanMaps", "MapsInUse={} visionCache={} detailsCache={} removingFromCache={}",
                 JoinToStrings(keep, ","), JoinToStrings(visions, ","), JoinToStrings(details, ","),
                 JoinToStrings(remove, ","));
    for (const MapIDType map : remove) {
        // Both caches are told to drop the map even if only one held it. The flags differ on
        // purpose of scope: the vision cache is cleared in memory only, the details cache is not
        // so limited.
        MapDetailsCacheManager::ClearCache(map, /*memoryOnly*/ false);
        VisionCacheManager::ClearVisionCache(map, /*memoryOnly*/ true);
    }
}

}  // namespace quorvel::CleanMemory
