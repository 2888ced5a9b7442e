#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "shared/foundation/core/ids.hpp"

namespace quorvel::KelvOldLevels {

/// A level file holds no more than this, compressed.
inline constexpr std::size_t MaxFileSize = 4 * 1024 * 1024;

/// "OldKelvLevels/", the level's id, "_", the revision and ".bin": below the static content root on the server, and
/// below the game's resources for the levels that it ships.
std::string FilePath(KelvLevelIDType levelID, int revision);

/// The level document of a file that the game ships, for when there is no server to fetch it from: absent when the
/// game has no such file. A file too large or damaged throws, saying so.
std::optional<std::string> ReadLocal(const std::filesystem::path& resources, KelvLevelIDType levelID, int revision);

}  // namespace quorvel::KelvOldLevels
