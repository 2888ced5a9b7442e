#pragma once

#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "shared/model/mods/mod.hpp"

/// Mods in development, read from their folders, as an author plays them before publishing.
namespace quorvel::sim {

/// The files whose names end in ".lua" are its code, read as text, and all others its other files. A file is named by
/// its path inside the folder, with forward slashes.
std::shared_ptr<const Mod> ReadModFolder(const std::filesystem::path& folder, ModIDType id);

/// Puts the mods of the folders in the device's mod cache. They are numbered from 1 in the order given, so a saved game
/// that used them must be given the same folders again.
void LoadModFolders(std::span<const std::string> folders);

/// The id that `LoadModFolders` gives the mod of the folder at that place.
ModIDType ModIDOfFolder(std::size_t place);

}  // namespace quorvel::sim
