#include "server/store/store.hpp"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <functional>
#include <limits>
#include <mutex>
#include <random>
#include <utility>

#include <fcntl.h>
#include <fmt/format.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "server/store/change_mark.hpp"
#include "server/store/dialect.hpp"
#include "server/store/leases.hpp"
#include "server/store/outside_the_write.hpp"
#include "server/store/postgres.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/errors/error_types.hpp"

namespace quorvel::server {
namespace {

constexpr int kBusyTimeoutMS = 30'000;
/// How long a checkpoint that must have the log to itself waits for its readers, which each take a few milliseconds
/// at most.
constexpr int kWaitForReadersMS = 100;
/// While the disk is full, the writer tries to make room this often.
constexpr auto kRoomTryEvery = std::chrono::milliseconds(500);
/// For so long after the disk was last full, the log starts again from its beginning beyond 256 frames, a megabyte,
/// rather than beyond `Store::kLongestLog`, so that rows reach the file, and the log holds no more room, within a
/// megabyte: on a disk that is nearly full, a long log would take the room that the file needs to take its frames.
/// Each start costs a sync of the file.
constexpr int kShortLog = 256;
constexpr auto kShortLogFor = std::chrono::minutes(1);
/// A frame of the log: a page of SQLite's default size and its header.
constexpr std::uintmax_t kFrameBytes = 4'096 + 24;
/// The log's header, before its first frame.
constexpr std::uintmax_t kLogHeaderBytes = 32;
/// The frames that the log's file is given room for as the store opens, some 4 MiB: what half a second of writes
/// one to a commit adds, the time between two checkpoints beside the writer, after which it starts again from its
/// beginning (`Store::LetTheLogStartAgain`).
constexpr std::uintmax_t kLogFileReadyFrames = 1'024;
/// The room left on the disk below which the log's file is not given its room ahead.
constexpr std::uintmax_t kRoomToReadyTheLog = std::uintmax_t{1} << 30;
/// The writer copies the last frames into the file itself after a checkpoint beside it only when that left at most
/// so many, a few hundred microseconds of copying and syncing.
constexpr int kCatchUpFrames = 128;
/// The writer's priority among the process's threads, where the system lets a thread raise its own: every write and
/// every turn waits for the one writer, while the threads beside it work side by side.
constexpr int kWriterNice = -10;

/// Lets the calling thread, the writer, run before the process's other threads on a core that they share, as when
/// other programs take cores of the server's: at the same share of a core, a writer that waits behind them after
/// each of its thousands of wake-ups a second falls behind the turns. It takes the system's leave (root,
/// `CAP_SYS_NICE`, or a nice limit such as systemd's `LimitNICE=`); where the system refuses, the writer runs as the
/// others do.
void RunAheadOfTheOtherThreads() {
    (void)setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kWriterNice);
}

std::uintmax_t RoomOnTheDisk(const std::filesystem::path& folder) {
    std::error_code error;
    const std::filesystem::space_info space = std::filesystem::space(folder, error);
    // A disk that cannot be measured leaves the log its usual length.
    return error ? std::numeric_limits<std::uintmax_t>::max() : space.available;
}

std::atomic<Store::RoomMeasure> gRoomMeasure = &RoomOnTheDisk;

/// The room that the store holds for the log, so that a log of which the file takes up every last byte can still
/// reach the file and give its own room back: 16 MiB, or a quarter of the room left, whichever is less.
constexpr std::uintmax_t kMostReserve = std::uintmax_t{16} << 20;

/// Whether a failure was a full disk. SQLite may have undone the whole transaction with it.
bool LacksRoom(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const SQLite::Exception& failure) {
        return (failure.getExtendedErrorCode() & 0xff) == SQLITE_FULL;
    } catch (const PostgresError& failure) {
        return failure.LacksRoom();
    } catch (...) {
        return false;
    }
}

/// Whether a failure was a meeting with another process's writes, after which the transaction is tried again.
/// Whether the failure was of a statement sent later (`Transaction::ExecuteLater`).
bool SentLater(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const PostgresError& failure) {
        return failure.SentLater;
    } catch (...) {
        return false;
    }
}

bool LostTheDatabase(const std::exception_ptr& error) {
    if (!error) {
        return false;
    }
    try {
        std::rethrow_exception(error);
    } catch (const PostgresError& failure) {
        return failure.LostTheDatabase();
    } catch (...) {
        return false;
    }
}

bool MetAnother(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const PostgresError& failure) {
        return failure.MetAnother();
    } catch (...) {
        return false;
    }
}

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

ServerException TooBusy() {
    return ServerException(ErrorTypes::TransactionRetryTimeout,
                           "The server was too busy to keep the change, so nothing was changed: please try again.");
}

ServerException DiskFull() {
    return ServerException(ErrorTypes::TransactionRetryTimeout,
                           "The server's disk is full, so nothing was changed. The server keeps changes again by "
                           "itself once there is room: please try again in a few minutes.");
}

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

std::uint64_t Transaction::NextSerial() {
    static std::atomic<std::uint64_t> last = 0;
    return ++last;
}

namespace {

/// Whether a statement may write the accounts or the tokens that sign players in: any that names either table and
/// is not a plain read, which begins with SELECT and so holds no statement that writes.
bool MayWriteWhatSignsIn(std::string_view sql) {
    std::string lower(sql);
    std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const std::size_t start = lower.find_first_not_of(" \t\n(");
    const bool reads = start != std::string::npos && lower.compare(start, 6, "select") == 0;
    return !reads && (lower.find("accounts") != std::string::npos || lower.find("login_tokens") != std::string::npos);
}

std::atomic<bool> gStatementsSeen = false;
std::mutex gStatementsSeenMutex;
std::function<void(std::string_view)> gSeeStatement;

}  // namespace

void Transaction::SeeStatements(std::function<void(std::string_view sql)> see) {
    const std::scoped_lock lock(gStatementsSeenMutex);
    gStatementsSeen = static_cast<bool>(see);
    gSeeStatement = std::move(see);
}

void Transaction::NoteStatement(std::string_view sql, std::optional<bool> showsInProfiles) {
    if (gStatementsSeen.load(std::memory_order_relaxed)) {
        const std::scoped_lock lock(gStatementsSeenMutex);
        if (gSeeStatement) {
            gSeeStatement(sql);
        }
    }
    // Every profile goes with a write of what any profile may show of another table than the account's.
    if (_kept && _writing && (showsInProfiles ? *showsInProfiles : KeptReads::WritesWhatProfilesShow(sql))) {
        DropKept(PlayerIDType(KeptReads::kEveryProfile), KeptReads::Profile);
    }
    if (_signInsAhead && _writing) {
        if (const std::optional<int> of = std::exchange(_nextStatementOf, std::nullopt)) {
            _accountsChanged.push_back(*of);
        } else if (MayWriteWhatSignsIn(sql)) {
            _signInsChanged = true;
        }
    }
}

bool Transaction::SignInMayHaveChanged(std::optional<PlayerIDType> account) const {
    return _signInsChanged ||
           (account && std::ranges::find(_accountsChanged, account->GetValue()) != _accountsChanged.end());
}

Rows Transaction::Query(std::string_view sql, const std::vector<SqlValue>& values) {
    NeedConnection();
    if (_postgres) {
        NoteStatement(sql);
        return Rows(std::shared_ptr<PostgresRows>(_postgres->Run(sql, values)));
    }
    auto found = _cache->Entries.find(sql);
    if (found == _cache->Entries.end()) {
        // What the text writes is looked for once, not at every statement of the store's one writer.
        found = _cache->Entries
                    .emplace(std::string(sql),
                             StatementCache::Entry{.WritesWhatProfilesShow = KeptReads::WritesWhatProfilesShow(sql)})
                    .first;
    }
    StatementCache::Entry& entry = found->second;
    NoteStatement(sql, entry.WritesWhatProfilesShow);
    if (entry.InUse) {
        // The same text is being stepped through further up; this one is made for the occasion.
        auto own = std::make_unique<SQLite::Statement>(*_db, std::string(sql));
        Bind(*own, values);
        return Rows(std::move(own));
    }
    if (!entry.Statement) {
        entry.Statement = std::make_unique<SQLite::Statement>(*_db, std::string(sql));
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

void Transaction::Ahead(std::string_view sql, const std::vector<SqlValue>& values) {
    if (_postgres) {
        _postgres->Ahead(sql, values);
    }
}

void Transaction::Later(std::string_view sql, const std::vector<SqlValue>& values,
                        const std::function<void(Rows&)>& use) {
    if (_postgres) {
        NoteStatement(sql);
        _postgres->Later(sql, values, [use](PostgresRows& got) {
            // The rows stay the session's; only a view of them is handed on.
            Rows rows(std::shared_ptr<PostgresRows>(&got, [](PostgresRows*) {}));
            use(rows);
        });
        return;
    }
    Rows rows = Query(sql, values);
    use(rows);
}

void Transaction::ExecuteLater(std::string_view sql, const std::vector<SqlValue>& values) {
    if (_postgres) {
        NoteStatement(sql);
        _postgres->ExecuteLater(sql, values);
        return;
    }
    Execute(sql, values);
}

void Transaction::SendWaiting() {
    if (_postgres) {
        _postgres->SendWaiting();
    }
}

std::exception_ptr Transaction::SentLaterFailure() const {
    return _postgres ? _postgres->SentLaterFailure() : nullptr;
}

void Transaction::Script(std::string_view sql) {
    NeedConnection();
    if (_signInsAhead && _writing) {
        _signInsChanged = true;
    }
    if (_postgres) {
        _postgres->Script(SchemaForPostgres(sql));
        return;
    }
    _db->exec(std::string(sql));
}

std::int64_t Transaction::LastInsertRowID() const {
    NeedConnection();
    return _postgres ? _postgres->LastInsertRowID() : _db->getLastInsertRowid();
}

const RecordVersions& Transaction::Records() const {
    // The schema's steps run before the store's versions are known, and write at this build's.
    static const RecordVersions kThisBuild;
    return _records ? *_records : kThisBuild;
}

int Transaction::Subtransactions() const {
    return _postgres ? _postgres->Subtransactions() : 0;
}

KeptReads* Transaction::Kept() {
    if (!_kept || !_kept->Serving()) {
        return nullptr;
    }
    if (!std::exchange(_looked, true) && !OnPostgres()) {
        // Another program's changes to the file are counted in it, and a view older than a count seen keeps
        // nothing. The mark beside the file moves once such a change is in it, so while it stands the count is
        // known; read before the count, it tells only of changes that this transaction's view holds.
        const std::optional<std::uint64_t> mark = _mark ? std::optional(_mark->Count()) : std::nullopt;
        if (!mark || !_kept->OutsideChangesKnown(*mark)) {
            const std::int64_t count = Integer("SELECT count FROM outside_changes WHERE id = 1").value_or(0);
            if (!_kept->OutsideChanges(count)) {
                _keptFrom = 0;
            } else if (mark) {
                _kept->OutsideChangesRead(*mark);
            }
        }
    }
    return _kept;
}

bool Transaction::FoundByWrittenIn(PlayerIDType account) const {
    return std::ranges::find(_foundByWritten, account.GetValue()) != _foundByWritten.end();
}

void Transaction::DropKept(PlayerIDType account, KeptReads::Change change, std::optional<KeptReads::ShownAs> as) {
    if (_signInsAhead && _writing) {
        _accountsChanged.push_back(account.GetValue());
    }
    if (!_kept) {
        return;
    }
    // Told to the other processes by the transaction's own connection.
    NeedConnection();
    if (_writing) {
        _kept->DropAfterCommit(account, change, as);
    } else {
        _kept->Drop(account, change, as);
    }
    if (_postgres) {
        // Heard by every process on the database as the commit ends, and not at all if it is undone.
        _postgres->NotifyAtCommit(KeptReads::DropNotice(account, change, as));
    } else if (!_kept->Serving()) {
        if (!std::exchange(_toldTheFile, true)) {
            Execute("UPDATE outside_changes SET count = count + 1 WHERE id = 1");
        }
        _kept->CountedInTheFile();
    }
}

void Transaction::DropKeptHere(PlayerIDType account, KeptReads::Change change, std::optional<KeptReads::ShownAs> as) {
    if (_kept && !_postgres && !_kept->Serving()) {
        // The server beside it on the file hears of changes only through the file.
        DropKept(account, change, as);
        return;
    }
    if (_signInsAhead && _writing) {
        _accountsChanged.push_back(account.GetValue());
    }
    if (!_kept) {
        return;
    }
    if (_writing) {
        _kept->DropAfterCommit(account, change, as);
    } else {
        _kept->Drop(account, change, as);
    }
}

void Transaction::TellSeen(PlayerIDType account, std::int64_t at) {
    if (!_kept) {
        return;
    }
    NeedConnection();
    if (!_kept->Serving()) {
        // The server beside it on the file drops what it keeps, as for any change of it.
        DropKept(account, KeptReads::Shown);
        return;
    }
    if (_writing) {
        _kept->SeenAfterCommit(account, at);
    } else {
        _kept->Seen(account, at);
    }
    if (_postgres) {
        _postgres->NotifyAtCommit(KeptReads::SeenNotice(account, at));
    }
}

bool Transaction::IsOpen() const {
    if (!_db && !_postgres) {
        return true;
    }
    return _postgres ? _postgres->InTransaction() : sqlite3_get_autocommit(_db->getHandle()) == 0;
}

Store::Store(StoreLocation location, const std::vector<Migration>& migrations, int longestLog)
    : _records(location.RecordsRead),
      _file(std::move(location.File)),
      _postgres(std::move(location.Database)),
      _longestLog(longestLog) {
    // SQLite counts the memory it holds under one lock of the whole process, which every reader of every thread
    // took at each allocation. Nothing here reads the count. It can be turned off only before SQLite starts.
    static const bool kUncounted = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
    (void)kUncounted;
    if (!OnPostgres()) {
        // Taken before the writer runs, which alone touches it after.
        const std::filesystem::path folder = _file.has_parent_path() ? _file.parent_path() : ".";
        std::error_code error;
        std::filesystem::remove(ReservePath(), error);
        _reserveBytes = std::min(kMostReserve, gRoomMeasure.load()(folder) / 4) / kFrameBytes * kFrameBytes;
        if (_reserveBytes > 0) {
            TakeReserve();
        }
        _outsideMark = ChangeMark::Beside(_file);
    }
    _writer = std::thread([this] {
        RunAheadOfTheOtherThreads();
        WriteInTurn();
    });
    try {
        if (OnPostgres()) {
            MigrateAlone(migrations);
        } else {
            Migrate(migrations, [this](const std::function<void(Transaction&)>& step) { Write(step); });
        }
        // A store on an older schema than this build's, which only a test of the steps opens, lacks the tables
        // that what is kept is told through.
        _migrated = migrations.size() >= SchemaMigrations().size();
    } catch (...) {
        StopWriter();
        throw;
    }
    if (!OnPostgres()) {
        // PostgreSQL keeps its own log.
        ReadyTheLogFile();
        _checkpointer = std::thread([this] { CheckpointNowAndThen(); });
    }
}

Store::~Store() {
    StopWriter();
    {
        const std::scoped_lock lock(_checkpointMutex);
        _stopped = true;
    }
    _stopping.notify_all();
    if (_checkpointer.joinable()) {
        _checkpointer.join();
    }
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
    // Opened on the first turn, and again after a turn that could not open it: a file that cannot be opened for a
    // moment, as when the process is out of descriptors, leaves the log to grow until it can, rather than ending the
    // process from this thread.
    std::optional<SQLite::Database> db;
    const auto opened = [&]() -> SQLite::Database& {
        if (!db) {
            db.emplace(_file.string(), SQLite::OPEN_READWRITE, kBusyTimeoutMS);
        }
        return *db;
    };
    std::unique_lock lock(_checkpointMutex);
    while (!_stopping.wait_for(lock, kEvery, [this] { return _stopped; })) {
        try {
            const std::scoped_lock checkpointing(_checkpointing);
            // Whether it was kept from its work, the log's frames, and those of them in the file now.
            SQLite::Statement checkpoint(opened(), "PRAGMA wal_checkpoint(PASSIVE)");
            if (checkpoint.executeStep() && checkpoint.getColumn(0).getInt() == 0) {
                // The writer finishes what the commits made meanwhile left (`LetTheLogStartAgain`).
                _framesCheckpointed = checkpoint.getColumn(2).getInt();
                ++_checkpointPasses;
            }
        } catch (const std::exception&) {
            // The next one catches up.
        }
    }
    try {
        opened().exec("PRAGMA wal_checkpoint(TRUNCATE)");
    } catch (const std::exception&) {
        // The log stays; the next start reads it.
    }
}

std::unique_ptr<Store::Connection> Store::Open(bool writing) {
    if (OnPostgres()) {
        return OpenPostgres(writing);
    }
    auto connection = std::make_unique<Connection>();
    connection->Db = std::make_unique<SQLite::Database>(_file.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE,
                                                        kBusyTimeoutMS);
    SQLite::Database& db = *connection->Db;
    // With the log written ahead, readers never wait for the writer. A commit is in the log and the log synced to the
    // disk before it returns, so that neither a kill of the server nor a crash of the whole machine loses a commit
    // that anyone was told of. One commit carries every write that waits (`CommitTogether`), so the sync is paid once
    // for all of them (docs/performance.md has its cost). Checkpoints run on a thread of their own, not inside a
    // commit.
    db.exec("PRAGMA journal_mode = WAL");
    db.exec("PRAGMA synchronous = FULL");
    db.exec("PRAGMA wal_autocheckpoint = 0");
    db.exec("PRAGMA foreign_keys = ON");
    // The clock of the times that processes sharing the database compare, as PostgreSQL's groundwork defines it.
    sqlite3_create_function(
        db.getHandle(), "now_ms", 0, SQLITE_UTF8, nullptr,
        [](sqlite3_context* context, int, sqlite3_value**) { sqlite3_result_int64(context, WallClockMS()); }, nullptr,
        nullptr);
    if (writing) {
        sqlite3_wal_hook(
            db.getHandle(),
            [](void* store, sqlite3*, const char*, int frames) {
                static_cast<Store*>(store)->_logFrames = frames;
                return SQLITE_OK;
            },
            this);
    }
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
    // A connection that the database dropped, as when its server restarted, goes: the next use opens a new one. Its
    // transaction may look ended to it, since a transaction begins only with its first statement.
    if (connection->Postgres && !connection->Postgres->Connected()) {
        return;
    }
    const std::scoped_lock lock(_poolMutex);
    (connection->QueryOnly ? _idleReaders : _idleWriters).push_back(std::move(connection));
}

namespace {

/// The lock that a farm's commits of one contended thing take in turn, by their sessions: taken before the
/// transaction begins, so that its first read comes after the other's commit.
constexpr std::string_view kTakeContended = "SELECT pg_advisory_lock(hashtext(?))";
constexpr std::string_view kGiveContendedBack = "SELECT pg_advisory_unlock(hashtext(?))";

}  // namespace

Store::Lease::Lease(Store& store, bool writing, std::vector<std::string> contended)
    : _store(store), _keptFrom(store._kept.Now()), _writing(writing), _connection(store.Acquire(writing)) {
    if (writing && store.OnPostgres()) {
        // In one order on every process, so that two commits that each wait for the other's cannot be.
        std::ranges::sort(contended);
        const auto [end, last] = std::ranges::unique(contended);
        contended.erase(end, last);
        for (const std::string& thing : contended) {
            _connection->Begin().Execute(kTakeContended, {"contended " + thing});
            _contended.push_back(thing);
        }
    }
    _connection->Begin().Execute(writing ? "BEGIN IMMEDIATE" : "BEGIN");
    _open = true;
}

void Store::Lease::Commit() {
    _connection->Begin().Execute("COMMIT");
    _open = false;
}

Store::Lease::~Lease() {
    try {
        if (_open) {
            _connection->Begin().Execute("ROLLBACK");
        }
        for (const std::string& thing : _contended) {
            _connection->Begin().Execute(kGiveContendedBack, {"contended " + thing});
        }
    } catch (const std::exception&) {
        // A connection whose transaction cannot be ended, or that holds a lock still, is not put back: the
        // database lets go of what its session held as it closes.
        return;
    }
    _store.Release(std::move(_connection));
}

namespace {

/// The transaction that this thread is writing in, for a write made from inside another.
thread_local Transaction* tWriting = nullptr;
/// The read that this thread runs in, for a read of what every reply carries made at its end (`Store::ReadLatest`).
thread_local Transaction* tReading = nullptr;
/// What the writes that this thread asks for check first (`Store::Fence`).
thread_local const std::function<void(Transaction&)>* tFence = nullptr;

/// The write, checked first if this thread has a fence.
std::function<void(Transaction&)> Fenced(std::function<void(Transaction&)> work) {
    if (!tFence) {
        return work;
    }
    return [check = *tFence, work = std::move(work)](Transaction& transaction) {
        check(transaction);
        work(transaction);
    };
}
/// So many writes at most go into one commit, so that none waits long for the others.
constexpr std::size_t kMostWritesTogether = 256;
/// On PostgreSQL fewer: the rows and index pages that a commit reads are locked against other processes' writes
/// until it ends, so that two large commits of different processes nearly always meet, and one is undone. With 32,
/// a farm of three wrote 1.5 to 2 times as much as with 256, while a process alone, bound by its round trips to the
/// database rather than by its commits, wrote as much (docs/performance.md).
constexpr std::size_t kMostWritesTogetherOnPostgres = 32;
/// On PostgreSQL a commit takes no more writes once it has begun so many subtransactions, each write's savepoint and
/// any that a write takes inside itself. PostgreSQL keeps the ids of 64 subtransactions of a transaction beside it;
/// those of a transaction with more, released or not, are looked up on the disk by every other session's view until
/// it ends, which slows the whole database. A write's own savepoint is one, the write inside it that the handlers
/// open shares it, so a commit of `kMostWritesTogetherOnPostgres` holds some 32; this leaves room for writes that
/// take savepoints of their own beside them.
constexpr int kMostSubtransactionsOnPostgres = 48;
/// A commit of turns stops taking them once it has run this long. A short write that arrives meanwhile is taken next
/// and ends the commit, so it waits for little more than the turn under way whatever this is; the bound is what a
/// turn at the head of a commit waits for the others. Turns are worked out ahead on the workers, which leaves the
/// writer their writes alone, some tenth of a millisecond each, so that a commit of 2 ms held a dozen under a crowd and
/// the writer spent most of its time syncing commits while a thousand turns waited.
constexpr auto kLongestCommit = std::chrono::milliseconds(20);
/// A write alone whose commit meets another process's is tried so many times in all, over some half a second,
/// before it fails.
constexpr int kMostTries = 10;
/// The writes run again since the process started, after their commit met another's, and those refused as too busy.
std::atomic<std::int64_t> gTriedAgain{0};
std::atomic<std::int64_t> gRefusedTooBusy{0};
/// A commit whose connection to PostgreSQL was lost before the commit was sent, so that nothing of it was kept, is
/// tried again on a new connection for so long, as the database's server restarts, before its writes fail.
constexpr auto kWaitForTheDatabase = std::chrono::seconds(5);
constexpr auto kTryTheDatabaseEvery = std::chrono::milliseconds(200);

/// Puts the writes of a commit that name the games they save in the order of the games' ids, each in the place of
/// one of them, and leaves the others where they are. Every server's commits then save the games that they share in
/// one order, so that two commits that meet on two games wait for one another, where in opposite orders each would
/// wait for the other's game until PostgreSQL undid one, a second later. The writes of one game keep their order.
template <class Job>
void SaveGamesInOrder(std::vector<Job*>& batch) {
    std::vector<std::size_t> places;
    std::vector<Job*> saving;
    for (std::size_t i = 0; i < batch.size(); ++i) {
        if (batch[i]->Game) {
            places.push_back(i);
            saving.push_back(batch[i]);
        }
    }
    std::ranges::stable_sort(saving, {}, [](const Job* job) { return *job->Game; });
    for (std::size_t i = 0; i < places.size(); ++i) {
        batch[places[i]] = saving[i];
    }
}

/// Undoes what `work` did, and only that, if it throws.
std::exception_ptr InSavepoint(Transaction& transaction, const std::function<void(Transaction&)>& work) {
    // Kept prepared, as every write of a batch passes through them.
    transaction.Execute("SAVEPOINT one_write");
    const std::size_t keeps = transaction.KeepsAfterCommit();
    try {
        work(transaction);
    } catch (...) {
        // What the write would have kept is not what the database holds.
        transaction.ForgetKeepsAfterCommit(keeps);
        std::exception_ptr error = std::current_exception();
        if (!transaction.IsOpen() || transaction.MetAnother() || transaction.SentLaterFailure() ||
            LostTheDatabase(error)) {
            // SQLite ended the whole transaction with the failure, as it may for a full disk, or the write met
            // another process's, or a statement sent later failed, perhaps another write's, or the connection to
            // PostgreSQL was lost: the commit goes whole.
            throw;
        }
        transaction.Execute("ROLLBACK TO one_write");
        transaction.Execute("RELEASE one_write");
        if (LacksRoom(error)) {
            // The commit would find no room either, and each of its writes is told that the disk is full.
            std::rethrow_exception(error);
        }
        return error;
    }
    transaction.Execute("RELEASE one_write");
    return nullptr;
}

}  // namespace

void Store::RunInCommit(Transaction& transaction, WriteJob& job) {
    job.Error = InSavepoint(transaction, job.Work);
    if (!transaction.IsOpen()) {
        // A failure that ended the transaction was caught inside a write, which cannot keep the writes before it in
        // the commit.
        throw std::runtime_error("A write's transaction ended inside it");
    }
}

void Store::WaitBeforeTryingAgain(int tries) {
    // The processes whose writes met wait for different times, so that they do not meet again at once: up to a
    // millisecond after the first try, twice as long after each next one.
    const auto longest = std::chrono::microseconds(1000) * (1 << std::min(tries - 1, 10));
    thread_local std::minstd_rand draw{std::random_device()()};
    std::uniform_int_distribution<std::int64_t> pick(longest.count() / 4, longest.count());
    std::this_thread::sleep_for(std::chrono::microseconds(pick(draw)));
}

Store::Fence::Fence(std::function<void(Transaction&)> check) : _check(std::move(check)) {
    Assert::Fatal(tFence == nullptr, "Fences of writes were nested");
    tFence = &_check;
}

Store::Fence::~Fence() {
    tFence = nullptr;
}

Transaction* Store::WritingHere() {
    return tWriting;
}

std::int64_t Store::TriedAgainInAll() {
    return gTriedAgain.load(std::memory_order_relaxed);
}

std::int64_t Store::RefusedTooBusyInAll() {
    return gRefusedTooBusy.load(std::memory_order_relaxed);
}

Transaction* Store::ReadingHere() {
    return tReading;
}

Store::ReadMark::ReadMark(Transaction& transaction) : _before(std::exchange(tReading, &transaction)) {}

Store::ReadMark::~ReadMark() {
    tReading = _before;
}

void Store::RunWrite(const std::function<void(Transaction&)>& work, std::optional<std::string> contends) {
    if (tWriting) {
        std::exception_ptr error;
        try {
            error = InSavepoint(*tWriting, work);
        } catch (...) {
            error = std::current_exception();
            if (LacksRoom(error)) {
                // Told as a write that waits for its commit is, although the handler inside the commit may catch it.
                _roomLackedInside = true;
                error = std::make_exception_ptr(DiskFull());
            }
        }
        if (error) {
            std::rethrow_exception(error);
        }
        return;
    }
    Assert::Fatal(_writer.get_id() != std::this_thread::get_id(), "A write waited for the store's own writer");
    // What the write may not do inside its transaction is done here, between its tries.
    OutsideTheWrite outside;
    const std::function<void(Transaction&)> inside = [&](Transaction& transaction) {
        const OutsideTheWrite::Scope scope(outside);
        work(transaction);
    };
    OutsideTheWrite::Tries(outside, [&] {
        std::condition_variable woken;
        WriteJob job{.Work = tFence ? Fenced(inside) : inside, .Woken = &woken, .Contends = contends};
        std::unique_lock lock(_queueMutex);
        _short.push_back(&job);
        _queued.notify_one();
        woken.wait(lock, [&] { return job.Done; });
        if (job.Error) {
            std::rethrow_exception(job.Error);
        }
    });
}

void Store::WriteThen(std::function<void(Transaction&)> work, std::function<void(std::exception_ptr)> then,
                      Weight weight, std::optional<std::int64_t> game, std::optional<std::string> signIn) {
    auto job = std::make_unique<WriteJob>(WriteJob{.Work = Fenced(std::move(work)),
                                                   .Then = std::move(then),
                                                   .Of = weight,
                                                   .Game = game,
                                                   .SignIn = std::move(signIn)});
    const std::scoped_lock lock(_queueMutex);
    QueueOf(weight).push_back(job.release());
    _queued.notify_one();
}

std::deque<Store::WriteJob*>& Store::QueueOf(Weight weight) {
    return weight == Weight::Short ? _short : weight == Weight::EndsTurn ? _endingTurns : _playingTurns;
}

void Store::ReadSignInsAheadWith(std::function<void(Transaction&, const std::vector<std::string>&)> read) {
    const std::scoped_lock lock(_queueMutex);
    _readSignInsAhead = std::move(read);
}

void Store::AfterEachCommit(std::function<void()> then) {
    const std::scoped_lock lock(_queueMutex);
    _afterEachCommit = std::move(then);
}

void Store::Drain() {
    std::unique_lock lock(_queueMutex);
    _committed.wait(lock,
                    [&] { return _short.empty() && _endingTurns.empty() && _playingTurns.empty() && !_committing; });
}

Store::WriteJob* Store::NextWrite(std::size_t taken, bool holdsShort, std::chrono::steady_clock::time_point began) {
    const std::scoped_lock lock(_queueMutex);
    if (taken >= (OnPostgres() ? kMostWritesTogetherOnPostgres : kMostWritesTogether)) {
        return nullptr;
    }
    std::deque<WriteJob*>* queue = &_short;
    std::deque<WriteJob*>* turns = _endingTurns.empty() ? &_playingTurns : &_endingTurns;
    if (taken == 0) {
        // Short writes go first, but a commit that follows one begun with them begins with a waiting turn, so that
        // short writes that never stop coming cannot hold the turns off for as long as they come.
        if (_short.empty() || (_lastBeganShort && !turns->empty())) {
            queue = turns;
        }
        _lastBeganShort = queue == &_short;
    } else if (_short.empty()) {
        if (turns->empty() || holdsShort || std::chrono::steady_clock::now() - began >= kLongestCommit) {
            return nullptr;
        }
        queue = turns;
    }
    WriteJob* job = queue->front();
    if (taken > 0 && OnPostgres() && job->Queued > began) {
        // A request that another server answered before this one was queued must find what that server committed.
        return nullptr;
    }
    queue->pop_front();
    return job;
}

bool Store::TurnsWaitForTheNextCommit(std::chrono::steady_clock::time_point began) {
    const std::scoped_lock lock(_queueMutex);
    return !_short.empty() || std::chrono::steady_clock::now() - began >= kLongestCommit;
}

void Store::GiveBack(std::vector<WriteJob*>& batch, std::size_t from, std::vector<std::unique_ptr<WriteJob>>& owned) {
    const std::scoped_lock lock(_queueMutex);
    for (std::size_t i = batch.size(); i-- > from;) {
        WriteJob* job = batch[i];
        QueueOf(job->Of).push_front(job);
        if (const auto mine = std::ranges::find(owned, job, &std::unique_ptr<WriteJob>::get); mine != owned.end()) {
            (void)mine->release();
            owned.erase(mine);
        }
    }
    batch.resize(from);
}

void Store::WriteInTurn() {
    std::unique_lock lock(_queueMutex);
    const auto waiting = [&] { return !_short.empty() || !_endingTurns.empty() || !_playingTurns.empty(); };
    while (true) {
        if (_diskFull) {
            _queued.wait_until(lock, _nextRoomTry, [&] { return _closing || waiting(); });
            if (std::chrono::steady_clock::now() >= _nextRoomTry) {
                lock.unlock();
                MakeRoom();
                lock.lock();
            }
        } else {
            _queued.wait(lock, [&] { return _closing || waiting(); });
        }
        if (!waiting()) {
            if (_closing) {
                return;
            }
            continue;
        }
        _committing = true;
        const std::function<void()> afterCommit = _afterEachCommit;
        lock.unlock();
        std::vector<std::unique_ptr<WriteJob>> owned;
        CommitTogether(NextWrite(0, false, std::chrono::steady_clock::now()), owned);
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
        EmptyTheLogIfLong();
        lock.lock();
        // Copying the last frames holds the writer for a sync of the file, so it waits for a moment when no write
        // does: the writes that came meanwhile go first, and the frames they add past what may be copied at once
        // leave the log to the next checkpoint beside the writer.
        if (!waiting()) {
            lock.unlock();
            LetTheLogStartAgain();
            lock.lock();
        }
        _committing = false;
        _committed.notify_all();
    }
}

void Store::MeasureRoomWith(RoomMeasure measure) {
    gRoomMeasure = measure;
}

int Store::LogTheRoomAllows() const {
    // Half the room: the other half is the file's, to take the frames in, and what the next commit adds.
    const std::filesystem::path folder = _file.has_parent_path() ? _file.parent_path() : ".";
    const std::uintmax_t frames = std::max(gRoomMeasure.load()(folder), _reserveBytes) / 2 / kFrameBytes;
    return static_cast<int>(std::min<std::uintmax_t>(frames, std::numeric_limits<int>::max()));
}

void Store::EmptyTheLogIfLong() {
    if (_logFrames == 0) {
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    const int usual = now < _shortLogUntil ? std::min(kShortLog, _longestLog) : _longestLog;
    // The room left on the disk never allows fewer frames than half the reserve, so a log within both is left as it
    // is without asking the system for the room, which had cost every commit a call of its own.
    if (_logFrames <= std::min(usual, static_cast<int>(_reserveBytes / 2 / kFrameBytes))) {
        return;
    }
    // A log that grew by another quarter of its length since a try is tried again at once, so that writes faster than
    // the pause between tries cannot run it on without end.
    const int longest = std::min(usual, LogTheRoomAllows());
    if (_logFrames <= longest || (now < _nextRestart && _logFrames < _retryAtFrames)) {
        return;
    }
    // Two checkpoints cannot run at once: while the one beside the writer runs, this waits for the next commit.
    const std::unique_lock checkpointing(_checkpointing, std::try_to_lock);
    if (!checkpointing) {
        return;
    }
    try {
        std::unique_ptr<Connection> connection = Acquire(true);
        sqlite3* db = connection->Db->getHandle();
        sqlite3_busy_timeout(db, kWaitForReadersMS);
        if (sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_RESTART, nullptr, nullptr) == SQLITE_OK) {
            _logFrames = 0;
        } else {
            PauseTries(now, longest);
        }
        sqlite3_busy_timeout(db, kBusyTimeoutMS);
        Release(std::move(connection));
    } catch (const std::exception&) {
        // The log stays as long as it is until the next try.
        PauseTries(now, longest);
    }
    if (_logFrames > longest && longest < static_cast<int>(_reserveBytes / kFrameBytes)) {
        // On a disk with less room than the reserve, a log that grew on would outgrow the reserve, which could then
        // no longer give the file the room for the log's frames: the writes wait as for a full disk.
        _diskFull = true;
        _nextRoomTry = now;
        _shortLogUntil = now + kShortLogFor;
    }
}

void Store::ReadyTheLogFile() {
    const std::filesystem::path folder = _file.has_parent_path() ? _file.parent_path() : ".";
    const std::uintmax_t wanted = kLogHeaderBytes + kLogFileReadyFrames * kFrameBytes;
    // Only a disk with room to spare gives it: on one nearer full the room stays the rows', and a write that the log
    // cannot take without growing is refused at once, as for a full disk, rather than once the log's room is used.
    if (gRoomMeasure.load()(folder) < kRoomToReadyTheLog) {
        return;
    }
    try {
        std::unique_ptr<Connection> connection = Acquire(true);
        SQLite::Database& db = *connection->Db;
        // Holding the log for writing, so that nothing is appended to it meanwhile: only what lies past its end is
        // written, and only zeros, which no frame's checksum matches.
        db.exec("BEGIN IMMEDIATE");
        const int fd = ::open((_file.string() + "-wal").c_str(), O_WRONLY | O_CLOEXEC);
        if (fd >= 0) {
            struct stat status {};
            if (::fstat(fd, &status) == 0 && static_cast<std::uintmax_t>(status.st_size) < wanted) {
                const auto had = static_cast<off_t>(status.st_size);
                const std::vector<char> zeros(std::size_t{256} << 10, 0);
                bool written = true;
                for (auto at = static_cast<std::uintmax_t>(had); written && at < wanted; at += zeros.size()) {
                    const std::size_t size = std::min<std::uintmax_t>(zeros.size(), wanted - at);
                    written = ::pwrite(fd, zeros.data(), size, static_cast<off_t>(at)) == static_cast<ssize_t>(size);
                }
                // Room that could not all be had is given back; either way the log is as it was.
                if (!written || ::fdatasync(fd) != 0) {
                    (void)::ftruncate(fd, had);
                }
            }
            ::close(fd);
        }
        db.exec("COMMIT");
        Release(std::move(connection));
    } catch (const std::exception&) {
        // The log's file grows as the log does.
    }
}

void Store::LetTheLogStartAgain() {
    const int pass = _checkpointPasses;
    if (pass == _passCaughtUp) {
        return;
    }
    const int frames = _logFrames;
    const int copied = _framesCheckpointed;
    // A checkpoint that copied every frame, or a log that started again since, leaves nothing to finish; one that
    // left many would hold the writer, and the next checkpoint is tried instead.
    if (frames <= copied || frames - copied > kCatchUpFrames) {
        _passCaughtUp = pass;
        return;
    }
    const std::unique_lock checkpointing(_checkpointing, std::try_to_lock);
    if (!checkpointing) {
        return;
    }
    _passCaughtUp = pass;
    try {
        std::unique_ptr<Connection> connection = Acquire(true);
        sqlite3_wal_checkpoint_v2(connection->Db->getHandle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        Release(std::move(connection));
    } catch (const std::exception&) {
        // The log goes on growing until a later checkpoint.
    }
}

void Store::TakeReserve() {
    const std::string path = ReservePath().string();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        return;
    }
    // Blocks of the disk's own, not a sparse file: the room is really taken.
    const bool taken = ::posix_fallocate(fd, 0, static_cast<off_t>(_reserveBytes)) == 0;
    ::close(fd);
    if (!taken) {
        std::error_code error;
        std::filesystem::remove(path, error);
    }
    _reserveHeld = taken;
}

void Store::FreeReserve() {
    std::error_code error;
    std::filesystem::remove(ReservePath(), error);
    _reserveHeld = false;
}

std::filesystem::path Store::ReservePath() const {
    return _file.string() + "-reserve";
}

void Store::PauseTries(std::chrono::steady_clock::time_point now, int longest) {
    // A try that found readers of the log still reading waits this long before the next.
    constexpr auto kRetryAfter = std::chrono::milliseconds(500);
    _nextRestart = now + kRetryAfter;
    _retryAtFrames = _logFrames + std::max(longest / 4, 1);
}

void Store::MakeRoom() {
    if (OnPostgres()) {
        // PostgreSQL's server makes its own room; the next commit finds whether there is some.
        _diskFull = false;
        return;
    }
    const std::scoped_lock checkpointing(_checkpointing);
    try {
        std::unique_ptr<Connection> connection = Acquire(true);
        sqlite3* db = connection->Db->getHandle();
        sqlite3_busy_timeout(db, kWaitForReadersMS);
        int status = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
        if ((status & 0xff) == SQLITE_FULL && _reserveHeld) {
            // The log's frames need room that the log itself holds: the reserve lends it, and the log, cut to
            // nothing, gives back at least as much.
            FreeReserve();
            status = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
        }
        sqlite3_busy_timeout(db, kBusyTimeoutMS);
        Release(std::move(connection));
        if (status == SQLITE_OK) {
            _logFrames = 0;
            _diskFull = false;
            if (!_reserveHeld && _reserveBytes > 0) {
                TakeReserve();
            }
            return;
        }
    } catch (const std::exception&) {
        // As for a checkpoint that found no room.
    }
    _nextRoomTry = std::chrono::steady_clock::now() + kRoomTryEvery;
}

void Store::ReadSignInsAhead(Transaction& transaction, const std::vector<WriteJob*>& batch, std::size_t from,
                             std::size_t to) {
    std::function<void(Transaction&, const std::vector<std::string>&)> read;
    {
        const std::scoped_lock lock(_queueMutex);
        read = _readSignInsAhead;
    }
    if (!read) {
        return;
    }
    std::vector<std::string> keys;
    for (std::size_t i = from; i < to; ++i) {
        if (batch[i]->SignIn && std::ranges::find(keys, *batch[i]->SignIn) == keys.end()) {
            keys.push_back(*batch[i]->SignIn);
        }
    }
    // A write alone reads its own in the round trip that it makes anyway.
    if (to - from > 1 && !keys.empty()) {
        read(transaction, keys);
    }
}

void Store::CommitTogether(WriteJob* first, std::vector<std::unique_ptr<WriteJob>>& owned) {
    std::vector<WriteJob*> batch;
    bool holdsShort = false;
    const auto take = [&](WriteJob* job) {
        batch.push_back(job);
        holdsShort = holdsShort || job->Of == Weight::Short;
        // A write that somebody waits for is gone once it is done; the others are the queue's own.
        if (job->Then) {
            owned.emplace_back(job);
        }
    };
    // Each job's outcome is set before it is marked done, under the lock that its owner waits on.
    const auto finish = [&](std::size_t from, std::size_t to, std::exception_ptr everyone) {
        const std::scoped_lock lock(_queueMutex);
        for (std::size_t i = from; i < to; ++i) {
            batch[i]->Error = everyone ? everyone : batch[i]->Error;
            batch[i]->Done = true;
            // Told under the lock, which its owner must take again before it returns and its job is gone.
            if (batch[i]->Woken) {
                batch[i]->Woken->notify_one();
            }
        }
        _committed.notify_all();
    };
    // The writes of the batch still to commit, each part in a transaction of its own and in their order. A commit
    // that met another process's is not tried again whole, where every write would meet the other's next commit
    // again, but split: the writes before the one that met are committed again at once, and that one alone after a
    // wait; a commit that met at its end, with no write to blame, in halves. Only a write alone counts its tries.
    struct Part {
        std::size_t From = 0;
        std::size_t To = 0;
        int Tries = 1;
        /// The tries after which it waits before it is tried, or 0.
        int WaitsAfter = 0;
    };
    std::deque<Part> parts{Part{}};
    std::optional<std::chrono::steady_clock::time_point> lostSince;
    take(first);
    // On PostgreSQL the commit takes its writes before it runs any, so that it knows the games that they save.
    bool taking = !OnPostgres();
    bool firstTry = true;
    const auto commitBegan = std::chrono::steady_clock::now();
    if (!taking) {
        while (WriteJob* job = NextWrite(batch.size(), holdsShort, commitBegan)) {
            take(job);
        }
        SaveGamesInOrder(batch);
        parts.front().To = batch.size();
    }
    while (!parts.empty()) {
        Part part = parts.front();
        parts.pop_front();
        if (part.WaitsAfter > 0) {
            WaitBeforeTryingAgain(part.WaitsAfter);
        }
        _roomLackedInside = false;
        bool metAnother = false;
        std::exception_ptr laterFailure;
        std::optional<std::size_t> culprit;
        std::optional<std::size_t> rest;
        bool givenBack = false;
        bool reachedCommit = false;
        try {
            const auto began = std::chrono::steady_clock::now();
            std::vector<std::string> contended;
            for (std::size_t i = part.From; i < part.To; ++i) {
                if (batch[i]->Contends) {
                    contended.push_back(*batch[i]->Contends);
                }
            }
            Lease lease(*this, true, std::move(contended));
            auto work = [&](Transaction& transaction) {
                tWriting = &transaction;
                std::size_t at = part.From;
                try {
                    if (taking) {
                        // On SQLite the first try takes the writes that wait as it goes.
                        for (WriteJob* job = first; job; job = NextWrite(batch.size(), holdsShort, began)) {
                            if (job != first) {
                                take(job);
                            }
                            at = batch.size() - 1;
                            part.To = batch.size();
                            RunInCommit(transaction, *job);
                            if (transaction.MetAnother() || transaction.SentLaterFailure()) {
                                throw std::runtime_error("A write met another's");
                            }
                        }
                    } else {
                        ReadSignInsAhead(transaction, batch, part.From, part.To);
                        for (at = part.From; at < part.To; ++at) {
                            if (at > part.From && transaction.Subtransactions() >= kMostSubtransactionsOnPostgres) {
                                // The rest go in a commit of their own, next.
                                rest = at;
                                break;
                            }
                            if (at > part.From && firstTry && batch[at]->Of != Weight::Short &&
                                TurnsWaitForTheNextCommit(commitBegan)) {
                                rest = at;
                                givenBack = true;
                                break;
                            }
                            RunInCommit(transaction, *batch[at]);
                            if (transaction.MetAnother() || transaction.SentLaterFailure()) {
                                throw std::runtime_error("A write met another's");
                            }
                            if (at + 1 < part.To) {
                                // The database runs this write's statements while the next one is worked out.
                                transaction.SendWaiting();
                            }
                        }
                    }
                } catch (...) {
                    tWriting = nullptr;
                    metAnother = transaction.MetAnother();
                    laterFailure = transaction.SentLaterFailure();
                    if (metAnother) {
                        culprit = at;
                    }
                    throw;
                }
                tWriting = nullptr;
                if (firstTry && _meetAnother.exchange(false)) {
                    throw PostgresError("could not serialize access, as a test asked", "40001");
                }
                if (_diskFull || _roomLackedInside) {
                    // What the writes would have kept stays in memory and goes, and the log is left to the
                    // checkpoints.
                    throw DiskFull();
                }
                reachedCommit = true;
            };
            lease.Run(work);
            _kept.CommitEnded(true);
            if (_kept.TakeCountedInTheFile() && _outsideMark) {
                // Only now that the count is in the file, so that a server that sees the mark move reads it.
                _outsideMark->Add();
            }
        } catch (...) {
            _kept.CommitEnded(false);
            // The transaction itself failed, so nothing of any of its writes was kept.
            taking = false;
            firstTry = false;
            std::exception_ptr error = std::current_exception();
            if (!reachedCommit && (LostTheDatabase(error) || LostTheDatabase(laterFailure))) {
                // Nothing of it was kept: it waits for the database to take connections again, a few seconds.
                const auto now = std::chrono::steady_clock::now();
                lostSince = lostSince.value_or(now);
                if (now - *lostSince < kWaitForTheDatabase) {
                    std::this_thread::sleep_for(kTryTheDatabaseEvery);
                    parts.push_front(part);
                    continue;
                }
            }
            if (!laterFailure && SentLater(error)) {
                // At the commit, which carried it.
                laterFailure = error;
            }
            if (laterFailure && !metAnother && !MetAnother(error) && !MetAnother(laterFailure)) {
                // A statement sent later failed beside another write's, or the commit: whose it was is found by
                // running the writes again in halves, until the write whose statement fails is alone.
                if (part.To - part.From > 1) {
                    const std::size_t split = part.From + (part.To - part.From) / 2;
                    parts.push_front({split, part.To, part.Tries, 0});
                    parts.push_front({part.From, split, part.Tries, 0});
                    continue;
                }
                finish(part.From, part.To, laterFailure);
                continue;
            }
            if (metAnother || MetAnother(error)) {
                if (part.Tries < kMostTries || part.To - part.From > 1) {
                    gTriedAgain.fetch_add(static_cast<std::int64_t>(part.To - part.From), std::memory_order_relaxed);
                }
                if (part.To - part.From > 1) {
                    const std::size_t split = culprit.value_or(part.From + (part.To - part.From) / 2);
                    std::vector<Part> again;
                    if (culprit) {
                        again = {{part.From, split, part.Tries, 0},
                                 {split, split + 1, part.Tries + 1, part.Tries},
                                 {split + 1, part.To, part.Tries, 0}};
                    } else {
                        again = {{part.From, split, part.Tries, part.Tries}, {split, part.To, part.Tries, 0}};
                    }
                    for (auto each = again.rbegin(); each != again.rend(); ++each) {
                        if (each->To > each->From) {
                            parts.push_front(*each);
                        }
                    }
                    continue;
                }
                if (part.Tries < kMostTries) {
                    parts.push_front({part.From, part.To, part.Tries + 1, part.Tries});
                    continue;
                }
                gRefusedTooBusy.fetch_add(static_cast<std::int64_t>(part.To - part.From), std::memory_order_relaxed);
                error = std::make_exception_ptr(TooBusy());
                finish(part.From, part.To, error);
                continue;
            }
            const bool lackedInside = std::exchange(_roomLackedInside, false);
            if (LacksRoom(error) || (lackedInside && !_diskFull)) {
                const auto now = std::chrono::steady_clock::now();
                _diskFull = true;
                _nextRoomTry = now + kRoomTryEvery;
                _shortLogUntil = now + kShortLogFor;
                error = std::make_exception_ptr(DiskFull());
            }
            // A failure of the transaction other than a meeting, such as a lost connection, is every write's that
            // is still to commit.
            finish(part.From, batch.size(), error);
            return;
        }
        taking = false;
        firstTry = false;
        if (rest && givenBack) {
            GiveBack(batch, *rest, owned);
            part.To = *rest;
        } else if (rest) {
            parts.push_front({*rest, part.To, part.Tries, 0});
            part.To = *rest;
        }
        finish(part.From, part.To, nullptr);
    }
}

int Store::SchemaVersion() {
    return Read([](Transaction& t) { return static_cast<int>(t.Integer("PRAGMA user_version").value_or(0)); });
}

void Store::Migrate(const std::vector<Migration>& migrations,
                    const std::function<void(const std::function<void(Transaction&)>&)>& inTransaction) {
    const int newest = migrations.empty() ? 0 : migrations.back().Version;
    int current = 0;
    inTransaction([&](Transaction& t) { current = static_cast<int>(t.Integer("PRAGMA user_version").value_or(0)); });
    if (current > newest) {
        throw std::runtime_error(fmt::format("{} has schema version {}, newer than the {} that this server knows",
                                             OnPostgres() ? "The database" : _file.string(), current, newest));
    }
    for (const Migration& step : migrations) {
        if (step.Version > current) {
            inTransaction([&](Transaction& t) {
                Assert::Fatal(t.Integer("PRAGMA user_version").value_or(0) < step.Version,
                              "Schema step {} was applied twice", step.Version);
                if (!step.Sql.empty()) {
                    // PostgreSQL refuses an empty script.
                    t.Script(step.Sql);
                }
                if (step.Fill) {
                    step.Fill(t);
                }
                t.Execute(fmt::format("PRAGMA user_version = {}", step.Version));
            });
        }
    }
}

namespace {

/// The work of the write that runs on this thread (`OutsideTheWrite::Here`).
thread_local OutsideTheWrite* tOutside = nullptr;

/// So much work done is kept at most for the tries to come: what an older try asked for is found again only where the
/// write makes several steps of it, such as the games of a quick-match pass.
constexpr std::size_t kMostKept = 32;

}  // namespace

const OutsideTheWrite::Outcome* OutsideTheWrite::Done(const std::string& key) const {
    const auto found = _done.find(key);
    return found == _done.end() ? nullptr : &found->second;
}

void OutsideTheWrite::Ask(const std::string& step, std::string key, std::function<std::any()> work) {
    _asked.push_back({std::move(key), std::move(work), ++_steps[step] > kMostTimesAStep});
}

std::optional<std::int64_t> OutsideTheWrite::Kept(const std::string& name) const {
    const auto found = _kept.find(name);
    return found == _kept.end() ? std::nullopt : std::optional(found->second);
}

void OutsideTheWrite::WorkOut() {
    std::vector<Asking> asked = std::exchange(_asked, {});
    _counted.clear();
    if (++_tries >= kMostTries || std::ranges::any_of(asked, &Asking::TooOften)) {
        throw ServerException(ErrorTypes::TransactionRetryTimeout,
                              "The game changed each time that its mods had worked out the change, so nothing was "
                              "changed: please try again.");
    }
    if (_done.size() + asked.size() > kMostKept) {
        _done.clear();
    }
    for (Asking& one : asked) {
        Outcome outcome;
        try {
            outcome.Made = one.Work();
        } catch (...) {
            outcome.Failure = std::current_exception();
        }
        _done.insert_or_assign(std::move(one.Key), std::move(outcome));
    }
}

OutsideTheWrite::Scope::Scope(OutsideTheWrite& outside)
    : _before(std::exchange(tOutside, &outside)), _seed(outside._seed) {
    outside._asked.clear();
    outside._counted.clear();
}

OutsideTheWrite::Scope::~Scope() {
    tOutside = _before;
}

OutsideTheWrite* OutsideTheWrite::Here() {
    return tOutside;
}

void OutsideTheWrite::Tries(OutsideTheWrite& outside, const std::function<void()>& write) {
    for (;;) {
        try {
            write();
            return;
        } catch (const WorkAskedOutsideTheWrite&) {
            if (!outside.Asked()) {
                throw ServerException(ErrorTypes::ServerError, "Work was asked for outside a write that has none");
            }
            outside.WorkOut();
        }
    }
}

}  // namespace quorvel::server
