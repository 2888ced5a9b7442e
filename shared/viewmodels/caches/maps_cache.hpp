#pragma once

#include <functional>
#include <vector>

#include "shared/protocol/maps/map_info.hpp"
#include "shared/viewmodels/facades/scene_stack_vm.hpp"

/// The list of all maps, for the map browser.
namespace quorvel::MapsCacheManager {

using GotMaps = std::function<void(std::vector<MapInfo> usable, std::vector<MapInfo> all)>;

/// With `loadOfflineMapsIfCNC`, the built-in maps serve when the server is out of reach.
void GetMaps(StackRef stack, bool loadOfflineMapsIfCNC, GotMaps gotMaps);

bool IsLoaded();
/// Whether the list in hand is that of the built-in maps.
bool MapsFromResources();
/// Whether the player's level is too low for the map. The list must have been loaded.
bool MapIsLocked(MapIDType mapID);

/// For when the signed-in player has changed.
void RecalculateLockedMaps();
void ClearCache();

}  // namespace quorvel::MapsCacheManager
