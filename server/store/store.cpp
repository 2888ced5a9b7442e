#include "server/store/store.hpp"

#include <fmt/format.h>
#include <sqlite3.h>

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

Rows::~Rows() {
    if (_cached) {
        try {
            _statement->reset();
            _statement->clearBindings();
        } catch (const std::exception&) {
            // A statement that cannot be reset is made anew next time.
            _cached->Statement.reset();
        }
        _cached->InUse = false;
    }
}

Rows Transaction::Query(std::string_view sql, const std::vector<SqlValue>& values) {
    auto found = _cache.Entries.find(sql);
    if (found == _cache.Entries.end()) {
        found = _cache.Entries.emplace(std::string(sql), StatementCache::Entry()).first;
    }
    StatementCache::Entry& entry = found->second;
    if (entry.InUse) {
        // The same text is being stepped through further up; this one is made for the occasion.
        auto own = std::make_unique<SQLite::Statement>(_db, std::string(sql));
        Bind(*own, values);
        return Rows(std::move(own));
    }
    if (!entry.Statement) {
        entry.Statement = std::make_unique<SQLite::Statement>(_db, std::string(sql));
    }
    Bind(*entry.Statement, values);
    entry.InUse = true;
    return Rows(*entry.Statement, &entry);
}

int Transaction::Execute(std::string_view sql, const std::vector<SqlValue>& values) {
    Rows statement = Query(sql, values);
    return statement.exec();
}

std::optional<std::int64_t> Transaction::Integer(std::string_view sql, const std::vector<SqlValue>& values) {
    Rows statement = Query(sql, values);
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
    // SQLite counts the memory it holds under one lock of the whole process, which every reader of every thread
    // took at each allocation. Nothing here reads the count. It can be turned off only before SQLite starts.
    static const bool kUncounted = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
    (void)kUncounted;
    _writer = std::thread([this] { WriteInTurn(); });
    try {
        Migrate(migrations);
    } catch (...) {
        StopWriter();
        throw;
    }
    _checkpointer = std::thread([this] { CheckpointNowAndThen(); });
}

Store::~Store() {
    StopWriter();
    {
        const std::scoped_lock lock(_checkpointMutex);
        _stopped = true;
    }
    _stopping.notify_all();
    _checkpointer.join();
}

void Store::StopWriter() {
    {
        const std::scoped_lock lock(_queueMutex);
        _closing = true;
    }
    _queued.notify_all();
    _writer.join();
}

void Store::CheckpointNowAndThen() {
    constexpr auto kEvery = std::chrono::milliseconds(500);
    SQLite::Database db(_file.string(), SQLite::OPEN_READWRITE, kBusyTimeoutMS);
    std::unique_lock lock(_checkpointMutex);
    while (!_stopping.wait_for(lock, kEvery, [this] { return _stopped; })) {
        try {
            db.exec("PRAGMA wal_checkpoint(PASSIVE)");
        } catch (const std::exception&) {
            // The next one catches up.
        }
    }
    try {
        db.exec("PRAGMA wal_checkpoint(TRUNCATE)");
    } catch (const std::exception&) {
        // The log stays; the next start reads it.
    }
}

std::unique_ptr<Store::Connection> Store::Open(bool writing) const {
    auto connection = std::make_unique<Connection>();
    connection->Db = std::make_unique<SQLite::Database>(_file.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE,
                                                        kBusyTimeoutMS);
    SQLite::Database& db = *connection->Db;
    // With the log written ahead, readers never wait for the writer. A commit is in the log, and so in the system's
    // hands, before it returns: a crash or kill of the server loses none. The log is synced to the disk at each
    // checkpoint, so a crash of the whole machine can lose the last few commits, but never corrupts the file.
    // Checkpoints run on a thread of their own, not inside a commit.
    db.exec("PRAGMA journal_mode = WAL");
    db.exec("PRAGMA synchronous = NORMAL");
    db.exec("PRAGMA wal_autocheckpoint = 0");
    db.exec("PRAGMA foreign_keys = ON");
    // A read that tried to write would have to wait for the writer inside its own transaction.
    connection->QueryOnly = !writing;
    db.exec(writing ? "PRAGMA query_only = OFF" : "PRAGMA query_only = ON");
    return connection;
}

std::unique_ptr<Store::Connection> Store::Acquire(bool writing) {
    {
        const std::scoped_lock lock(_poolMutex);
        auto& idle = writing ? _idleWriters : _idleReaders;
        if (!idle.empty()) {
            auto connection = std::move(idle.back());
            idle.pop_back();
            return connection;
        }
    }
    return Open(writing);
}

void Store::Release(std::unique_ptr<Connection> connection) {
    const std::scoped_lock lock(_poolMutex);
    (connection->QueryOnly ? _idleReaders : _idleWriters).push_back(std::move(connection));
}

Store::Lease::Lease(Store& store, bool writing) : _store(store), _connection(store.Acquire(writing)) {
    Transaction(*_connection->Db, _connection->Statements).Execute(writing ? "BEGIN IMMEDIATE" : "BEGIN");
    _open = true;
}

void Store::Lease::Commit() {
    Transaction(*_connection->Db, _connection->Statements).Execute("COMMIT");
    _open = false;
}

Store::Lease::~Lease() {
    if (_open) {
        try {
            Transaction(*_connection->Db, _connection->Statements).Execute("ROLLBACK");
        } catch (const std::exception&) {
            // A connection whose transaction cannot be ended is not put back.
            return;
        }
    }
    _store.Release(std::move(_connection));
}

namespace {

/// The transaction that this thread is writing in, for a write made from inside another.
thread_local Transaction* tWriting = nullptr;
/// So many writes at most go into one commit, so that none waits long for the others.
constexpr std::size_t kMostWritesTogether = 256;

/// Undoes what `work` did, and only that, if it throws.
std::exception_ptr InSavepoint(Transaction& transaction, const std::function<void(Transaction&)>& work) {
    // Kept prepared, as every write of a batch passes through them.
    transaction.Execute("SAVEPOINT one_write");
    try {
        work(transaction);
    } catch (...) {
        std::exception_ptr error = std::current_exception();
        transaction.Execute("ROLLBACK TO one_write");
        transaction.Execute("RELEASE one_write");
        return error;
    }
    transaction.Execute("RELEASE one_write");
    return nullptr;
}

}  // namespace

Transaction* Store::WritingHere() {
    return tWriting;
}

void Store::RunWrite(const std::function<void(Transaction&)>& work) {
    if (tWriting) {
        if (const std::exception_ptr error = InSavepoint(*tWriting, work)) {
            std::rethrow_exception(error);
        }
        return;
    }
    Assert::Fatal(_writer.get_id() != std::this_thread::get_id(), "A write waited for the store's own writer");
    WriteJob job{work};
    std::unique_lock lock(_queueMutex);
    _queue.push_back(&job);
    _queued.notify_one();
    _committed.wait(lock, [&] { return job.Done; });
    if (job.Error) {
        std::rethrow_exception(job.Error);
    }
}

void Store::WriteThen(std::function<void(Transaction&)> work, std::function<void(std::exception_ptr)> then) {
    auto job = std::make_unique<WriteJob>(WriteJob{std::move(work), std::move(then)});
    const std::scoped_lock lock(_queueMutex);
    _queue.push_back(job.release());
    _queued.notify_one();
}

void Store::AfterEachCommit(std::function<void()> then) {
    const std::scoped_lock lock(_queueMutex);
    _afterEachCommit = std::move(then);
}

void Store::Drain() {
    std::unique_lock lock(_queueMutex);
    _committed.wait(lock, [&] { return _queue.empty() && !_committing; });
}

void Store::WriteInTurn() {
    std::unique_lock lock(_queueMutex);
    while (true) {
        _queued.wait(lock, [&] { return _closing || !_queue.empty(); });
        if (_queue.empty()) {
            return;
        }
        const std::size_t taken = std::min(_queue.size(), kMostWritesTogether);
        std::vector<WriteJob*> batch(_queue.begin(), _queue.begin() + static_cast<std::ptrdiff_t>(taken));
        _queue.erase(_queue.begin(), _queue.begin() + static_cast<std::ptrdiff_t>(taken));
        _committing = true;
        const std::function<void()> afterCommit = _afterEachCommit;
        lock.unlock();
        // A write that somebody waits for is gone once it is done; the others are the queue's own.
        std::vector<std::unique_ptr<WriteJob>> owned;
        for (WriteJob* job : batch) {
            if (job->Then) {
                owned.emplace_back(job);
            }
        }
        CommitTogether(batch);
        for (const std::unique_ptr<WriteJob>& job : owned) {
            try {
                job->Then(job->Error);
            } catch (const std::exception&) {
                // What follows a write has nobody to tell of its failure; the write itself stands.
            }
        }
        if (afterCommit) {
            try {
                afterCommit();
            } catch (const std::exception&) {
                // As for a write's own `then`.
            }
        }
        owned.clear();
        lock.lock();
        _committing = false;
        _committed.notify_all();
    }
}

void Store::CommitTogether(const std::vector<WriteJob*>& batch) {
    // Each job's outcome is set before it is marked done, under the lock that its owner waits on.
    const auto finish = [&](std::exception_ptr everyone) {
        const std::scoped_lock lock(_queueMutex);
        for (WriteJob* job : batch) {
            job->Error = everyone ? everyone : job->Error;
            job->Done = true;
        }
        _committed.notify_all();
    };
    try {
        Lease lease(*this, true);
        auto work = [&](Transaction& transaction) {
            tWriting = &transaction;
            try {
                for (WriteJob* job : batch) {
                    job->Error = InSavepoint(transaction, job->Work);
                }
            } catch (...) {
                tWriting = nullptr;
                throw;
            }
            tWriting = nullptr;
        };
        lease.Run(work);
    } catch (...) {
        // The transaction itself failed, so nothing of any of them was kept.
        finish(std::current_exception());
        return;
    }
    finish(nullptr);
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
                if (step.Fill) {
                    step.Fill(t);
                }
                t.Execute(fmt::format("PRAGMA user_version = {}", step.Version));
            });
        }
    }
}

}  // namespace quorvel::server
