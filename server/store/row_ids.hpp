#pragma once

#include <cstdint>
#include <string_view>

#include "server/store/store.hpp"

// The ids of new rows come from the database, so that servers that share one never hand out an id twice. On
// PostgreSQL a table's `id` draws from the sequence of its own that the schema gives it, which a transaction takes from
// without waiting for the others and without meeting their writes; a number drawn by a transaction that is undone
// is not drawn again. On SQLite, which has one writer, an id is one more than the highest so far, as it always was,
// so that the files kept before go on numbering as they did.

namespace quorvel::server {

/// The id of a row to be inserted into `table`, whose ids start at `first`.
std::int64_t NewRowId(Transaction& db, std::string_view table, std::int64_t first = 1);

/// A step of the schema, on PostgreSQL: the sequence of every table's `id` goes on after the highest id that the
/// table holds, which a server of before handed out itself.
void SequencesAfterHighestIds(Transaction& db);

}  // namespace quorvel::server
