#include "server/store/row_ids.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include <fmt/format.h>

namespace quorvel::server {

std::int64_t NewRowId(Transaction& db, std::string_view table, std::int64_t first) {
    const std::string name(table);
    if (!db.OnPostgres()) {
        return std::max(db.Integer(fmt::format("SELECT MAX(id) + 1 FROM {}", name)).value_or(first), first);
    }
    const auto draw = [&] { return *db.Integer("SELECT nextval(pg_get_serial_sequence(?, 'id'))", {name}); };
    if (const std::int64_t id = draw(); id >= first) {
        return id;
    }
    // The table's first row. A sequence moves on whether or not the transaction that moved it is kept, so servers
    // that number their first rows at once move it past the lower numbers one at a time, each drawing again once it
    // may.
    db.Execute("SELECT pg_advisory_xact_lock(hashtext(?))", {"ids of " + name});
    if (const std::int64_t id = draw(); id >= first) {
        return id;
    }
    db.Integer("SELECT setval(pg_get_serial_sequence(?, 'id'), ?)", {name, first});
    return first;
}

void SequencesAfterHighestIds(Transaction& db) {
    if (!db.OnPostgres()) {
        return;
    }
    std::vector<std::string> tables;
    {
        Rows rows = db.Query(
            "SELECT table_name FROM information_schema.columns WHERE table_schema = current_schema() AND "
            "column_name = 'id' AND is_identity = 'YES' ORDER BY table_name");
        while (rows.executeStep()) {
            tables.push_back(rows.getColumn(0).getString());
        }
    }
    for (const std::string& table : tables) {
        if (const auto highest = db.Integer(fmt::format("SELECT MAX(id) FROM {}", table))) {
            db.Integer("SELECT setval(pg_get_serial_sequence(?, 'id'), ?)", {table, *highest});
        }
    }
}

}  // namespace quorvel::server
