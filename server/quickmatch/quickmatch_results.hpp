#pragma once

#include <vector>

#include "server/games/hosted/hosted_game.hpp"
#include "server/store/store.hpp"
#include "shared/protocol/games/end_game_records.hpp"

// What a finished quick-match game gives its players: a win counted, their ratings in every category that the game
// belongs to, and the templates and votes that their wins unlock.

namespace quorvel::server {

/// Nothing happens for a game that quick-match did not make.
void SettleQuickmatchGame(Transaction& db, const HostedGame& game, const std::vector<const GamePlayer*>& humans);

/// Adds to the end-of-game window what the game changed of the reader's quick-match record.
void AddQuickmatchEndOfGame(Transaction& db, GameIDType game, PlayerIDType reader, EndGameWindowData& data);

}  // namespace quorvel::server
