#pragma once

#include <string>

namespace quorvel {

struct MapDetails;

/// Saving a map's drawing among the player's files.
namespace SvgTransfer {

/// The letters of the map family's name, then ".svg": "MyMap.svg" for "My Map 2!".
std::string DownloadFileName(const MapDetails& map);

}  // namespace SvgTransfer
}  // namespace quorvel
