#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "shared/foundation/core/bytes.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/viewmodels/caches/vision.hpp"
#include "shared/viewmodels/facades/scene_stack_vm.hpp"

namespace quorvel {

/// A map's drawing cannot be decoded.
class DownloadedFileCorruptException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The one way to a map's drawing. It looks in memory, among the built-in maps, on the device and on the server, in
/// that order, and may call back before it returns.
namespace VisionCacheManager {

struct Hooks {
    /// The kind of drawing that this device shows for the map, or for any map when given null.
    std::function<MapVisionType(const MapDetails* mapOpt)> VantorVisionType;
    /// Reads uncompressed data, and throws if it is damaged.
    std::function<VisionPtr(ByteSpan data, MapVisionType)> ReadVision;
    /// Only the flat drawing is built in. This makes the other kinds from a built-in map's drawing commands.
    std::function<VisionPtr(const MapDetails&, ByteSpan commands, MapVisionType)> MakeBuiltInVision;
    /// The server serves a designed map as its drawing commands only. This tessellates them on the device, which
    /// keeps the result for the map's revision; it calls exactly one of its two callbacks.
    std::function<void(StackRef, std::shared_ptr<const MapDetails>, MapVisionType, std::function<void(VisionPtr)> done,
                       std::function<void(const ServerException&)> failure)>
        MakeOnDevice;
};

using GotVision = std::function<void(VisionPtr)>;
using Failure = std::function<void(const ServerException&)>;

void Init(Hooks hooks);

/// One of the two callbacks runs, unless a damaged drawing raises `DownloadedFileCorruptException`. With
/// `continueWaitDialogWith`, `done` always finds exactly one wait of that text open, which it must stop.
void TryGetVision(StackRef stack, std::shared_ptr<const MapDetails> map,
                  std::optional<std::string> continueWaitDialogWith, GotVision done, Failure failure);

MapVisionType VisionType(const MapDetails* mapOpt);
std::string CacheKey(MapIDType mapID, MapVisionType type);
std::string MapUrl(const MapDetails& map, MapVisionType type);

/// Decodes a drawing as it is downloaded and stored: compressed.
VisionPtr Deserialize(ByteSpan compressed, MapVisionType type);
VisionPtr DeserializeReader(ByteSpan uncompressed, MapVisionType type);

bool IsInCache(MapIDType mapID, bool permanentCacheOnly);
std::vector<MapIDType> MapsInMemory();
void ClearVisionCache(MapIDType mapID, bool memoryOnly);
void ClearMemory();

/// Keeps drawings on the device for playing offline. It fetches one at a time and gives up at the first failure.
void DownloadAndForceCacheInLocalStorage(std::span<const MapDetails> maps);
/// Does nothing while the player keeps all downloaded maps.
void RemoveFromLocalStorage(std::span<const MapIDType> mapIDs);

}  // namespace VisionCacheManager
}  // namespace quorvel
