/*
 * Keeps each mod as one row: the encoded record, with author, name, state and modified time copied
 * beside it where SQL conditions can reach them. Reads decode the record alone, so a change made
 * only to the copied columns would never show in a loaded mod. Creating and saving take their
 * columns from the same helper, which keeps copies and record in step. All of it runs in the
 * caller's transaction.
 */
#include "server/mods/mod_store.hpp"

#include "server/store/row_ids.hpp"
#include "server/store/stored_records.hpp"
#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/codecs/compression_utility.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/foundation/time/clock.hpp"

namespace quorvel::server {
namespace {

Mod ReadRecord(const Transaction& db, Rows& rows) {
    return FromStored<Mod>(db, rows.getColumn(0).getSpan(), rows.getColumn(1));
}

// The order is that of the placeholders in both the INSERT and the UPDATE, which bind by position:
// a column added here must be added to both at the same place.
std::vector<SqlValue> ColumnsOf(const Transaction& db, const Mod& mod) {
    StoredRecord record = Stored(db, mod);
    return {std::int64_t{mod.CreatedBy.GetValue()},
            mod.Name,
            std::int64_t{static_cast<int>(mod.Approved)},
            mod.LastModifiedDate.Ticks(),
            std::move(record.Record),
            record.Version};
}

}  // namespace

std::optional<Mod> Mods::Find(ModIDType id) {
    Rows rows = _db.Query("SELECT record, version FROM mods WHERE id = ?", {std::int64_t{id.GetValue()}});
    return rows.executeStep() ? std::optional(ReadRecord(_db, rows)) : std::nullopt;
}

Mod Mods::Get(ModIDType id) {
    std::optional<Mod> mod = Find(id);
    Require(mod.has_value(), ErrorTypes::ModKeyNotFound);
    return std::move(*mod);
}

// A missing mod fails in `Get` with ModKeyNotFound before its author is compared.
Mod Mods::Own(ModIDType id, PlayerIDType player) {
    Mod mod = Get(id);
    Require(mod.CreatedBy == player, ErrorTypes::PermissionDenied);
    return mod;
}

// The condition becomes part of the statement's text, so it may end in an ORDER BY; `values` fill
// its placeholders in turn.
std::vector<Mod> Mods::Where(std::string_view condition, const std::vector<SqlValue>& values) {
    Rows rows = _db.Query(fmt::format("SELECT record, version FROM mods WHERE {}", condition), values);
    std::vector<Mod> mods;
    while (rows.executeStep()) {
        mods.push_back(ReadRecord(_db, rows));
    }
    return mods;
}

ModIDType Mods::Create(Mod mod) {
    const std::int64_t next = NewRowId(_db, "mods");
    // Set before the mod is encoded, since reads select only the record and its version and never
    // the id column.
    mod.ID = ModIDType(static_cast<int>(next));
    std::vector<SqlValue> values{next};
    std::ranges::move(ColumnsOf(_db, mod), std::back_inserter(values));
    _db.Execute("INSERT INTO mods (id, author, name, state, modified, record, version) VALUES (?, ?, ?, ?, ?, ?, ?)",
                values);
    return mod.ID;
}

void Mods::Save(const Mod& mod) {
    std::vector<SqlValue> values = ColumnsOf(_db, mod);
    // The id goes last, for the WHERE; `Create` puts it first.
    values.emplace_back(std::int64_t{mod.ID.GetValue()});
    // No row updated means that the mod is gone or was never created: saving fails then and does
    // not bring it back.
    Require(_db.Execute(
                "UPDATE mods SET author = ?, name = ?, state = ?, modified = ?, record = ?, version = ? WHERE id = ?",
                values) == 1,
            ErrorTypes::ModKeyNotFound);
}

// Takes the mod's reports and performance rows along with it. An id without a mod passes without
// an error.
void Mods::Delete(ModIDType id) {
    _db.Execute("DELETE FROM mod_reports WHERE mod = ?", {std::int64_t{id.GetValue()}});
    _db.Execute("DELETE FROM mod_perf WHERE mod = ?", {std::int64_t{id.GetValue()}});
    _db.Execute("DELETE FROM mods WHERE id = ?", {std::int64_t{id.GetValue()}});
}

// The game is part of the message, so the same failure in games 7 and 8 makes two reports even
// when filed once each.
void FileModReport(Transaction& db, const ModFailure& failure, bool unlessFiledAlready) {
    const std::string where = failure.Game ? fmt::format("Game {}: ", *failure.Game) : std::string();
    const Bytes message = CompressionUtility::CompressString(where + failure.Message);
    const std::int64_t mod = failure.Mod.GetValue();
    // The compressed bytes are compared, which relies on equal texts compressing alike. The log
    // plays no part, and a report marked deleted doesn't hold back a new one.
    if (unlessFiledAlready &&
        db.Integer("SELECT 1 FROM mod_reports WHERE mod = ? AND deleted = 0 AND message = ?", {mod, message})) {
        return;
    }
    const SqlValue account =
        failure.ReportedBy ? SqlValue(std::int64_t{failure.ReportedBy->GetValue()}) : SqlValue(nullptr);
    db.Execute("INSERT INTO mod_reports (mod, at, account, message, log) VALUES (?, ?, ?, ?, ?)",
               {mod, TimeZk::UtcNow().Ticks(), account, message, CompressionUtility::CompressString(failure.Log)});
}

bool IsApproved(ModApprovedStatus status) {
    switch (status) {
        case ModApprovedStatus::ApprovedPublic:
        case ModApprovedStatus::ApprovedPrivate:
        case ModApprovedStatus::BackcompatPub:
        case ModApprovedStatus::BackcompatPriv: return true;
        case ModApprovedStatus::NotYetRequested:
        case ModApprovedStatus::PendingApproval: return false;
    }
    // Reached only by a number outside the named states, which counts as not approved.
    return false;
}

}  // namespace quorvel::server
