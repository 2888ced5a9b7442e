#pragma once

#include <functional>
#include <string>

#include "shared/foundation/core/bytes.hpp"
#include "shared/model/map/map_details.hpp"

/// Pictures of maps. Each is either built in or has an address to download: exactly one of the two callbacks runs.
namespace quorvel::ResourcesVM {

using SetUrl = std::function<void(const std::string& url)>;
using SetResource = std::function<void(Bytes image)>;

/// The small picture for lists.
void LoadFogMapImage(MapIDType mapID, int visionRevision, SetUrl setUrl, SetResource setResource);
void ShowBigMapImage(MapIDType mapID, int mapRevision, SetUrl setUrl, SetResource setResource);
/// Where the territories of one of the map's distribution modes lie.
void ShowDistributionImage(MapIDType mapID, int visionRevision, DistributionIDType distID, SetUrl setUrl,
                           SetResource setResource);
/// The name that the picture ships under with the game.
std::string ShippedDistributionImage(MapIDType mapID, DistributionIDType distID);

}  // namespace quorvel::ResourcesVM
