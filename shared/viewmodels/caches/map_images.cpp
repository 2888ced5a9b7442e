/*
 * Decides whether a map picture comes from bytes shipped with the game or from a download address.
 * The fog picture goes through PreferBuiltIn, which looks for the shipped file first. The big and
 * the distribution pictures go through PreferServer, which gives the address straight away when
 * there is a server and the map list came from it, and otherwise falls back on PreferBuiltIn.
 */
#include "shared/viewmodels/caches/map_images.hpp"

#include <fmt/format.h>

#include "shared/viewmodels/caches/maps_cache.hpp"
#include "shared/viewmodels/facades/files.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"

namespace quorvel::ResourcesVM {
namespace {

std::string UrlOf(const Thumbnail& picture) {
    return ConfigurationVM::Settings().DynamicCDNHttpRoot + picture.Path;
}

void PreferBuiltIn(const std::string& path, const Thumbnail& onServer, const SetUrl& setUrl,
                   const SetResource& setResource) {
    // The lambda copies the callbacks and the thumbnail, so they remain valid even if the lookup
    // answers after this function has returned.
    TryGetBinary({}, path,
                 [=](std::optional<Bytes> image) { image ? setResource(std::move(*image)) : setUrl(UrlOf(onServer)); });
}

void PreferServer(const std::string& path, const Thumbnail& onServer, const SetUrl& setUrl,
                  const SetResource& setResource) {
    // MapsFromResources is also false before any list is loaded, so until then HasServer alone
    // decides.
    if (MapsCacheManager::MapsFromResources() || !ConfigurationVM::HasServer()) {
        PreferBuiltIn(path, onServer, setUrl, setResource);
    } else {
        setUrl(UrlOf(onServer));
    }
}

}  // namespace

void LoadFogMapImage(MapIDType mapID, int visionRevision, SetUrl setUrl, SetResource setResource) {
    PreferBuiltIn(fmt::format("Maps/{}.jpg", mapID), MapDetails::FogThumbnail(mapID, visionRevision), setUrl,
                  setResource);
}

void ShowBigMapImage(MapIDType mapID, int mapRevision, SetUrl setUrl, SetResource setResource) {
    PreferServer(fmt::format("Maps/{}_big.jpg", mapID), MapDetails::BigThumbnail(mapID, mapRevision), setUrl,
                 setResource);
}

void ShowDistributionImage(MapIDType mapID, int visionRevision, DistributionIDType distID, SetUrl setUrl,
                           SetResource setResource) {
    PreferServer(ShippedDistributionImage(mapID, distID),
                 MapDetails::DistributionThumbnailPath(mapID, distID, visionRevision), setUrl, setResource);
}

std::string ShippedDistributionImage(MapIDType mapID, DistributionIDType distID) {
    // Map 12 with distribution 3 gives "Maps/12_3.jpg".
    return fmt::format("Maps/{}_{}.jpg", mapID, distID);
}

}  // namespace quorvel::ResourcesVM
