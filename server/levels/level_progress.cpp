/*
 * Reads and writes the rows of `level_results`, one to an account and level, where the whole
 * result lies serialized in `record` and some of its fields are repeated as columns. A read
 * rebuilds the result from the record and its version alone, so the repeated columns serve SQL
 * only. Every call runs on the transaction given to the constructor.
 */
#include "server/levels/level_progress.hpp"

#include "server/store/stored_records.hpp"
#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/time/clock.hpp"

namespace quorvel::server {
namespace {

/// The record in the column, its version in the next.
LevelResults ReadRecord(const Transaction& db, Rows& rows, int column) {
    // Each SELECT read through here must name `version` right after `record`, since the version is
    // taken from the following column.
    return FromStored<LevelResults>(db, rows.getColumn(column).getSpan(), rows.getColumn(column + 1));
}

}  // namespace

namespace {

constexpr std::string_view kEveryLevelResultSql =
    "SELECT record, version FROM level_results WHERE account = ? ORDER BY rowid";

}  // namespace

void LevelProgress::OfAhead(PlayerIDType player) {
    _db.Ahead(kEveryLevelResultSql, {std::int64_t{player.GetValue()}});
}

// Without `levels` one query reads the whole account; an empty list is not the same and gives no
// results. A listed level that the player has no row for is left out, not filled with zeros.
SPEData LevelProgress::Of(PlayerIDType player, std::optional<std::span<const TemplateIDType>> levels) {
    SPEData data{.PlayerID = player};
    const std::int64_t account = player.GetValue();
    if (!levels) {
        Rows rows = _db.Query(kEveryLevelResultSql, {account});
        while (rows.executeStep()) {
            LevelResults results = ReadRecord(_db, rows, 0);
            data.Results.insert_or_assign(results.TemplateID, std::move(results));
        }
        return data;
    }
    for (const TemplateIDType level : *levels) {
        if (std::optional<LevelResults> results = Find(player, level)) {
            data.Results.insert_or_assign(level, std::move(*results));
        }
    }
    return data;
}

std::optional<LevelResults> LevelProgress::Find(PlayerIDType player, TemplateIDType level) {
    Rows rows = _db.Query("SELECT record, version FROM level_results WHERE account = ? AND level = ?",
                          {std::int64_t{player.GetValue()}, std::int64_t{level.GetValue()}});
    return rows.executeStep() ? std::optional(ReadRecord(_db, rows, 0)) : std::nullopt;
}

// A second save of the same account and level updates the row in place. The values are bound by
// position, so they must keep the order of the column list.
void LevelProgress::Save(const LevelResults& results) {
    const StoredRecord stored = Stored(_db, results);
    // NULL marks a level not yet won, which keeps it apart from any number of turns.
    const auto won = results.Won() ? SqlValue(std::int64_t{results.WonInTurns}) : SqlValue(nullptr);
    _db.Execute(
        "INSERT INTO level_results (account, level, attempts, wins, won_in_turns, liked, played, record, version) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (account, level) DO UPDATE SET attempts = excluded.attempts, "
        "wins = excluded.wins, won_in_turns = excluded.won_in_turns, liked = excluded.liked, "
        "played = excluded.played, record = excluded.record, version = excluded.version",
        {std::int64_t{results.PlayerID.GetValue()}, std::int64_t{results.TemplateID.GetValue()},
         std::int64_t{results.AttemptCount}, std::int64_t{results.WinCount}, won, std::int64_t{results.Like ? 1 : 0},
         std::int64_t{std::max(results.LastAttemptDate, results.LastCompletionDate).Ticks()}, stored.Record,
         stored.Version});
}

}  // namespace quorvel::server
