/*
 * Checks how SQLite statements and schema scripts are rewritten for PostgreSQL, purely by
 * comparing text: no database is opened here. Single statements go through `StatementForPostgres`,
 * which is handed `Shapes` to look up a table's key and columns, and the tests read the SQL, the
 * count of values and the flag for a returned row from its result. Whole scripts go through
 * `SchemaForPostgres`, whose output is searched for fragments. Expected texts are exact down to
 * their spaces, so a change of spacing alone in the rewriting can fail them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "server/store/dialect.hpp"

namespace quorvel::test {
namespace {

using server::StatementForPostgres;
using server::TableShape;
using testing::HasSubstr;
using testing::Not;

std::optional<TableShape> Shapes(std::string_view table) {
    // The numbered column is why a plain insert into this table gains `RETURNING id`.
    if (table == "things") {
        return TableShape{.Numbered = "id", .Key = {"id"}, .Columns = {"id", "name", "size"}};
    }
    // No numbered column, so inserts here return no row. The key of two columns becomes the
    // conflict target `(a, b)`, which leaves `count` as the one column for an upsert to set.
    if (table == "pairs") {
        return TableShape{.Key = {"a", "b"}, .Columns = {"a", "b", "count"}};
    }
    // A table without a shape has no known key, so an `INSERT OR REPLACE` into it has no conflict
    // target to name; the last check of the first test relies on this.
    return std::nullopt;
}

// Each statement in SQLite's words, as PostgreSQL is given it.
TEST(StoreDialect, EachStatementMeansOnPostgreSQLWhatItMeansOnSQLite) {
    struct Case {
        std::string_view Sqlite;
        std::string_view Postgres;
    };
    // SQLite sorts nulls as the lowest values and PostgreSQL as the highest, hence `NULLS FIRST`
    // when ascending and `NULLS LAST` when descending. Words that are dropped leave the spaces
    // around them: `INSERT OR IGNORE INTO` loses two words and keeps three spaces.
    const std::vector<Case> cases{
        {"SELECT name FROM things WHERE id = ? AND size > ?", "SELECT name FROM things WHERE id = $1 AND size > $2"},
        // A question mark inside a text is no value.
        {"SELECT '?' FROM things WHERE name = ?", "SELECT '?' FROM things WHERE name = $1"},
        {"SELECT id FROM things ORDER BY size, name DESC LIMIT 3",
         "SELECT id FROM things ORDER BY size NULLS FIRST, name DESC NULLS LAST LIMIT 3"},
        // A column of the table's key holds no nulls, and is ordered as its index is; in a join it could.
        {"SELECT count FROM pairs WHERE a = ? ORDER BY b DESC LIMIT 1",
         "SELECT count FROM pairs WHERE a = $1 ORDER BY b DESC LIMIT 1"},
        {"SELECT count FROM pairs ORDER BY a, count, b", "SELECT count FROM pairs ORDER BY a, count NULLS FIRST, b"},
        {"SELECT p.count FROM pairs p JOIN things t ON t.id = p.a ORDER BY b DESC",
         "SELECT p.count FROM pairs p JOIN things t ON t.id = p.a ORDER BY b DESC NULLS LAST"},
        {"SELECT id FROM things LIMIT -1 OFFSET ?", "SELECT id FROM things LIMIT ALL OFFSET $1"},
        {"SELECT id FROM things INDEXED BY things_by_name WHERE instr(name, ?) > 1",
         "SELECT id FROM things    WHERE strpos(name, $1) > 1"},
        {"SELECT id FROM things WHERE name = ? COLLATE BINARY", "SELECT id FROM things WHERE name = $1 COLLATE \"C\""},
        {"SELECT a FROM (SELECT a FROM pairs) ORDER BY a",
         "SELECT a FROM (SELECT a FROM pairs) AS subquery0 ORDER BY a NULLS FIRST"},
        {"SELECT COUNT(*) FROM things WHERE size = 1 AND 1", "SELECT COUNT(*) FROM things WHERE size = 1 AND TRUE"},
        {"INSERT INTO things (name, size) VALUES (?, x'')",
         "INSERT INTO things (name, size) VALUES ($1, '\\x'::bytea) RETURNING id"},
        {"INSERT OR IGNORE INTO pairs (a, b, count) VALUES (?, ?, 1)",
         "INSERT   INTO pairs (a, b, count) VALUES ($1, $2, 1) ON CONFLICT DO NOTHING"},
        {"INSERT OR REPLACE INTO pairs (a, b, count) VALUES (?, ?, ?)",
         "INSERT   INTO pairs (a, b, count) VALUES ($1, $2, $3) ON CONFLICT (a, b) DO UPDATE SET count = "
         "excluded.count"},
        // The row that an upsert updates is named apart from the one it would have inserted.
        {"INSERT INTO pairs (a, b, count) VALUES (?, ?, 1) ON CONFLICT DO UPDATE SET count = count + excluded.count",
         "INSERT INTO pairs (a, b, count) VALUES ($1, $2, 1) ON CONFLICT (a, b) DO UPDATE SET count = pairs.count + "
         "excluded.count"},
        {"PRAGMA user_version", "SELECT version FROM schema_version"},
        {"PRAGMA user_version = 12", "UPDATE schema_version SET version = 12"},
        {"BEGIN", "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"},
        {"BEGIN IMMEDIATE", "BEGIN ISOLATION LEVEL SERIALIZABLE"},
    };
    for (const Case& each : cases) {
        // The SQLite text is printed on a mismatch, as the loop goes on and several cases may fail
        // in one run.
        EXPECT_EQ(StatementForPostgres(each.Sqlite, Shapes).Sql, each.Postgres) << each.Sqlite;
    }
    // Two values, not three: the quoted question mark is text and takes no number.
    EXPECT_EQ(StatementForPostgres("SELECT ? FROM things WHERE '?' = ?", Shapes).Values, 2);
    EXPECT_TRUE(StatementForPostgres("INSERT INTO things (name) VALUES (?)", Shapes).ReturnsInsertedRow);
    EXPECT_FALSE(StatementForPostgres("INSERT INTO pairs (a, b, count) VALUES (1, 2, 3)", Shapes).ReturnsInsertedRow);
    // A pragma that PostgreSQL has no answer to is refused rather than run as something else.
    EXPECT_THROW(StatementForPostgres("PRAGMA integrity_check", Shapes), std::invalid_argument);
    EXPECT_THROW(StatementForPostgres("INSERT OR REPLACE INTO nowhere (a) VALUES (1)", Shapes), std::invalid_argument);
}

TEST(StoreDialect, TheSchemasTypesBecomePostgreSQLsAndEveryTableKeepsItsRowNumbers) {
    const std::string schema = server::SchemaForPostgres(R"(
        CREATE TABLE things (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT UNIQUE COLLATE NOCASE, body BLOB,
                             rating REAL NOT NULL DEFAULT 0, note TEXT DEFAULT 'INTEGER');
        CREATE TABLE pairs (a INTEGER NOT NULL, b TEXT NOT NULL, PRIMARY KEY (a, b)) WITHOUT ROWID;
        CREATE TABLE results (account INTEGER NOT NULL, level INTEGER NOT NULL, PRIMARY KEY (account, level));
        ALTER TABLE things ADD COLUMN size INTEGER;
        ALTER TABLE things ADD COLUMN label TEXT;
    )");
    // The space before the comma is what remains where `AUTOINCREMENT` was taken out. `BY DEFAULT`
    // still lets an insert give its own id.
    EXPECT_THAT(schema, HasSubstr("id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY ,"));
    // A column that names its own collation keeps it, and gets no `"C"` beside it.
    EXPECT_THAT(schema, HasSubstr("name TEXT UNIQUE COLLATE nocase"));
    EXPECT_THAT(schema, HasSubstr("body BYTEA"));
    // PostgreSQL's `REAL` has four bytes and SQLite's has eight, so keeping the word would lose
    // precision.
    EXPECT_THAT(schema, HasSubstr("rating DOUBLE PRECISION NOT NULL"));
    // Texts compare byte by byte, as in SQLite, and a quoted word is left as it is.
    EXPECT_THAT(schema, HasSubstr("note TEXT COLLATE \"C\" DEFAULT 'INTEGER'"));
    EXPECT_THAT(schema, HasSubstr("b TEXT COLLATE \"C\" NOT NULL, PRIMARY KEY (a, b))  ;"));
    // This table has neither an integer primary key nor `WITHOUT ROWID`, so the row number that
    // SQLite keeps implicitly has to become a real column.
    EXPECT_THAT(schema, HasSubstr("PRIMARY KEY (account, level), rowid BIGINT GENERATED ALWAYS AS IDENTITY)"));
    // SQLite's integers reach 64 bits, while PostgreSQL's `INTEGER` holds 32. Columns added later
    // are converted like those of a `CREATE TABLE`.
    EXPECT_THAT(schema, HasSubstr("ADD COLUMN size BIGINT;"));
    EXPECT_THAT(schema, HasSubstr("ADD COLUMN label TEXT COLLATE \"C\";"));
    EXPECT_THAT(schema, Not(HasSubstr("WITHOUT ROWID")));
    EXPECT_THAT(schema, Not(HasSubstr("AUTOINCREMENT")));
}

}  // namespace
}  // namespace quorvel::test
