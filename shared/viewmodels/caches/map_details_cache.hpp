#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "shared/foundation/errors/server_exception.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/viewmodels/facades/scene_stack_vm.hpp"

/// The one way to a map's details. It looks in memory, among the built-in maps, on the device and on the server, in
/// that order, and may call back before it returns.
namespace quorvel::MapDetailsCacheManager {

using GotMap = std::function<void(std::shared_ptr<const MapDetails>)>;
using Failure = std::function<void(const ServerException&)>;

/// Exactly one of the two callbacks runs.
void TryGetMap(MapIDType mapID, GotMap done, Failure failure);
/// The same behind a wait dialog, which stops before either callback runs.
void TryGetMapWaiting(StackRef stack, const std::string& message, MapIDType mapID, GotMap done, Failure failure);

/// The `Failure` that leaves the error to the general handling, as `GetMap` and `GetMap2` do.
void Raise(const ServerException& error);
void GetMap(MapIDType mapID, GotMap done);
/// With a wait dialog.
void GetMap2(StackRef stack, MapIDType mapID, GotMap done);

/// Null when the map is not in memory.
std::shared_ptr<const MapDetails> TryGetSynchronous(MapIDType mapID);
std::shared_ptr<const MapDetails> GetSynchronous(MapIDType mapID);
std::vector<MapIDType> MapsInMemory();
bool IsInCache(MapIDType mapID, bool permanentCacheOnly);

void ClearCache(MapIDType mapID, bool memoryOnly);

/// Keeps maps on the device for playing offline, whatever the player chose for other downloads.
void ForceCacheInLocalStorage(std::span<const MapDetails> maps);
void RemoveFromLocalStorage(std::span<const MapIDType> mapIDs);

}  // namespace quorvel::MapDetailsCacheManager
