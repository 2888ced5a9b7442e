#pragma once

#include "shared/authority/local/server_game_sp.hpp"
#include "tools/sim/core/options.hpp"

namespace quorvel::sim {

/// The template's rules and seats on another map, without what only fits its own.
GameTemplate MoveToMap(GameTemplate rules, const MapDetails& map);

/// A local game of the template. One that seats nobody but the player gets AI opponents, `players` seats in all.
ServerGameSP StartGame(GameTemplate rules, std::shared_ptr<const MapDetails> map, int players = 2);

/// The generated map that the options ask for, or else the built-in one.
std::shared_ptr<const MapDetails> MapFor(const Options& options, MapIDType mapID);

/// The game that the options ask for, ready for its first picks or orders.
ServerGameSP StartGame(const Options& options);

}  // namespace quorvel::sim
