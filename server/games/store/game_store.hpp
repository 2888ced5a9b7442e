#pragma once

#include "server/games/hosted/hosted_game.hpp"
#include "server/games/store/game_rows.hpp"
#include "server/net/call.hpp"

namespace quorvel::server {

class ServerCore;

/// How much of a game's played turns a load reads. Only a look back at the history needs the turns before the last:
/// the record keeps every standing that the engine plays on.
enum class GameHistory {
    /// The last turn alone; the turns before it are left empty.
    Latest,
    Whole,
};

/// The last played turn of a game as the store holds it.
struct StoredTurn {
    std::int64_t Number = 0;
    StoredRecord Turn;

    bool operator==(const StoredTurn&) const = default;
};

/// A game as decoding a stored record and last turn gave it, with nothing linked to it since (no mods): what a
/// process keeps of the games that it decoded (`GameCache`).
struct DecodedGame {
    StoredRecord Record;
    std::optional<StoredTurn> LastTurn;
    HostedGame Game;
    /// The mark of the stored game that it is: read with its record, or set by the write that stores it.
    std::optional<GameMark> Mark;

    std::size_t StoredBytes() const { return Record.Record.size() + (LastTurn ? LastTurn->Turn.Record.size() : 0); }
};

/// A game's stored forms as they were made ahead of its save, and the mark to write them with (`TurnAhead::Keep`).
struct MadeAhead {
    const StoredRecord* Record = nullptr;
    /// Its last turn's, where that was made too.
    const StoredTurn* LastTurn = nullptr;
    GameMark Mark = 0;
};

/// The hosted games of the database, loaded and saved inside one transaction.
class GameStore {
public:
    GameStore(ServerCore& core, Transaction& db) : _core(core), _db(db) {}
    /// One whose saves leave in `after` what the players are to be told once they are committed, such as the coins
    /// that a game's end paid them.
    GameStore(ServerCore& core, Transaction& db, AfterCommitActions& after) : _core(core), _db(db), _after(&after) {}

    /// The game as stored, decoded, or as this process decoded it before while its mark is still the stored one
    /// (`GameCache`). Gives `mark` the mark of the stored game that it is. Throws
    /// `ServerException(ServerGameKeyNotFound)`.
    HostedGame Load(GameIDType gameID, GameHistory history = GameHistory::Latest,
                    std::optional<GameMark>* mark = nullptr);
    /// The same with its last turn, for reading only: shared with the other readers of the same stored game.
    std::shared_ptr<const HostedGame> Read(GameIDType gameID);
    /// The map that a game's stored record names in its settings.
    std::shared_ptr<const MapDetails> MapOf(const StoredRecord& record);
    /// The game as a load will find it once `record`, the stored form of `game`, and the last of its turns are
    /// committed with `mark`, decoded now, or nothing where a load would not keep it (a designed map). Made while the
    /// turn is worked out ahead of its commit, so that the players whom the commit's push sends to read the game find
    /// it kept rather than each decoding it.
    std::shared_ptr<const DecodedGame> DecodeAsSaved(const StoredRecord& record, const HostedGame& game, GameMark mark);
    /// Gives the game the mods that its settings name, as they are kept now.
    void LinkMods(HostedGame& game);
    /// Writes the game, its last stored turn and those that the store lacks, its row of the lists and its members,
    /// and gives the mark that it wrote them with: `ahead`'s where its forms are written as they were made, else a
    /// new one.
    GameMark Save(HostedGame& game, const MadeAhead* ahead = nullptr);

    ServerCore& Core() { return _core; }
    Transaction& Db() { return _db; }

private:
    /// The game as stored, kept or decoded; `own` tells one decoded for this call alone.
    std::shared_ptr<const DecodedGame> Decode(GameIDType gameID, GameHistory history, bool& own);

    ServerCore& _core;
    Transaction& _db;
    AfterCommitActions* _after = nullptr;
};

/// Keeps `decoded` (`GameStore::DecodeAsSaved`) among the decoded games once the call's change is committed, off the
/// store's writer, so that the readers of the change decode it once between them. A load takes it only while the
/// stored mark is its own. Nothing is kept for a null `decoded`.
void KeepOnceCommitted(Call& call, GameIDType gameID, std::shared_ptr<const DecodedGame> decoded);
/// The game as the store writes it now, with the version that writes it.
StoredRecord StoredForm(const Transaction& db, const HostedGame& game);
/// What lists show of the game.
GameInfo ListingOf(const HostedGame& game);

}  // namespace quorvel::server
