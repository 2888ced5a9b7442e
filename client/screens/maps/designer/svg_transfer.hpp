#pragma once

#include <functional>
#include <string>

#include "shared/viewmodels/facades/scene_stack_vm.hpp"

namespace quorvel {

class ServerException;
struct MapDetails;

/// Moving a map's drawing between the player's files and the server.
namespace SvgTransfer {

/// The longest drawing the server takes, in UTF-16 units.
inline constexpr int kLongestSvg = 3'000'000;

/// Lets the player pick an SVG file and hands over its text. A file that is too long or cannot be read is refused
/// with a message; a cancelled pick does nothing.
void BrowseForSvg(StackRef stack, std::function<void(std::string)> cont);

/// Explains the problems that the server finds in a drawing; any other error is raised.
void HandleStoreVisionError(StackRef stack, const ServerException& error);

/// The letters of the map family's name, then ".svg": "MyMap.svg" for "My Map 2!".
std::string DownloadFileName(const MapDetails& map);

}  // namespace SvgTransfer
}  // namespace quorvel
