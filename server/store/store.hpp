#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <variant>
#include <vector>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include "server/store/kept_reads.hpp"
#include "server/store/record_versions.hpp"
#include "shared/foundation/core/bytes.hpp"
#include "shared/foundation/errors/server_exception.hpp"

// The server keeps everything in one SQLite file, or in a PostgreSQL database that the operator names. Each request
// that changes state does so in one transaction, which is on the disk, synced there, before the request is answered, so
// that a crash of the server or of the machine loses nothing that anyone was told had happened. A disk that fills stops
// the writes, each refused with `DiskFull`, only until there is room again: the store finds it by itself, and gives the
// room that its log held to the writes.

namespace quorvel::server {

class ChangeMark;

class Transaction;
class PostgresRows;
class PostgresSession;

/// Where the store keeps everything: a SQLite file, or a PostgreSQL database named by libpq's connection string
/// (`postgresql://...`), which several servers may share.
struct StoreLocation {
    // NOLINTNEXTLINE(google-explicit-constructor): a file is where most stores are.
    StoreLocation(std::filesystem::path file) : File(std::move(file)) {}
    static StoreLocation Postgres(std::string address) {
        StoreLocation location({});
        location.Database = std::move(address);
        return location;
    }
    /// The database if one is named, else the file.
    static StoreLocation Either(std::filesystem::path file, std::string database) {
        return database.empty() ? StoreLocation(std::move(file)) : Postgres(std::move(database));
    }
    std::filesystem::path File;
    /// Empty for a file.
    std::string Database;
    /// The newest version of the stored records that the store reads and writes: this build's, unless a test
    /// stands in for another build.
    std::uint16_t RecordsRead = Serializer::CurrentVersion;
};

/// One step of the schema. Steps are applied in order, each in a transaction of its own, and never change once
/// released: a later change is a later step.
struct Migration {
    int Version;
    std::string_view Sql;
    /// What SQL cannot do, run after `Sql` in the same transaction.
    void (*Fill)(Transaction&) = nullptr;
};

/// The schema as this server knows it.
const std::vector<Migration>& SchemaMigrations();

/// A player's name as searches compare it, kept beside the name.
std::string NameKey(std::string_view name);

/// A statement's values, bound in order.
using SqlValue = std::variant<std::nullptr_t, std::int64_t, double, std::string, Bytes>;

/// An id as a statement binds it: the number of a typed id, or a plain integer.
template <class ID>
constexpr std::int64_t Id(ID id) {
    if constexpr (std::is_integral_v<ID>) {
        return static_cast<std::int64_t>(id);
    } else {
        return static_cast<std::int64_t>(id.GetValue());
    }
}

/// Statements kept prepared on one connection, by their text.
class StatementCache {
public:
    struct Entry {
        std::unique_ptr<SQLite::Statement> Statement;
        bool InUse = false;
        /// Whether the text writes what profiles show (`KeptReads::WritesWhatProfilesShow`), found once for it.
        bool WritesWhatProfilesShow = false;
    };
    std::map<std::string, Entry, std::less<>> Entries;
};

/// One value of a row, read as SQLite reads it from either database.
class Column {
public:
    explicit Column(SQLite::Column column) : _lite(std::move(column)) {}
    Column(const PostgresRows& rows, int index) : _postgres(&rows), _index(index) {}

    bool isNull() const;
    int getInt() const { return static_cast<int>(getInt64()); }
    std::int64_t getInt64() const;
    double getDouble() const;
    std::string getString() const;
    const char* getText() const;
    const void* getBlob() const;
    int getBytes() const;
    /// The blob's bytes, in place, while the row is.
    ByteSpan getSpan() const {
        return ByteSpan(static_cast<const std::uint8_t*>(getBlob()), static_cast<std::size_t>(getBytes()));
    }
    /// SQLite's code of its type: `SQLITE_INTEGER` and the others.
    int getType() const;
    const char* getName() const;
    // NOLINTNEXTLINE(google-explicit-constructor): a text column reads as its text, as SQLite's does.
    operator std::string() const { return getString(); }

private:
    std::optional<SQLite::Column> _lite;
    const PostgresRows* _postgres = nullptr;
    int _index = 0;
};

/// The rows of one statement, stepped through in place. A statement from the cache goes back to it, reset.
class Rows {
public:
    Rows(SQLite::Statement& statement, StatementCache::Entry* cached) : _statement(&statement), _cached(cached) {}
    explicit Rows(std::unique_ptr<SQLite::Statement> own) : _own(std::move(own)), _statement(_own.get()) {}
    explicit Rows(std::shared_ptr<PostgresRows> rows) : _postgres(std::move(rows)) {}
    Rows(Rows&& other) noexcept
        : _own(std::move(other._own)),
          _statement(other._statement),
          _cached(std::exchange(other._cached, nullptr)),
          _postgres(std::move(other._postgres)) {}
    Rows& operator=(Rows&&) = delete;
    ~Rows();

    bool executeStep();
    int exec();
    Column getColumn(int index);
    int getColumnCount() const;

private:
    std::unique_ptr<SQLite::Statement> _own;
    SQLite::Statement* _statement = nullptr;
    StatementCache::Entry* _cached = nullptr;
    std::shared_ptr<PostgresRows> _postgres;
};

/// Thrown by a statement of a read that may answer only from what the process keeps (`Store::ReadKept`): the read is
/// to be made again in a transaction of the store's.
struct NotKept : std::exception {
    const char* what() const noexcept override { return "The read needs the store"; }
};
/// The sign-ins of a commit's writes, read for all of them in one statement as the commit begins (defined where
/// players are signed in, server/accounts/login_check.cpp).
struct SignInsAhead;

/// An open transaction. What it writes is seen by itself at once and by everyone else once it commits.
class Transaction {
public:
    Transaction(SQLite::Database& db, StatementCache& cache, const RecordVersions* records = nullptr)
        : _db(&db), _cache(&cache), _records(records) {}
    explicit Transaction(PostgresSession& postgres, const RecordVersions* records = nullptr)
        : _postgres(&postgres), _records(records) {}
    /// A read on no connection, which looks only into what the process keeps: any statement throws `NotKept`.
    struct KeptOnly {
        bool OnPostgres = false;
    };
    Transaction(KeptOnly only, const RecordVersions* records) : _records(records), _keptOnPostgres(only.OnPostgres) {}

    /// A statement with its values bound, ready to step through.
    Rows Query(std::string_view sql, const std::vector<SqlValue>& values = {});
    /// Runs a statement that returns no rows and tells how many rows it changed.
    int Execute(std::string_view sql, const std::vector<SqlValue>& values = {});
    /// The single value of a query's first row, if it has a row.
    std::optional<std::int64_t> Integer(std::string_view sql, const std::vector<SqlValue>& values = {});
    /// Tells the store of a read that a later `Query` of the same text and values will make: on PostgreSQL, inside
    /// a read, it goes to the database in one round trip with the next statement sent, so that reads that do not
    /// wait for each other's rows wait once for all of them. Elsewhere, and on SQLite, it does nothing.
    void Ahead(std::string_view sql, const std::vector<SqlValue>& values = {});
    /// Runs a read whose rows nothing else in the transaction waits for, and gives them to `use`: on PostgreSQL,
    /// inside a write, it goes to the database with the next statement sent, after every statement before it, so
    /// that it sees what they did, and `use` runs once its rows are back, with the commit at the latest. What `use`
    /// fills must live until the commit. A failure of the read fails the statement that carried it, and a rollback of
    /// the whole transaction drops it. Elsewhere, and on SQLite, it runs at once.
    void Later(std::string_view sql, const std::vector<SqlValue>& values, const std::function<void(Rows&)>& use);
    /// Runs a statement that writes and whose count of rows nothing waits for: on PostgreSQL, inside a write, it goes
    /// with the next statement sent, as `Later` does. Its failure fails what carried it, perhaps another write's
    /// statement or the commit, so the store's writer then runs the writes of the commit again apart, until the one
    /// that it failed is alone and told of it. `LastInsertRowID` does not tell the row it inserts. Elsewhere, and on
    /// SQLite, it runs at once.
    void ExecuteLater(std::string_view sql, const std::vector<SqlValue>& values = {});
    /// The failure of a statement sent later in it (`ExecuteLater`), if one failed.
    std::exception_ptr SentLaterFailure() const;
    /// On PostgreSQL, between the writes of a commit, sends what the writes before asked to go later, so that the
    /// database runs it while the next write is worked out; its answers come back with the next statement's, and
    /// fail or give rows as they would have then (`PostgresSession::SendWaiting`). Elsewhere it does nothing.
    void SendWaiting();
    /// Runs statements separated by semicolons. On PostgreSQL, SQLite's words for the schema become PostgreSQL's.
    void Script(std::string_view sql);
    std::int64_t LastInsertRowID() const;
    /// Whether the transaction still runs: SQLite ends one of its own accord on some failures, such as a full disk.
    bool IsOpen() const;
    bool OnPostgres() const { return _postgres != nullptr || _keptOnPostgres; }
    /// Whether a statement of it met another process's writes, on PostgreSQL, so that it must be tried again whole.
    bool MetAnother() const;
    /// The subtransactions that it has begun on PostgreSQL, at most (`PostgresSession::Subtransactions`); none on
    /// SQLite.
    int Subtransactions() const;
    /// The versions at which its store reads and writes records (record_versions.hpp).
    const RecordVersions& Records() const;

    /// What the process keeps of the reads that every request repeats (kept_reads.hpp), or nothing where it keeps
    /// none. The first look in a transaction on SQLite reads the count of another program's changes to the file.
    KeptReads* Kept();
    /// The moment at which the transaction began, before it read anything: what it keeps is stamped with it.
    KeptReads::Epoch KeptFrom() const { return _keptFrom; }
    /// Drops what is kept of the account, for a change of what a kept read shows: here at once and again once the
    /// commit ends, on the other processes of a PostgreSQL database as the commit reaches them, and on a SQLite file
    /// that this process does not serve, for the server that does. A change of the account that tells how it is
    /// shown now (`as`) leaves what shows it so (`KeptReads::ShownAs`).
    void DropKept(PlayerIDType account, KeptReads::Change change = KeptReads::Everything,
                  std::optional<KeptReads::ShownAs> as = std::nullopt);
    /// The same here alone, for a change that leaves everything that any process keeps of the account as it stands,
    /// such as a save of what shows it as the transaction read it: the other processes are told nothing, which
    /// spares the commit PostgreSQL's lock of the whole cluster that a commit with a notice holds through its sync.
    void DropKeptHere(PlayerIDType account, KeptReads::Change change, std::optional<KeptReads::ShownAs> as);
    /// Tells what is kept that shows the player of a sight that the transaction writes (`KeptReads::Seen`): here once
    /// the commit has ended, on the other processes of a PostgreSQL database as the commit reaches them, and on a
    /// SQLite file that this process does not serve as any change of what the server keeps.
    void TellSeen(PlayerIDType account, std::int64_t at);
    /// Keeps a value that a write of the transaction made without reading it again once the commit has ended
    /// (`KeptReads::KeepAfterCommit`), stamped before the write's drops; forgotten if the write or its commit is
    /// undone. Does nothing where the process keeps nothing.
    template <class T>
    void KeepAfterCommit(PlayerIDType account, KeptReads::Of what, T value, KeptReads::Epoch readFrom,
                         std::vector<KeptReads::Showing> shows) {
        if (_kept && _kept->Serving() && _writing) {
            _kept->KeepAfterCommit(account, what, std::move(value), readFrom, std::move(shows));
        }
    }
    std::size_t KeepsAfterCommit() { return _kept ? _kept->KeepsAfterCommit() : 0; }
    void ForgetKeepsAfterCommit(std::size_t from) {
        if (_kept) {
            _kept->ForgetKeepsAfterCommit(from);
        }
    }
    /// For the store: what the transaction looks into and drops, and since when.
    void KeepWith(KeptReads* kept, KeptReads::Epoch from, bool writing, const ChangeMark* mark = nullptr) {
        _kept = kept;
        _mark = mark;
        _keptFrom = from;
        _writing = writing;
        _serial = NextSerial();
        _foundByWritten.clear();
    }
    /// A number that no other transaction of the process has, or 0 for one that the store did not begin.
    std::uint64_t Serial() const { return _serial; }
    /// Whether the store began it for a write.
    bool Writes() const { return _writing; }
    /// The sign-ins read ahead for the writes of the commit that this transaction runs, if they were.
    std::shared_ptr<SignInsAhead>& SignInsReadAhead() { return _signInsAhead; }
    /// Whether a write of this transaction may have changed what signs the account in, or, with no account, what
    /// signs anybody in, since the sign-ins were read ahead: a write that told it changed the account
    /// (`DropKept`), or that wrote the accounts or the tokens without telling which.
    bool SignInMayHaveChanged(std::optional<PlayerIDType> account) const;
    /// Tells that the next statement writes the row of this account alone, and no other account's nor any token,
    /// so that what signs the other accounts in stays as read.
    void NextStatementWritesAccount(PlayerIDType account) { _nextStatementOf = account.GetValue(); }
    /// Tells that a save wrote the columns that this account is found by, which a copy of the account read earlier
    /// in the transaction no longer finds as it read them (`FoundByWrittenIn`).
    void FoundByWritten(PlayerIDType account) { _foundByWritten.push_back(account.GetValue()); }
    bool FoundByWrittenIn(PlayerIDType account) const;
    /// Hands `see` the text of every statement that any transaction of the process runs from now on, until it is
    /// given nothing: for the tests that hold what is kept to what a request reads.
    static void SeeStatements(std::function<void(std::string_view sql)> see);

private:
    /// Drops what a write statement may change of what is kept beyond what its writer drops itself, and shows the
    /// statement to whoever looks (`SeeStatements`). `showsInProfiles` is whether it writes what profiles show, where
    /// that was found before.
    void NoteStatement(std::string_view sql, std::optional<bool> showsInProfiles = std::nullopt);
    /// Throws `NotKept` in a read that has no connection.
    void NeedConnection() const {
        if (!_db && !_postgres) {
            throw NotKept();
        }
    }
    static std::uint64_t NextSerial();

    SQLite::Database* _db = nullptr;
    StatementCache* _cache = nullptr;
    PostgresSession* _postgres = nullptr;
    const RecordVersions* _records = nullptr;
    KeptReads* _kept = nullptr;
    const ChangeMark* _mark = nullptr;
    KeptReads::Epoch _keptFrom = 0;
    std::uint64_t _serial = 0;
    bool _writing = false;
    bool _looked = false;
    bool _toldTheFile = false;
    bool _keptOnPostgres = false;
    std::shared_ptr<SignInsAhead> _signInsAhead;
    /// Once sign-ins are read ahead: the accounts that the transaction changed since, and whether it wrote the
    /// accounts or the tokens without telling which.
    std::vector<int> _accountsChanged;
    bool _signInsChanged = false;
    std::optional<int> _nextStatementOf;
    std::vector<int> _foundByWritten;
};

/// What a write that could not be kept for want of room on the disk is refused with: a failure worth trying again.
ServerException DiskFull();
/// What a write is refused with that met other processes' writes each time that it was tried.
ServerException TooBusy();

class Store {
public:
    /// Beyond so many frames, some 256 MiB, the log starts again from its beginning (`EmptyTheLogIfLong`). Doing so
    /// holds the writer for tens of milliseconds, to copy the last frames into the file and sync it, so it is done
    /// seldom: every ten seconds or so at the pace of a thousand players.
    static constexpr int kLongestLog = 65'536;

    /// How many bytes are left for the store's files on the disk that holds `folder`.
    using RoomMeasure = std::uintmax_t (*)(const std::filesystem::path& folder);
    /// Measures the room on the disk with `measure` from then on, for every store: a disk that is not the system's
    /// own, as a test's, says what it holds. `std::filesystem::space` unless told otherwise.
    static void MeasureRoomWith(RoomMeasure measure);

    /// Opens the file or the database, making the file if it does not exist, and brings its schema up to date.
    explicit Store(StoreLocation location, const std::vector<Migration>& migrations = SchemaMigrations(),
                   int longestLog = kLongestLog);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    /// Reads in one consistent view. Other reads run beside it.
    template <class F>
    auto Read(F&& work) {
        Lease lease(*this, false);
        auto marked = [&](Transaction& transaction) {
            const ReadMark here(transaction);
            return work(transaction);
        };
        return lease.Run(marked);
    }

    /// The same on no connection, for a read that may answer from what the process keeps alone: its first statement
    /// throws `NotKept`, and it is then to be made again with `Read`. It takes no connection of the pool and begins
    /// nothing, so that a read answered so waits for no other and costs the database nothing.
    template <class F>
    auto ReadKept(F&& work) {
        const KeptReads::Epoch from = _kept.Now();
        Transaction transaction(Transaction::KeptOnly{.OnPostgres = OnPostgres()}, &_records);
        transaction.KeepWith(_migrated ? &_kept : nullptr, from, false, _outsideMark.get());
        const ReadMark here(transaction);
        return work(transaction);
    }

    /// The transaction that this thread is writing in, if any.
    static Transaction* WritingHere();
    /// The writes of the process run again since it started, after their commit met another process's: routine under
    /// load, and told only as a count.
    static std::int64_t TriedAgainInAll();
    /// The writes of the process refused as too busy (`TooBusy`) since it started.
    static std::int64_t RefusedTooBusyInAll();

    /// The same, but inside a write on this thread in the write's own transaction, which sees what the writes before
    /// it have done, rather than in a view of its own, and inside a read on this thread in the read's: for what every
    /// reply reads, which would otherwise cost a transaction of its own for each write and each read.
    template <class F>
    auto ReadLatest(F&& work) {
        if (Transaction* writing = WritingHere()) {
            return work(*writing);
        }
        if (Transaction* reading = ReadingHere()) {
            return work(*reading);
        }
        return Read(work);
    }

    /// Changes state as one whole, which is in the file once this returns. An exception undoes all of it and no
    /// more. Writes that arrive together are committed together, each inside a savepoint of its own, so that a
    /// crowd of them does not wait for one commit after another. While the disk is full, each is run and undone, and
    /// fails with `DiskFull`. On PostgreSQL, a commit whose writes meet those of another process is undone and its
    /// writes are run again in smaller commits, the one that met alone, which is tried a few times before it is told
    /// that it failed (`TooBusy`): what a write does beside the transaction it must do afresh each time that it runs.
    template <class F>
    auto Write(F&& work) {
        return WriteContending(std::nullopt, std::forward<F>(work));
    }
    /// The same for a write that meets other processes' writes of the same thing whenever they run at once, such as
    /// sign-ups that take the next free tag of one name: on PostgreSQL its commit waits before it begins for any
    /// other commit that names `contends`, so that the later reads what the earlier kept, where it would otherwise be
    /// undone by it, and tried again while the other process's next write of the same thing runs.
    template <class F>
    auto WriteContending(std::optional<std::string> contends, F&& work) {
        using Result = decltype(work(std::declval<Transaction&>()));
        if constexpr (std::is_void_v<Result>) {
            RunWrite([&](Transaction& transaction) { work(transaction); }, std::move(contends));
        } else {
            std::optional<Result> result;
            RunWrite([&](Transaction& transaction) { result.emplace(work(transaction)); }, std::move(contends));
            return std::move(*result);
        }
    }

    /// How a queued write stands beside the others. Writes that play a turn do the most work; the others, such as
    /// chat, wait for none of them that was queued before, so that a crowd of turns does not hold them up. Of the
    /// writes that play a turn, one that ends it, which every seat of its game waits for, waits for none of those that
    /// only play their part of one: under a crowd, where a thousand such wait at any moment, the turn would reach its
    /// players only once all of them were committed.
    enum class Weight { Short, PlaysTurn, EndsTurn };

    /// The same without waiting: `work` is queued and this returns at once. Once the write is committed, or undone,
    /// `then` is called on the store's writer with the error that undid it, if any. `then` must not wait for
    /// another write. `game` is the game whose row the write saves, where that is known before it runs, as it is of
    /// a turn worked out ahead: on PostgreSQL a commit saves its writes' games in the order of their ids, which every
    /// server shares, so that two commits that save the same games wait for one another rather than deadlock.
    void WriteThen(std::function<void(Transaction&)> work, std::function<void(std::exception_ptr)> then,
                   Weight weight = Weight::Short, std::optional<std::int64_t> game = std::nullopt,
                   std::optional<std::string> signIn = std::nullopt);
    /// `signIn` is the key of the token that the write signs in with, where that is known before it runs. On
    /// PostgreSQL a commit whose writes name such keys reads every one of their sign-ins in one statement as it
    /// begins, with `read`, rather than one round trip for each write in turn.
    void ReadSignInsAheadWith(std::function<void(Transaction&, const std::vector<std::string>&)> read);

    /// Waits until every write queued so far is committed and its `then` has run.
    void Drain();

    /// While one lives, each write that its thread asks for (`Write`, `WriteThen`) runs `check` first in its own
    /// transaction, and is undone with what `check` throws: for the writes of a job that must still be this
    /// server's when they commit. Fences on one thread do not nest.
    class Fence {
    public:
        explicit Fence(std::function<void(Transaction&)> check);
        ~Fence();
        Fence(const Fence&) = delete;
        Fence& operator=(const Fence&) = delete;

    private:
        std::function<void(Transaction&)> _check;
    };

    /// Called on the store's writer after each commit, once the `then` of every write in it has run: for what is
    /// handed on best once for a whole commit rather than once for each write. Nothing, to stop.
    void AfterEachCommit(std::function<void()> then);

    /// For tests, off unless one asks: the next commit's first try meets another's writes as it would commit, as one
    /// beside another server's may (SQLSTATE 40001), and the commit is tried again. Whether the one asked for is
    /// still to come.
    void MeetAnotherAtNextCommit() { _meetAnother = true; }
    bool WillMeetAnother() const { return _meetAnother; }

    int SchemaVersion();
    /// The SQLite file; empty on PostgreSQL.
    const std::filesystem::path& File() const { return _file; }
    bool OnPostgres() const { return !_postgres.empty(); }
    /// The round trips to PostgreSQL's server that the store's connections have made so far, each a statement or
    /// several sent together; none on SQLite.
    std::int64_t RoundTrips() const { return _roundTrips.load(std::memory_order_relaxed); }
    /// The versions at which it reads and writes records; `RecordReaders` sets the one it writes at.
    RecordVersions& Records() { return _records; }
    /// What the process keeps of the reads that every request repeats; nothing until a server asks
    /// (`KeptReads::Serve`).
    KeptReads& Kept() { return _kept; }

private:
    struct Connection {
        std::unique_ptr<SQLite::Database> Db;
        StatementCache Statements;
        std::shared_ptr<PostgresSession> Postgres;
        bool QueryOnly = false;
        Transaction Begin(const RecordVersions* records = nullptr) {
            return Postgres ? Transaction(*Postgres, records) : Transaction(*Db, Statements, records);
        }
    };

    /// A connection of the pool, in a transaction for as long as it is held.
    class Lease {
    public:
        /// A writing lease on PostgreSQL waits first until no other commit holds any of `contended`, and holds
        /// them until its transaction ends.
        Lease(Store& store, bool writing, std::vector<std::string> contended = {});
        ~Lease();

        template <class F>
        auto Run(F& work) {
            Transaction transaction = _connection->Begin(&_store._records);
            // The schema's steps keep and drop nothing: the tables that a drop writes may not be there yet.
            transaction.KeepWith(_store._migrated ? &_store._kept : nullptr, _keptFrom, _writing,
                                 _store._outsideMark.get());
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
        /// Taken before the transaction reads anything.
        KeptReads::Epoch _keptFrom;
        bool _writing;
        std::unique_ptr<Connection> _connection;
        bool _open = false;
        std::vector<std::string> _contended;
    };

    /// One write waiting to be committed. A write that nobody waits for has a `Then` and is owned by the queue.
    struct WriteJob {
        std::function<void(Transaction&)> Work;
        std::function<void(std::exception_ptr)> Then;
        std::exception_ptr Error;
        bool Done = false;
        /// What the write's owner waits on, when it waits: each is woken alone, once its own write is done, rather
        /// than every owner at each commit.
        std::condition_variable* Woken = nullptr;
        Weight Of = Weight::Short;
        /// The game whose row it saves, if known before it runs.
        std::optional<std::int64_t> Game;
        /// The key of the token that it signs in with, if known before it runs.
        std::optional<std::string> SignIn;
        /// What its commit waits for other processes' commits of, before it begins (`WriteContending`).
        std::optional<std::string> Contends;
        std::chrono::steady_clock::time_point Queued = std::chrono::steady_clock::now();
    };

    void RunWrite(const std::function<void(Transaction&)>& work, std::optional<std::string> contends = std::nullopt);
    /// The queue of the writes of a weight, under `_queueMutex`.
    std::deque<WriteJob*>& QueueOf(Weight weight);
    /// The read that this thread runs in, if it runs in one.
    static Transaction* ReadingHere();
    /// Marks the read that this thread runs in while it lives, for `ReadingHere`.
    class ReadMark {
    public:
        explicit ReadMark(Transaction& transaction);
        ~ReadMark();
        ReadMark(const ReadMark&) = delete;
        ReadMark& operator=(const ReadMark&) = delete;

    private:
        Transaction* _before;
    };
    /// Commits what is queued, batch after batch, until the store closes.
    void WriteInTurn();
    /// The next write for a commit that holds `taken` writes and began at `began`: a short one first, then one that
    /// ends a turn, then one that plays a turn, while the commit is young and holds no short one, which is committed
    /// at once instead. A commit after one that began with short writes begins with a turn, if one waits. On
    /// PostgreSQL, none that was queued after the commit began: the commit reads the database as it stood then, before
    /// what another server may have committed, and told, since.
    WriteJob* NextWrite(std::size_t taken, bool holdsShort, std::chrono::steady_clock::time_point began);
    /// On PostgreSQL, before a turn that a commit took ahead of running it: whether the commit leaves it, and the
    /// writes after it, to the next, as `NextWrite` would have taken no more turns by now: the commit began
    /// `kLongestCommit` ago, or a short write waits.
    bool TurnsWaitForTheNextCommit(std::chrono::steady_clock::time_point began);
    /// Puts the writes of `batch` from `from` on back at the heads of their queues, in their order, and lets `owned`
    /// go of them.
    void GiveBack(std::vector<WriteJob*>& batch, std::size_t from, std::vector<std::unique_ptr<WriteJob>>& owned);
    /// Runs queued writes in one transaction, starting with `first`, and tells each how it went. The writes that
    /// nobody waits for join `owned`.
    void CommitTogether(WriteJob* first, std::vector<std::unique_ptr<WriteJob>>& owned);
    /// Reads the sign-ins of the writes from `from` to `to` of the batch in one statement, where they name them.
    void ReadSignInsAhead(Transaction& transaction, const std::vector<WriteJob*>& batch, std::size_t from,
                          std::size_t to);
    /// Runs one write of a commit in a savepoint of its own.
    static void RunInCommit(Transaction& transaction, WriteJob& job);
    /// Before a commit that met another process's writes is tried again, after `tries` tries.
    static void WaitBeforeTryingAgain(int tries);
    void StopWriter();
    /// On the writer, between commits: once the log is longer than `_longestLog` frames (or than a short log, for a
    /// while after the disk was full, or than half the room left on the disk), waits for its readers and lets it start
    /// again from its beginning. The log
    /// starts again from its beginning only once every frame in it is in the file and no reader still reads one, which
    /// the checkpoints beside the writer never see while writes and reads come without a pause; the log, and the index
    /// of it that every connection maps, would grow for as long as the crowd stays.
    void EmptyTheLogIfLong();
    /// As the store opens: gives the log's file room for its first frames, written, so that a commit's sync writes
    /// over blocks that the file holds rather than growing it, which commits the file system's journal as well.
    void ReadyTheLogFile();
    /// On the writer, between commits: after each checkpoint beside the writer that left only the last few frames
    /// out of the file, copies those, so that the next commit starts the log again from its beginning, over room
    /// that its file already has. Without it the checkpoints never catch up with writes that come without a pause,
    /// and the log grows until `EmptyTheLogIfLong`, every commit lengthening the file.
    void LetTheLogStartAgain();
    /// After a try that did not empty the log: the next waits a while, or until the log has grown by a quarter more
    /// of the `longest` that it may be.
    void PauseTries(std::chrono::steady_clock::time_point now, int longest);
    /// The frames that the log may hold before it starts again, for the room left on the disk. The file grows only by
    /// the frames that the log holds, as they reach it, so a log no longer than the room left beside it can always
    /// reach the file and give its own room back, whoever fills the disk meanwhile with rows.
    int LogTheRoomAllows() const;
    /// The reserve beside the file (`<file>-reserve`): taken at the start and again once the log is cut after the
    /// disk was full, and freed when the log can reach the file in no other room.
    void TakeReserve();
    void FreeReserve();
    std::filesystem::path ReservePath() const;
    /// On the writer, while the disk is full: copies the whole log into the file and cuts the log to nothing, which
    /// gives its room back, and lets the writes in again once that is done. Until then no write adds to the log, so
    /// that the room the operator frees goes first to the file, which the log's frames have to reach before the log
    /// can be emptied, and is not taken by more frames.
    void MakeRoom();

    std::unique_ptr<Connection> Acquire(bool writing);
    void Release(std::unique_ptr<Connection> connection);
    std::unique_ptr<Connection> Open(bool writing);
    std::unique_ptr<Connection> OpenPostgres(bool writing);
    /// Applies the steps that the schema lacks, each in a transaction that `inTransaction` runs.
    void Migrate(const std::vector<Migration>& migrations,
                 const std::function<void(const std::function<void(Transaction&)>&)>& inTransaction);
    /// On PostgreSQL: lays the groundwork that the schema's first step needs (`PostgresGroundwork`) and migrates
    /// while no other server does, so that servers that start together on one database bring it up to date once,
    /// each after the one before.
    void MigrateAlone(const std::vector<Migration>& migrations);
    void CheckpointNowAndThen();

    RecordVersions _records;
    KeptReads _kept;
    /// On SQLite, the mark that the programs beside the server move as their changes of what it keeps reach the file.
    std::unique_ptr<ChangeMark> _outsideMark;
    /// Whether the schema is this build's: set once its steps have run, and never on an older one.
    std::atomic<bool> _migrated = false;
    std::filesystem::path _file;
    /// The PostgreSQL database's connection string; empty for a file.
    std::string _postgres;
    std::mutex _poolMutex;
    /// Readers and writers keep connections apart, each set up once for its kind.
    std::vector<std::unique_ptr<Connection>> _idleReaders;
    std::vector<std::unique_ptr<Connection>> _idleWriters;
    /// SQLite lets one writer in at a time, so one thread of the store's own commits every write, taking all that
    /// wait at once. Nobody hands the connection over, and a request that writes holds no thread while it waits.
    std::mutex _queueMutex;
    std::condition_variable _queued;
    /// Each commit's end, for `Drain`; a write's owner waits on its own (`WriteJob::Woken`).
    std::condition_variable _committed;
    std::deque<WriteJob*> _short;
    std::deque<WriteJob*> _playingTurns;
    std::deque<WriteJob*> _endingTurns;
    bool _committing = false;
    /// Whether the last commit began with a short write.
    bool _lastBeganShort = false;
    std::function<void()> _afterEachCommit;
    std::function<void(Transaction&, const std::vector<std::string>&)> _readSignInsAhead;
    bool _closing = false;
    std::thread _writer;
    /// Whether the last commit failed for want of room, with nothing made since, and when the writer next tries to
    /// make some. The writer's own.
    bool _diskFull = false;
    /// Whether a write inside the commit that runs found no room, which the commit would not find either.
    bool _roomLackedInside = false;
    std::atomic<bool> _meetAnother = false;
    std::atomic<std::int64_t> _roundTrips = 0;
    std::chrono::steady_clock::time_point _nextRoomTry;
    /// Until when the log is kept short.
    std::chrono::steady_clock::time_point _shortLogUntil;
    /// The frames in the log after the writer's last commit, and when the writer may next try to empty it.
    std::atomic<int> _logFrames = 0;
    const int _longestLog;
    /// The reserve's size, 0 on PostgreSQL, and whether it is on the disk. The writer's own after the start.
    std::uintmax_t _reserveBytes = 0;
    bool _reserveHeld = false;
    std::chrono::steady_clock::time_point _nextRestart;
    /// The log's length at which a paused try is made at once.
    int _retryAtFrames = 0;
    /// The checkpoints beside the writer so far, and the frames of the log that the last one had in the file; the
    /// last of them that the writer caught up after (`LetTheLogStartAgain`), its own.
    std::atomic<int> _checkpointPasses = 0;
    std::atomic<int> _framesCheckpointed = 0;
    int _passCaughtUp = 0;
    /// Held by whichever runs a checkpoint, the writer or the thread beside it.
    std::mutex _checkpointing;
    /// Copies the log into the file now and then, beside the writers, so that no commit waits for it.
    std::mutex _checkpointMutex;
    std::condition_variable _stopping;
    bool _stopped = false;
    std::thread _checkpointer;
};

}  // namespace quorvel::server
