#pragma once

#include <memory>

#include "client/map/vision/format/vantor_custom_vision.hpp"
#include "client/platform/resources/resource_package.hpp"

namespace quorvel::test {

/// The resources that the build has made.
ResourcePackage BuiltResources();

std::shared_ptr<const MapDetails> PackagedMap(MapIDType mapID);
std::shared_ptr<const VantorCustomVision> PackagedVision(MapIDType mapID, MapVisionType type = MapVisionType::UCustom);

/// Lets the map caches find the built-in maps, as they do in the game. Call it once a `FakeClient` exists; reads
/// answer when its main loop advances.
void InstallPackagedMaps(MapVisionType type = MapVisionType::UCustom);

}  // namespace quorvel::test
