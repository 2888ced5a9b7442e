#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "client/map/vision/format/vision_file.hpp"
#include "shared/protocol/map_design/map_design_metadata.hpp"
#include "shared/protocol/map_design/svg_map_commands.hpp"

/// Turns a map's drawing commands into a vision. It keeps no state, so it may run on any thread.
namespace quorvel::MapTessellation {

/// A 2D vision has the layers of the territories and decorations, then those of the bonus links. A 3D one has a
/// layer for each territory and bonus link and no decorations, and takes its relief and pictures from `metadata`.
std::shared_ptr<const VantorCustomVision> Go(const MapDetails& map, const SvgMapCommands& drawing, MapVisionType type,
                                             const MapDesignMetadata& metadata = {});

/// The drawing as the game starts it: territories white, and outlines and links in their bonuses' colours.
std::string MakeSVG(const SvgMapCommands& drawing, const MapDetails& map);

/// Numbers 3D layers so that those whose objects' bounds touch differ, starting from 0 for one that is clear.
void SetZOffsetsForTearing(const SvgMapCommands& drawing, std::span<SVGAsset> assets);

/// The vision as it is stored and downloaded: compressed.
Bytes Serialize(const VantorCustomVision& vision, std::uint8_t version = kCurrentVisionVersion);

}  // namespace quorvel::MapTessellation
