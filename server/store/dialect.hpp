#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The server's statements are written once, in the SQL that SQLite speaks. On PostgreSQL each is rewritten the first
// time that a connection prepares it, so that it means there what it means in SQLite: `?` becomes `$1`, `$2`..., the
// upserts that SQLite shortens name their conflict, SQLite's order of nulls is kept, and the few words that only
// SQLite knows take PostgreSQL's. The schema's steps are rewritten the same way, its types becoming PostgreSQL's.

namespace quorvel::server {

/// What a rewrite must know of a table: the column that numbers its rows, if any (SQLite's rowid), and its key.
struct TableShape {
    std::optional<std::string> Numbered;
    std::vector<std::string> Key;
    std::vector<std::string> Columns;
};

/// Finds the shape of a table by its name; nothing for a table that does not exist.
using ShapeOf = std::function<std::optional<TableShape>(std::string_view table)>;

struct PostgresStatement {
    std::string Sql;
    /// How many values it binds.
    int Values = 0;
    /// Whether its rows are only the number of the row it inserted, for `LastInsertRowID`.
    bool ReturnsInsertedRow = false;
};

/// One statement as PostgreSQL takes it.
PostgresStatement StatementForPostgres(std::string_view sql, const ShapeOf& shapeOf);

/// A step of the schema as PostgreSQL takes it.
std::string SchemaForPostgres(std::string_view sql);

/// What a database on PostgreSQL holds before the first step of the schema: the version of its schema, the collation
/// that compares names regardless of case, and the functions that the statements share with SQLite.
std::string_view PostgresGroundwork();

}  // namespace quorvel::server
