#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "shared/model/map/map_details.hpp"

namespace quorvel::idlelevels {

/// The territories, borders and bonuses of a map's details file (docs/maps.md), which is all that an Idle level
/// needs of its map.
MapDetails ReadMapJson(const std::filesystem::path& file);

/// The details file of every map in the folder, by map id.
std::map<int, std::filesystem::path> FindMaps(const std::filesystem::path& folder);

std::string ReadText(const std::filesystem::path& file);
/// Writes only when the content differs, so that an unchanged output keeps its time stamp.
void WriteIfChanged(const std::filesystem::path& file, std::string_view content);

}  // namespace quorvel::idlelevels
