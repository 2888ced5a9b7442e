#pragma once

#include <filesystem>

#include "shared/authority/local/server_game_sp.hpp"
#include "tools/sim/core/options.hpp"

/// A file holds the body of a saved game, as the application stores it.
namespace quorvel::sim {

/// An older file stays whole if this fails.
void SaveGame(const ServerGameSP& game, const std::filesystem::path& file);

/// The game of `options.Resume`. A generated map is not saved with its game, so the options must ask for it again.
ServerGameSP ResumeGame(const Options& options);

}  // namespace quorvel::sim
