#include "server/store/store.hpp"
#include "shared/foundation/text/unicode.hpp"

// Times are UTC ticks. A player's record is kept whole in its binary form beside the columns that are searched.

namespace quorvel::server {
namespace {

void FillNameKeys(Transaction& db) {
    std::vector<std::pair<std::int64_t, std::string>> names;
    {
        Rows rows = db.Query("SELECT id, name FROM accounts WHERE name IS NOT NULL");
        while (rows.executeStep()) {
            names.emplace_back(rows.getColumn(0).getInt64(), rows.getColumn(1).getString());
        }
    }
    for (const auto& [id, name] : names) {
        db.Execute("UPDATE accounts SET name_key = ? WHERE id = ?", {NameKey(name), id});
    }
}

}  // namespace

std::string NameKey(std::string_view name) {
    return ToLower(name);
}

const std::vector<Migration>& SchemaMigrations() {
    static const std::vector<Migration> kSteps{
        {1, R"(
            CREATE TABLE accounts (
                id INTEGER PRIMARY KEY,
                email TEXT UNIQUE COLLATE NOCASE,
                password_hash TEXT,
                name TEXT COLLATE NOCASE,
                silent INTEGER NOT NULL,
                created INTEGER NOT NULL,
                deleted INTEGER,
                record BLOB NOT NULL
            );
            CREATE INDEX accounts_by_name ON accounts (name);
            CREATE TABLE login_tokens (
                digest BLOB PRIMARY KEY,
                account INTEGER NOT NULL REFERENCES accounts (id),
                created INTEGER NOT NULL
            ) WITHOUT ROWID;
            CREATE INDEX login_tokens_by_account ON login_tokens (account);
        )"},
        {2, R"(
            CREATE TABLE blocked_players (
                account INTEGER NOT NULL REFERENCES accounts (id),
                blocked INTEGER NOT NULL,
                added INTEGER NOT NULL,
                PRIMARY KEY (account, blocked)
            ) WITHOUT ROWID;
            CREATE TABLE favourite_players (
                account INTEGER NOT NULL REFERENCES accounts (id),
                favourite INTEGER NOT NULL,
                added INTEGER NOT NULL,
                PRIMARY KEY (account, favourite)
            ) WITHOUT ROWID;
            CREATE TABLE device_progress (
                account INTEGER PRIMARY KEY REFERENCES accounts (id),
                single_player TEXT,
                idle BLOB
            );
        )"},
        {3, R"(
            CREATE TABLE profiles (
                account INTEGER PRIMARY KEY REFERENCES accounts (id),
                bio TEXT,
                tagline TEXT,
                link TEXT
            );
            CREATE TABLE past_names (
                account INTEGER NOT NULL REFERENCES accounts (id),
                name TEXT NOT NULL,
                abandoned INTEGER NOT NULL
            );
            CREATE INDEX past_names_by_account ON past_names (account);
            CREATE TABLE favourite_games (
                account INTEGER NOT NULL REFERENCES accounts (id),
                game INTEGER NOT NULL,
                PRIMARY KEY (account, game)
            ) WITHOUT ROWID;
            CREATE TABLE favourite_tournaments (
                account INTEGER NOT NULL REFERENCES accounts (id),
                tournament INTEGER NOT NULL,
                PRIMARY KEY (account, tournament)
            ) WITHOUT ROWID;
            CREATE TABLE platforms_used (
                account INTEGER NOT NULL REFERENCES accounts (id),
                platform INTEGER NOT NULL,
                PRIMARY KEY (account, platform)
            ) WITHOUT ROWID;
            CREATE TABLE coin_ledger (
                id INTEGER PRIMARY KEY,
                account INTEGER NOT NULL REFERENCES accounts (id),
                coins INTEGER NOT NULL,
                kind INTEGER NOT NULL,
                purchase TEXT,
                at INTEGER NOT NULL
            );
            CREATE INDEX coin_ledger_by_account ON coin_ledger (account);
            CREATE TABLE in_app_notifications (
                id INTEGER PRIMARY KEY,
                account INTEGER NOT NULL REFERENCES accounts (id),
                created INTEGER NOT NULL,
                subject TEXT NOT NULL,
                data TEXT,
                prereqs TEXT,
                unread INTEGER NOT NULL DEFAULT 1
            );
            CREATE INDEX in_app_notifications_by_account ON in_app_notifications (account, id);
            CREATE TABLE reports (
                id INTEGER PRIMARY KEY,
                kind TEXT NOT NULL,
                claimed_account INTEGER,
                reply_to TEXT,
                platform INTEGER,
                source TEXT,
                message TEXT NOT NULL,
                details TEXT,
                at INTEGER NOT NULL
            );
        )"},
        // What lists of players show of an account, kept whole so that a search reads no records.
        {4, R"(
            ALTER TABLE accounts ADD COLUMN listing BLOB;
        )"},
        // The name in lower case, as a search compares it, beside the id of each account that is not deleted: a
        // search that looks for the text inside names walks this small index rather than the whole table.
        {5, R"(
            ALTER TABLE accounts ADD COLUMN name_key TEXT;
            CREATE INDEX accounts_by_name_key ON accounts (name_key, id) WHERE deleted IS NULL;
        )",
         FillNameKeys},
    };
    return kSteps;
}

}  // namespace quorvel::server
