#pragma once

#include <filesystem>

#include "shared/foundation/core/ids.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/settings/game_template.hpp"

// The small grid map that the server's tests play games on, and the rules of a game on it.

namespace quorvel::test {

inline constexpr MapIDType kGridMap{4242};

/// The grid map of so many territories, as a client has it.
MapDetails GridMap(int territories);
/// Writes the map where a server whose files are below `files` finds it.
void WriteMap(const std::filesystem::path& files, const MapDetails& map);

/// The default rules on the grid map, its territories dealt out, unranked: as a template, and as the settings of a
/// game.
GameTemplate GridTemplateRules();
GameStartSettings GridRules();

}  // namespace quorvel::test
