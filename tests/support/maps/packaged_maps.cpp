#include "tests/support/maps/packaged_maps.hpp"

#include "client/map/vision/built_in_vision.hpp"
#include "client/map/vision/format/vision_file.hpp"
#include "client/platform/resources/resources_zk.hpp"
#include "shared/viewmodels/caches/vision_cache.hpp"
#include "tests/support/paths.hpp"

namespace quorvel::test {

ResourcePackage BuiltResources() {
    return ResourcePackage(BuildDir() / "share" / "quorvel");
}

std::shared_ptr<const MapDetails> PackagedMap(MapIDType mapID) {
    return std::make_shared<const MapDetails>(BuiltResources().ReadMap(mapID));
}

std::shared_ptr<const VantorCustomVision> PackagedVision(MapIDType mapID, MapVisionType type) {
    const ResourcePackage package = BuiltResources();
    if (type == MapVisionType::UCustom) {
        return GetVantorCustomVision(package.TryRead(fmt::format("Maps/{}.vision", mapID)).value(), type);
    }
    const Bytes drawing = package.TryRead(fmt::format("Maps/{}_drawing.bin", mapID)).value();
    return MakeBuiltInVision(package.ReadMap(mapID), drawing, type);
}

void InstallPackagedMaps(MapVisionType type) {
    ResourcesZk::Init(BuiltResources());
    VisionCacheManager::Init({.VantorVisionType = [type](const MapDetails*) { return type; },
                              .ReadVision = GetVantorCustomVision,
                              .MakeBuiltInVision = MakeBuiltInVision});
}

}  // namespace quorvel::test
