#include "server/store/store.hpp"

#include <fmt/format.h>

#include "shared/foundation/core/assert.hpp"

namespace quorvel::server {
namespace {

constexpr int kBusyTimeoutMS = 30'000;

void Bind(SQLite::Statement& statement, const std::vector<SqlValue>& values) {
    int index = 1;
    for (const SqlValue& value : values) {
        std::visit(
            [&]<class T>(const T& held) {
                if constexpr (std::is_same_v<T, std::nullptr_t>) {
                    statement.bind(index);
                } else if constexpr (std::is_same_v<T, Bytes>) {
                    // An empty blob is still a blob, not a null.
                    static constexpr std::uint8_t kNothing = 0;
                    statement.bind(index, held.empty() ? &kNothing : held.data(), static_cast<int>(held.size()));
                } else if constexpr (std::is_same_v<T, std::int64_t>) {
                    statement.bind(index, static_cast<std::int64_t>(held));
                } else {
                    statement.bind(index, held);
                }
            },
            value);
        ++index;
    }
}

}  // namespace

SQLite::Statement Transaction::Query(std::string_view sql, const std::vector<SqlValue>& values) {
    SQLite::Statement statement(_db, std::string(sql));
    Bind(statement, values);
    return statement;
}

int Transaction::Execute(std::string_view sql, const std::vector<SqlValue>& values) {
    SQLite::Statement statement = Query(sql, values);
    return statement.exec();
}

std::optional<std::int64_t> Transaction::Integer(std::string_view sql, const std::vector<SqlValue>& values) {
    SQLite::Statement statement = Query(sql, values);
    if (!statement.executeStep() || statement.getColumn(0).isNull()) {
        return std::nullopt;
    }
    return statement.getColumn(0).getInt64();
}

void Transaction::Script(std::string_view sql) {
    _db.exec(std::string(sql));
}

std::int64_t Transaction::LastInsertRowID() const {
    return _db.getLastInsertRowid();
}

Store::Store(std::filesystem::path file, const std::vector<Migration>& migrations) : _file(std::move(file)) {
    Migrate(migrations);
}

Store::~Store() = default;

std::unique_ptr<Store::Connection> Store::Open() const {
    auto connection = std::make_unique<Connection>();
    connection->Db = std::make_unique<SQLite::Database>(_file.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE,
                                                        kBusyTimeoutMS);
    SQLite::Database& db = *connection->Db;
    // With the log written ahead, readers never wait for the writer; FULL syncs it at every commit.
    db.exec("PRAGMA journal_mode = WAL");
    db.exec("PRAGMA synchronous = FULL");
    db.exec("PRAGMA foreign_keys = ON");
    return connection;
}

std::unique_ptr<Store::Connection> Store::Acquire() {
    {
        const std::scoped_lock lock(_poolMutex);
        if (!_idle.empty()) {
            auto connection = std::move(_idle.back());
            _idle.pop_back();
            return connection;
        }
    }
    return Open();
}

void Store::Release(std::unique_ptr<Connection> connection) {
    const std::scoped_lock lock(_poolMutex);
    _idle.push_back(std::move(connection));
}

Store::Lease::Lease(Store& store, bool writing) : _store(store), _connection(store.Acquire()) {
    SQLite::Database& db = *_connection->Db;
    // A read that tried to write would have to wait for the writer inside its own transaction.
    if (_connection->QueryOnly == writing) {
        db.exec(writing ? "PRAGMA query_only = OFF" : "PRAGMA query_only = ON");
        _connection->QueryOnly = !writing;
    }
    db.exec(writing ? "BEGIN IMMEDIATE" : "BEGIN");
    _open = true;
}

void Store::Lease::Commit() {
    _connection->Db->exec("COMMIT");
    _open = false;
}

Store::Lease::~Lease() {
    if (_open) {
        try {
            _connection->Db->exec("ROLLBACK");
        } catch (const std::exception&) {
            // A connection whose transaction cannot be ended is not put back.
            return;
        }
    }
    _store.Release(std::move(_connection));
}

int Store::SchemaVersion() {
    return Read([](Transaction& t) { return static_cast<int>(t.Integer("PRAGMA user_version").value_or(0)); });
}

void Store::Migrate(const std::vector<Migration>& migrations) {
    const int newest = migrations.empty() ? 0 : migrations.back().Version;
    const int current = SchemaVersion();
    if (current > newest) {
        throw std::runtime_error(fmt::format("{} has schema version {}, newer than the {} that this server knows",
                                             _file.string(), current, newest));
    }
    for (const Migration& step : migrations) {
        if (step.Version > current) {
            Write([&](Transaction& t) {
                Assert::Fatal(t.Integer("PRAGMA user_version").value_or(0) < step.Version,
                              "Schema step {} was applied twice", step.Version);
                t.Script(step.Sql);
                t.Execute(fmt::format("PRAGMA user_version = {}", step.Version));
            });
        }
    }
}

}  // namespace quorvel::server
