#include "server/store/store.hpp"

// Times are UTC ticks. A player's record is kept whole in its binary form beside the columns that are searched.

namespace quorvel::server {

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
    };
    return kSteps;
}

}  // namespace quorvel::server
