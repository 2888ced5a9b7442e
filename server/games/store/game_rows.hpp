#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "server/store/store.hpp"
#include "server/store/stored_records.hpp"
#include "shared/foundation/core/bytes.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/time/date_time.hpp"
#include "shared/model/game/game_enums.hpp"
#include "shared/protocol/games/game_info.hpp"
#include "shared/protocol/games/game_lists.hpp"
#include "shared/protocol/games/list_filters.hpp"

// The rows of a game that are read without the game: what lists show of it, and who is in it.

namespace quorvel::server {

/// What a game's row holds beside its record, set anew by every change to the row or to any of the game's turns,
/// whoever makes it: the server's own writes set it in the statements that write the row, and the store's triggers for
/// any other writer (an operator's hand edit, another program on the file, a turn's row written alone). A copy of the
/// game that a process keeps is the stored game while the stored mark is the one that the copy was made at, so only
/// the mark need be read to tell. No mark is ever given twice, even by a write that was undone: a copy kept inside
/// such a write holds its mark, which no later change may take.
using GameMark = std::int64_t;

/// A mark for a change that the server writes. Random, so that neither a rollback nor another process can give it
/// again: a count would start again from the mark that an undone write had moved on from.
GameMark NewGameMark();

/// One seat of an account, with what the lists of that account's games ask of it.
struct GameMember {
    PlayerIDType Account;
    GamePlayerState State = GamePlayerState::Invited;
    TeamIDType Team = NoTeam;
    /// The game waits for them: to accept, to pick or to give orders.
    bool Waiting = false;
    bool SeenEnd = false;
};

/// A game's row as it is kept, but for its turns.
struct GameRow {
    GameInfo Listing;
    PlayerIDType Creator;
    DateTime Created;
    std::optional<DateTime> Ended;
    /// When the game's timers next need a look, if ever.
    std::optional<DateTime> Wake;
    /// The game's stored form, and the version that wrote it and its listing.
    StoredRecord Record;
    /// Written with the row (`GameMark`); a new one where none is given.
    std::optional<GameMark> Mark;
    std::vector<GameMember> Members;
};

class GameRows {
public:
    /// Reads a game's mark, of no row where the game is not stored and NULL where its row holds none. On SQLite the
    /// marks' own index answers it, without the record's pages that lie before the mark in the row.
    static constexpr std::string_view kMarkOf = "SELECT mark FROM games INDEXED BY games_marks WHERE id = ?";

    explicit GameRows(Transaction& db) : _db(db) {}

    /// A new number for a game, which `Put` then takes.
    GameIDType NextID();
    /// Writes the row and replaces its members.
    void Put(const GameRow& row);
    void Delete(GameIDType game);

    std::optional<StoredRecord> Record(GameIDType game);
    /// The game's mark, or nothing where the game is not stored or its row holds no mark.
    std::optional<GameMark> Mark(GameIDType game);
    std::vector<GameMember> Members(GameIDType game);
    std::optional<GameMember> Member(GameIDType game, PlayerIDType account);

    /// One page of the player's games, each as that player sees it in a list.
    MyGamesReturn MyGames(PlayerIDType player, MyGamesFilterType filter, MyGamesSort sort, int numberPerPage,
                          int offset);

private:
    Transaction& _db;
};

}  // namespace quorvel::server
