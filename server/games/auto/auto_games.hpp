#pragma once

#include <string>
#include <vector>

#include "server/games/store/game_store.hpp"
#include "shared/model/settings/game_template.hpp"

// Games that the server makes by itself: each series always has one game open for anyone to join, and once that
// one is full and starts, the next is made.

namespace quorvel::server {

struct ServerOptions;

struct AutoGameSeries {
    /// The text by which links and lobbies name the series.
    std::string ID;
    /// The template whose rules every game of the series plays by.
    GameTemplate Rules;
    int Players = 2;
    /// The players are dealt into teams of this size as the game starts; 1 leaves each alone.
    int TeamSize = 1;
};

/// Keeps the series, replacing one of the same id; a game of it that is open stays open.
void DefineAutoGame(Transaction& db, const AutoGameSeries& series);

/// The series that come with the server, on the maps that it holds of them.
std::vector<AutoGameSeries> BuiltInAutoGames(const ServerOptions& options);

/// The game of the series that is open now, made if it has none. Throws `ServerException(AutoGameNotFound)` for
/// a series that is not kept here.
GameIDType OpenAutoGame(GameStore& store, const std::string& autoGameID);

/// Gives every series that lacks one an open game.
void KeepAutoGamesOpen(ServerCore& core);

}  // namespace quorvel::server
