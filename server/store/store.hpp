#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include "shared/foundation/core/bytes.hpp"

// The server keeps everything in one SQLite file. Each request that changes state does so in one transaction, which
// is on the disk before the request is answered, so that a crash loses nothing that anyone was told had happened.

namespace quorvel::server {

/// One step of the schema. Steps are applied in order, each in a transaction of its own, and never change once
/// released: a later change is a later step.
struct Migration {
    int Version;
    std::string_view Sql;
};

/// The schema as this server knows it.
const std::vector<Migration>& SchemaMigrations();

/// A statement's values, bound in order.
using SqlValue = std::variant<std::nullptr_t, std::int64_t, double, std::string, Bytes>;

/// An open transaction. What it writes is seen by itself at once and by everyone else once it commits.
class Transaction {
public:
    explicit Transaction(SQLite::Database& db) : _db(db) {}

    /// A statement with its values bound, ready to step through.
    SQLite::Statement Query(std::string_view sql, const std::vector<SqlValue>& values = {});
    /// Runs a statement that returns no rows and tells how many rows it changed.
    int Execute(std::string_view sql, const std::vector<SqlValue>& values = {});
    /// The single value of a query's first row, if it has a row.
    std::optional<std::int64_t> Integer(std::string_view sql, const std::vector<SqlValue>& values = {});
    /// Runs statements separated by semicolons.
    void Script(std::string_view sql);
    std::int64_t LastInsertRowID() const;

private:
    SQLite::Database& _db;
};

class Store {
public:
    /// Opens the file, making it if it does not exist, and brings its schema up to date.
    explicit Store(std::filesystem::path file, const std::vector<Migration>& migrations = SchemaMigrations());
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    /// Reads in one consistent view. Other reads run beside it.
    template <class F>
    auto Read(F&& work) {
        Lease lease(*this, false);
        return lease.Run(work);
    }

    /// Changes state in one transaction, which is on the disk once this returns. An exception rolls it all back.
    template <class F>
    auto Write(F&& work) {
        const std::scoped_lock writing(_writeMutex);
        Lease lease(*this, true);
        return lease.Run(work);
    }

    int SchemaVersion();
    const std::filesystem::path& File() const { return _file; }

private:
    struct Connection {
        std::unique_ptr<SQLite::Database> Db;
        bool QueryOnly = false;
    };

    /// A connection of the pool, in a transaction for as long as it is held.
    class Lease {
    public:
        Lease(Store& store, bool writing);
        ~Lease();

        template <class F>
        auto Run(F& work) {
            Transaction transaction(*_connection->Db);
            if constexpr (std::is_void_v<decltype(work(transaction))>) {
                work(transaction);
                Commit();
            } else {
                auto result = work(transaction);
                Commit();
                return result;
            }
        }

    private:
        void Commit();

        Store& _store;
        std::unique_ptr<Connection> _connection;
        bool _open = false;
    };

    std::unique_ptr<Connection> Acquire();
    void Release(std::unique_ptr<Connection> connection);
    std::unique_ptr<Connection> Open() const;
    void Migrate(const std::vector<Migration>& migrations);

    std::filesystem::path _file;
    std::mutex _poolMutex;
    std::vector<std::unique_ptr<Connection>> _idle;
    /// SQLite lets one writer in at a time; waiting here is fairer and quicker than its busy loop.
    std::mutex _writeMutex;
};

}  // namespace quorvel::server
