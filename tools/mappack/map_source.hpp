#pragma once

#include <filesystem>

#include "client/map/vision/svg/svg_reader.hpp"
#include "shared/model/map/map_details.hpp"

namespace quorvel::mappack {

/// A map as its author wrote it. docs/maps.md describes the two files.
struct MapSource {
    MapDetails Details;
    SvgMapCommands Commands;
    SvgDrawing Drawing;
};

/// Reads the drawing and the JSON file beside it. Throws, saying what is wrong, unless they make a playable map.
MapSource ReadMapSource(const std::filesystem::path& svgFile);

}  // namespace quorvel::mappack
