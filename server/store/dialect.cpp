#include "server/store/dialect.hpp"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include <fmt/format.h>

namespace quorvel::server {
namespace {

enum class Kind { Word, Space, Text, Mark };

struct Token {
    Kind Of;
    std::string Text;
};

/// The statement cut into words, spaces, quoted texts and marks, so that a rewrite never looks inside a quoted text.
std::vector<Token> Tokens(std::string_view sql) {
    std::vector<Token> tokens;
    std::size_t at = 0;
    while (at < sql.size()) {
        const char c = sql[at];
        std::size_t end = at + 1;
        Kind kind = Kind::Mark;
        if (std::isspace(static_cast<unsigned char>(c))) {
            kind = Kind::Space;
            while (end < sql.size() && std::isspace(static_cast<unsigned char>(sql[end]))) {
                ++end;
            }
        } else if (c == '-' && at + 1 < sql.size() && sql[at + 1] == '-') {
            kind = Kind::Space;
            end = std::min(sql.find('\n', at), sql.size());
        } else if (c == '\'' || c == '"') {
            kind = c == '\'' ? Kind::Text : Kind::Word;
            // A quote inside is written twice.
            while (end < sql.size()) {
                if (sql[end] == c) {
                    if (end + 1 < sql.size() && sql[end + 1] == c) {
                        end += 2;
                        continue;
                    }
                    ++end;
                    break;
                }
                ++end;
            }
        } else if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') {
            kind = Kind::Word;
            while (end < sql.size() &&
                   (std::isalnum(static_cast<unsigned char>(sql[end])) || sql[end] == '_' || sql[end] == '.')) {
                ++end;
            }
        }
        tokens.push_back({kind, std::string(sql.substr(at, end - at))});
        at = end;
    }
    return tokens;
}

std::string Upper(std::string_view word) {
    std::string upper(word);
    std::ranges::transform(upper, upper.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return upper;
}

/// The tokens without their spaces, each with its place among all of them.
class Words {
public:
    explicit Words(std::vector<Token>& tokens) : _tokens(tokens) { Index(); }

    void Index() {
        _at.clear();
        for (std::size_t i = 0; i < _tokens.size(); ++i) {
            if (_tokens[i].Of != Kind::Space) {
                _at.push_back(i);
            }
        }
    }
    std::size_t Size() const { return _at.size(); }
    Token& operator[](std::size_t i) { return _tokens[_at[i]]; }
    /// Whether the words from `i` on are `expected`, compared regardless of case.
    bool Are(std::size_t i, std::initializer_list<std::string_view> expected) {
        for (std::string_view word : expected) {
            if (i >= Size() || Upper((*this)[i].Text) != word) {
                return false;
            }
            ++i;
        }
        return true;
    }
    /// Where word `i` stands among all tokens.
    std::size_t Place(std::size_t i) const { return i < _at.size() ? _at[i] : _tokens.size(); }

private:
    std::vector<Token>& _tokens;
    std::vector<std::size_t> _at;
};

std::string Join(const std::vector<Token>& tokens) {
    std::string joined;
    for (const Token& token : tokens) {
        joined += token.Text;
    }
    return joined;
}

std::string Listed(const std::vector<std::string>& names, std::string_view format) {
    std::string listed;
    for (const std::string& name : names) {
        listed += (listed.empty() ? "" : ", ") + fmt::format(fmt::runtime(format), name);
    }
    return listed;
}

std::string TableName(std::string name);

/// The columns of the primary key of the one table that a statement reads, which hold no nulls; none when it reads
/// more than one table or query.
std::vector<std::string> KeyOfOnlyTable(Words& words, const ShapeOf& shapeOf) {
    std::size_t from = 0;
    int froms = 0;
    for (std::size_t i = 0; i < words.Size(); ++i) {
        if (words.Are(i, {"JOIN"}) || (i > 0 && words.Are(i, {"SELECT"}))) {
            return {};
        }
        if (words.Are(i, {"FROM"})) {
            from = i;
            ++froms;
        }
    }
    if (froms != 1 || from + 1 >= words.Size() || words[from + 1].Of != Kind::Word) {
        return {};
    }
    std::string table = words[from + 1].Text;
    std::ranges::transform(table, table.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const std::optional<TableShape> shape = shapeOf(TableName(table));
    return shape ? shape->Key : std::vector<std::string>{};
}

/// SQLite puts nulls first in a rising order and last in a falling one, PostgreSQL the other way round. Each term of
/// every ORDER BY says where its nulls go, so that both give the same rows in the same order; but a column of the
/// primary key holds none, and a term that says where they go could not be read in the order of the key's index.
void KeepOrderOfNulls(std::vector<Token>& tokens, const ShapeOf& shapeOf) {
    Words words(tokens);
    std::vector<std::pair<std::size_t, std::string>> inserts;
    std::optional<std::vector<std::string>> neverNull;
    for (std::size_t i = 0; i + 1 < words.Size(); ++i) {
        if (!words.Are(i, {"ORDER", "BY"})) {
            continue;
        }
        int depth = 0;
        std::size_t j = i + 2;
        std::size_t termStart = j;
        const auto endTerm = [&](std::size_t last) {
            if (words.Are(last - 1, {"NULLS"}) || (last >= 2 && words.Are(last - 2, {"NULLS"}))) {
                return;
            }
            const std::size_t length = last - termStart;
            if ((length == 1 || (length == 2 && (words.Are(last - 1, {"ASC"}) || words.Are(last - 1, {"DESC"})))) &&
                words[termStart].Of == Kind::Word) {
                if (!neverNull) {
                    neverNull = KeyOfOnlyTable(words, shapeOf);
                }
                std::string column = words[termStart].Text;
                std::ranges::transform(column, column.begin(),
                                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
                if (std::ranges::find(*neverNull, column) != neverNull->end()) {
                    return;
                }
            }
            const bool falling = words.Are(last - 1, {"DESC"});
            inserts.emplace_back(words.Place(last - 1) + 1, falling ? " NULLS LAST" : " NULLS FIRST");
        };
        for (; j < words.Size(); ++j) {
            const std::string word = Upper(words[j].Text);
            if (word == "(") {
                ++depth;
            } else if (word == ")") {
                if (depth == 0) {
                    break;
                }
                --depth;
            } else if (depth == 0 && (word == ",")) {
                endTerm(j);
                termStart = j + 1;
            } else if (depth == 0 && (word == "LIMIT" || word == "OFFSET" || word == ";" || word == "UNION" ||
                                      word == "ROWS" || word == "RANGE")) {
                break;
            }
        }
        endTerm(j);
        i = j;
    }
    std::ranges::sort(inserts, [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [place, text] : inserts) {
        tokens.insert(tokens.begin() + static_cast<std::ptrdiff_t>(place), Token{Kind::Space, text});
    }
}

/// PostgreSQL wants a name for each query or list of values in a FROM, which SQLite lets go unnamed.
void NameSubqueries(std::vector<Token>& tokens) {
    Words words(tokens);
    std::vector<std::pair<std::size_t, std::string>> inserts;
    for (std::size_t i = 1; i + 1 < words.Size(); ++i) {
        if (words[i].Text != "(" || !(words.Are(i + 1, {"SELECT"}) || words.Are(i + 1, {"VALUES"})) ||
            !(words.Are(i - 1, {"FROM"}) || words.Are(i - 1, {"JOIN"}))) {
            continue;
        }
        int depth = 0;
        std::size_t j = i;
        for (; j < words.Size(); ++j) {
            depth += words[j].Text == "(" ? 1 : words[j].Text == ")" ? -1 : 0;
            if (depth == 0) {
                break;
            }
        }
        const std::string next = j + 1 < words.Size() ? Upper(words[j + 1].Text) : "";
        const bool named = words[j + 1 < words.Size() ? j + 1 : j].Of == Kind::Word && j + 1 < words.Size() &&
                           next != "WHERE" && next != "ORDER" && next != "GROUP" && next != "LIMIT" && next != "JOIN" &&
                           next != "LEFT" && next != "INNER" && next != "CROSS" && next != "UNION" && next != "ON" &&
                           next != "HAVING" && next != "EXCEPT" && next != "INTERSECT";
        if (!named) {
            inserts.emplace_back(words.Place(j) + 1, fmt::format(" AS subquery{}", inserts.size()));
        }
    }
    std::ranges::sort(inserts, [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [place, text] : inserts) {
        tokens.insert(tokens.begin() + static_cast<std::ptrdiff_t>(place), Token{Kind::Space, text});
    }
}

std::string TableName(std::string name) {
    if (name.size() >= 2 && name.front() == '"') {
        return name.substr(1, name.size() - 2);
    }
    std::ranges::transform(name, name.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name;
}

}  // namespace

PostgresStatement StatementForPostgres(std::string_view sql, const ShapeOf& shapeOf) {
    std::vector<Token> tokens = Tokens(sql);
    Words words(tokens);
    PostgresStatement statement;
    if (words.Are(0, {"PRAGMA", "USER_VERSION"})) {
        if (words.Size() == 2) {
            statement.Sql = "SELECT version FROM schema_version";
        } else {
            statement.Sql = fmt::format("UPDATE schema_version SET version = {}", std::stoi(words[3].Text));
        }
        return statement;
    }
    if (words.Are(0, {"PRAGMA"})) {
        throw std::invalid_argument(fmt::format("PostgreSQL has no {}", sql));
    }
    if (words.Size() == 1 && words.Are(0, {"BEGIN"})) {
        // A read sees one state of the database throughout, as a read of SQLite does.
        statement.Sql = "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY";
        return statement;
    }
    if (words.Are(0, {"BEGIN", "IMMEDIATE"})) {
        // Writes are run as if one after another, whichever process runs them: one that another's write would have
        // changed fails at its commit rather than keeping a state that no order of them gives.
        statement.Sql = "BEGIN ISOLATION LEVEL SERIALIZABLE";
        return statement;
    }
    KeepOrderOfNulls(tokens, shapeOf);
    NameSubqueries(tokens);
    words.Index();

    std::string onConflict;
    std::optional<TableShape> inserting;
    std::string insertingInto;
    const bool inserts = words.Are(0, {"INSERT"}) || words.Are(0, {"REPLACE"});
    if (inserts) {
        const bool ignore = words.Are(0, {"INSERT", "OR", "IGNORE"});
        const bool replace = words.Are(0, {"INSERT", "OR", "REPLACE"}) || words.Are(0, {"REPLACE"});
        std::size_t into = 0;
        while (into < words.Size() && !words.Are(into, {"INTO"})) {
            ++into;
        }
        if (into + 1 >= words.Size()) {
            throw std::invalid_argument(fmt::format("No table to insert into in {}", sql));
        }
        for (std::size_t i = 0; i < into; ++i) {
            words[i].Text.clear();
        }
        words[0].Text = "INSERT";
        const std::string table = TableName(words[into + 1].Text);
        insertingInto = table;
        inserting = shapeOf(table);
        if (ignore) {
            onConflict = " ON CONFLICT DO NOTHING";
        } else if (replace) {
            if (!inserting || inserting->Key.empty()) {
                throw std::invalid_argument(fmt::format("{} has no key to replace a row by", table));
            }
            // The columns named after the table, up to the closing bracket.
            std::vector<std::string> columns;
            if (into + 2 < words.Size() && words[into + 2].Text == "(") {
                for (std::size_t i = into + 3; i < words.Size() && words[i].Text != ")"; ++i) {
                    if (words[i].Text != ",") {
                        columns.push_back(TableName(words[i].Text));
                    }
                }
            }
            std::erase_if(columns, [&](const std::string& column) {
                return std::ranges::find(inserting->Key, column) != inserting->Key.end();
            });
            onConflict = fmt::format(" ON CONFLICT ({}) ", Listed(inserting->Key, "{}")) +
                         (columns.empty() ? "DO NOTHING" : "DO UPDATE SET " + Listed(columns, "{0} = excluded.{0}"));
        }
    }
    int values = 0;
    // Where the assignments of an upsert's update begin.
    std::size_t updating = SIZE_MAX;
    for (std::size_t i = 0; i < words.Size(); ++i) {
        Token& word = words[i];
        if (word.Of == Kind::Mark && word.Text == "?") {
            word.Text = fmt::format("${}", ++values);
        } else if (word.Of == Kind::Word && Upper(word.Text) == "X" && i + 1 < words.Size() &&
                   words[i + 1].Of == Kind::Text) {
            // A blob written out, x'0a1b'.
            const std::string hex = words[i + 1].Text.substr(1, words[i + 1].Text.size() - 2);
            word.Text = fmt::format("'\\x{}'::bytea", hex);
            words[i + 1].Text.clear();
        } else if (words.Are(i, {"INDEXED", "BY"})) {
            word.Text.clear();
            words[i + 1].Text.clear();
            words[i + 2].Text.clear();
        } else if (words.Are(i, {"LIMIT", "-", "1"})) {
            words[i + 1].Text = "ALL";
            words[i + 2].Text.clear();
        } else if (word.Of == Kind::Word && Upper(word.Text) == "INSTR" && i + 1 < words.Size() &&
                   words[i + 1].Text == "(") {
            word.Text = "strpos";
        } else if (words.Are(i, {"COLLATE", "BINARY"})) {
            // Byte for byte, whatever the column's own collation.
            words[i + 1].Text = "\"C\"";
        } else if (words.Are(i, {"DO", "UPDATE", "SET"}) && inserting) {
            updating = i + 3;
        } else if (words.Are(i, {"ON", "CONFLICT", "DO", "UPDATE"}) && inserting) {
            // SQLite lets the last conflict of an upsert go unnamed; PostgreSQL wants it named.
            words[i + 1].Text = fmt::format("CONFLICT ({})", Listed(inserting->Key, "{}"));
            updating = i + 5;
        } else if (i >= updating && word.Of == Kind::Word && !words.Are(i + 1, {"="}) &&
                   !(i > 0 && words[i - 1].Text.ends_with('.')) && word.Text.find('.') == std::string::npos &&
                   std::ranges::find(inserting->Columns, TableName(word.Text)) != inserting->Columns.end()) {
            // Where an upsert's update reads the row that it updates, PostgreSQL would not know that row from the
            // one that was to be inserted.
            word.Text = insertingInto + "." + word.Text;
        } else if ((word.Text == "1" || word.Text == "0") && i > 0 &&
                   (words.Are(i - 1, {"AND"}) || words.Are(i - 1, {"OR"}) || words.Are(i - 1, {"WHERE"})) &&
                   (i + 1 == words.Size() || words.Are(i + 1, {"AND"}) || words.Are(i + 1, {"OR"}) ||
                    words.Are(i + 1, {"ORDER"}) || words.Are(i + 1, {"GROUP"}) || words.Are(i + 1, {"LIMIT"}) ||
                    words[i + 1].Text == ")")) {
            // A condition that is always or never met, which PostgreSQL wants as a truth.
            word.Text = word.Text == "1" ? "TRUE" : "FALSE";
        }
    }
    statement.Values = values;
    std::string text = Join(tokens);
    while (!text.empty() && (std::isspace(static_cast<unsigned char>(text.back())) || text.back() == ';')) {
        text.pop_back();
    }
    text += onConflict;
    if (inserting && inserting->Numbered && text.find("RETURNING") == std::string::npos) {
        text += " RETURNING " + *inserting->Numbered;
        statement.ReturnsInsertedRow = true;
    }
    statement.Sql = std::move(text);
    return statement;
}

std::string SchemaForPostgres(std::string_view sql) {
    std::vector<Token> tokens = Tokens(sql);
    Words words(tokens);
    // Each column of a table or of ALTER TABLE ... ADD COLUMN, from its name to the comma or bracket that ends it.
    std::vector<std::pair<std::size_t, std::string>> inserts;
    bool numbered = false;
    std::size_t tableEnd = 0;
    int depth = 0;
    bool inTable = false;
    bool columnStart = false;
    bool columnCollated = false;
    std::size_t typeWord = SIZE_MAX;
    const auto endColumn = [&] {
        if (typeWord != SIZE_MAX && Upper(words[typeWord].Text) == "TEXT" && !columnCollated) {
            // SQLite compares texts byte by byte.
            words[typeWord].Text = "TEXT COLLATE \"C\"";
        }
        typeWord = SIZE_MAX;
        columnCollated = false;
    };
    for (std::size_t i = 0; i < words.Size(); ++i) {
        const std::string word = Upper(words[i].Text);
        if (words.Are(i, {"CREATE", "TABLE"})) {
            inTable = true;
            numbered = false;
            depth = 0;
            continue;
        }
        if (words.Are(i, {"ADD", "COLUMN"})) {
            columnStart = true;
            ++i;
            continue;
        }
        if (inTable && word == "(") {
            if (++depth == 1) {
                columnStart = true;
                continue;
            }
        } else if (inTable && word == ")") {
            if (--depth == 0) {
                endColumn();
                tableEnd = i;
                inTable = false;
                // SQLite numbers the rows of every table, which ORDER BY rowid reads, unless it is told not to or a
                // column of its own does.
                if (words.Are(i + 1, {"WITHOUT", "ROWID"})) {
                    words[i + 1].Text.clear();
                    words[i + 2].Text.clear();
                } else if (!numbered) {
                    inserts.emplace_back(words.Place(tableEnd), ", rowid BIGINT GENERATED ALWAYS AS IDENTITY");
                }
                continue;
            }
        } else if (depth == 1 && word == ",") {
            endColumn();
            columnStart = true;
            continue;
        } else if (word == ";") {
            endColumn();
        }
        if (columnStart) {
            columnStart = false;
            // Constraints of the whole table name no type.
            if (word != "PRIMARY" && word != "UNIQUE" && word != "FOREIGN" && word != "CHECK" && word != "CONSTRAINT") {
                typeWord = i + 1;
            }
            continue;
        }
        if (words.Are(i, {"INTEGER", "PRIMARY", "KEY"})) {
            words[i].Text = "BIGINT GENERATED BY DEFAULT AS IDENTITY";
            numbered = true;
            if (words.Are(i + 3, {"AUTOINCREMENT"})) {
                words[i + 3].Text.clear();
            }
        } else if (word == "INTEGER") {
            words[i].Text = "BIGINT";
        } else if (word == "REAL") {
            words[i].Text = "DOUBLE PRECISION";
        } else if (word == "BLOB") {
            words[i].Text = "BYTEA";
        } else if (word == "COLLATE") {
            columnCollated = true;
            if (words.Are(i + 1, {"NOCASE"})) {
                words[i + 1].Text = "nocase";
            }
        }
    }
    endColumn();
    std::ranges::sort(inserts, [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [place, text] : inserts) {
        tokens.insert(tokens.begin() + static_cast<std::ptrdiff_t>(place), Token{Kind::Space, text});
    }
    return Join(tokens);
}

std::string_view PostgresGroundwork() {
    return R"(
        CREATE TABLE IF NOT EXISTS schema_version (version BIGINT NOT NULL);
        INSERT INTO schema_version (version) SELECT 0 WHERE NOT EXISTS (SELECT 1 FROM schema_version);
        CREATE COLLATION IF NOT EXISTS nocase (provider = icu, locale = 'und-u-ks-level2', deterministic = false);
        -- SQLite's max and min of several values, null if any is.
        CREATE OR REPLACE FUNCTION max(a anycompatible, b anycompatible) RETURNS anycompatible
            LANGUAGE sql IMMUTABLE AS 'SELECT CASE WHEN a IS NULL OR b IS NULL THEN NULL ELSE GREATEST(a, b) END';
        CREATE OR REPLACE FUNCTION min(a anycompatible, b anycompatible) RETURNS anycompatible
            LANGUAGE sql IMMUTABLE AS 'SELECT CASE WHEN a IS NULL OR b IS NULL THEN NULL ELSE LEAST(a, b) END';
        -- SQLite's truths are numbers, which add up.
        CREATE OR REPLACE FUNCTION add_truth(total bigint, truth boolean) RETURNS bigint LANGUAGE sql IMMUTABLE
            AS 'SELECT CASE WHEN truth IS NULL THEN total ELSE COALESCE(total, 0) + truth::integer END';
        CREATE OR REPLACE AGGREGATE sum(boolean) (SFUNC = add_truth, STYPE = bigint);
        -- The database's own clock, which every process sharing it reads alike, in milliseconds since 1970.
        CREATE OR REPLACE FUNCTION now_ms() RETURNS bigint LANGUAGE sql VOLATILE
            AS 'SELECT (extract(epoch FROM clock_timestamp()) * 1000)::bigint';
        -- A statement binds whole numbers as 64 bits.
        CREATE OR REPLACE FUNCTION substr(t text, start bigint, count bigint) RETURNS text
            LANGUAGE sql IMMUTABLE AS 'SELECT pg_catalog.substr(t, start::integer, count::integer)';
        CREATE OR REPLACE FUNCTION substr(t text, start bigint) RETURNS text
            LANGUAGE sql IMMUTABLE AS 'SELECT pg_catalog.substr(t, start::integer)';
    )";
}

}  // namespace quorvel::server
