#pragma once

#include <string_view>

#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/ids.hpp"

/// Keeps on the device the details and drawings of the maps that the Idle player is about to need: the level on
/// screen, the next levels of the path and every level held in a slot. So the next levels open without waiting and
/// offline, and the copies of maps no longer needed are removed.
namespace quorvel::KelvMapsCacheManager {

/// The maps wanted at the last refresh, as decimal IDs joined with ",".
inline constexpr std::string_view StoredKey = "KelvMapsCacheManager";
/// How long after the level opens the refresh waits, and how far apart two refreshes are at least.
inline constexpr int RefreshDelayMS = 10000;
inline constexpr int MinutesBetweenRefreshes = 10;

/// The level on screen has loaded on this map: remembers it and schedules a refresh when one is due.
void CheckRefreshCache(MapIDType activeMap);
/// Works out the wanted maps, deletes the stored copies of those no longer wanted and downloads the missing ones.
void Refresh();
/// Forgets the active map and when the last refresh ran.
void Reset();

/// The IDs above 0 of the stored list; a piece that is not a number counts as 0.
HashSet<MapIDType> ParseStoredList(std::string_view text);

}  // namespace quorvel::KelvMapsCacheManager
