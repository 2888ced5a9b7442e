#pragma once

#include "server/games/hosted/hosted_game.hpp"
#include "server/games/store/game_rows.hpp"

namespace quorvel::server {

class ServerCore;

/// The hosted games of the database, loaded and saved whole inside one transaction.
class GameStore {
public:
    GameStore(ServerCore& core, Transaction& db) : _core(core), _db(db) {}

    /// Throws `ServerException(ServerGameKeyNotFound)`.
    HostedGame Load(GameIDType gameID);
    /// Gives the game the mods that its settings name, as they are kept now.
    void LinkMods(HostedGame& game);
    /// Writes the game, the turns that the store lacks, its row of the lists and its members.
    void Save(HostedGame& game);

    ServerCore& Core() { return _core; }
    Transaction& Db() { return _db; }

private:
    ServerCore& _core;
    Transaction& _db;
};

/// What lists show of the game.
GameInfo ListingOf(const HostedGame& game);

}  // namespace quorvel::server
