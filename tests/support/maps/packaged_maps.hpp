#pragma once

#include <memory>

#include "client/map/vision/format/vantor_custom_vision.hpp"
#include "client/platform/resources/resource_package.hpp"
#include "engine/math/vector.hpp"
#include "shared/foundation/core/bytes.hpp"

namespace quorvel::test {

/// The resources that the build has made.
ResourcePackage BuiltResources();

std::shared_ptr<const MapDetails> PackagedMap(MapIDType mapID);
std::shared_ptr<const VantorCustomVision> PackagedVision(MapIDType mapID, MapVisionType type = MapVisionType::UCustom);

/// A picture of open country, greens and ochres under patches of rock, the same every time, encoded as PNG.
Bytes PaintTerrainPicture(engine::Vector2Int size = engine::Vector2Int(512));
/// The map's 3D vision with the terrain picture laid over it at `strength` percent.
std::shared_ptr<const VantorCustomVision> TexturedVision(MapIDType mapID, std::uint8_t strength,
                                                         const Bytes& picture = PaintTerrainPicture());

/// Lets the map caches find the built-in maps, as they do in the game. Call it once a `FakeClient` exists; reads
/// answer when its main loop advances.
void InstallPackagedMaps(MapVisionType type = MapVisionType::UCustom);

}  // namespace quorvel::test
