#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "server/store/dialect.hpp"
#include "server/store/store.hpp"

// The store on PostgreSQL, through libpq: one connection with the statements that it has prepared, and the rows of
// one statement. Statements are prepared once for each connection, with their values bound apart from their text.

struct pg_conn;
struct pg_result;

namespace quorvel::server {

class KeptReads;

/// How long a statement waits for a lock that another transaction holds before it fails, so that a process that went
/// silent inside a transaction holds no other's writer for longer.
constexpr int kLongestLockWaitMS = 2'000;
/// How long a writing transaction may sit open with nothing asked of it before the database ends it: a process that
/// stopped or was cut off from the database while it wrote gives its locks up within this.
constexpr int kLongestIdleWriteMS = 4'000;

/// A connection to the database with libpq's connection string, `postgresql://...` or `key=value ...`, whose peer is
/// known to be lost within some seconds when it stops answering, idle or not, rather than after the system's own
/// time-outs, which are minutes. The string's own choices of these hold over the defaults. Never null; its status
/// says whether it connected.
pg_conn* ConnectWatched(const std::string& address);

/// A failure that PostgreSQL reported, with its SQLSTATE.
class PostgresError : public std::runtime_error {
public:
    PostgresError(const std::string& message, std::string state)
        : std::runtime_error(message), State(std::move(state)) {}
    /// Whether the disk had no room for what the statement wrote.
    bool LacksRoom() const { return State == "53100"; }
    /// Whether the statement met another transaction's writes, in an order that no run of them one after the other
    /// gives, or in a deadlock, or waited for another's lock longer than a session may (`kLongestLockWait`): the
    /// whole transaction is to be tried again.
    bool MetAnother() const { return State == "40001" || State == "40P01" || State == "55P03"; }
    /// Whether the connection to the database was lost, or the database's server refused it as it stopped or
    /// started: nothing that was not committed yet was kept.
    bool LostTheDatabase() const { return State.starts_with("08") || State.starts_with("57P") || State == "25P03"; }
    std::string State;
    /// Whether the statement that failed was one sent later (`PostgresSession::ExecuteLater`) with the one that
    /// was run, so that the failure may be another write's.
    bool SentLater = false;
};

/// The rows that one statement gave, read the way SQLite's columns are read.
class PostgresRows {
public:
    explicit PostgresRows(pg_result* result);
    ~PostgresRows();
    PostgresRows(const PostgresRows&) = delete;
    PostgresRows& operator=(const PostgresRows&) = delete;

    bool Step();
    int Changed() const;
    int Columns() const;

    bool IsNull(int column) const;
    std::int64_t Integer(int column) const;
    double Real(int column) const;
    /// A text as it is, a blob's bytes, or a truth as 1 or 0: what SQLite would have kept.
    const std::string& Text(int column) const;
    /// SQLite's code for the value's type.
    int Type(int column) const;
    const char* Name(int column) const;

private:
    pg_result* _result;
    int _row = -1;
    /// The values of the current row as SQLite's text, made when first read.
    mutable std::vector<std::optional<std::string>> _texts;
};

class PostgresSession {
public:
    /// Connects with libpq's connection string, `postgresql://...` or `key=value ...`.
    explicit PostgresSession(const std::string& address);
    ~PostgresSession();
    PostgresSession(const PostgresSession&) = delete;
    PostgresSession& operator=(const PostgresSession&) = delete;

    /// Runs a statement of the server's SQL with its values; its rows are read from what this returns.
    std::unique_ptr<PostgresRows> Run(std::string_view sql, const std::vector<SqlValue>& values);
    /// Sends a read with the next statement that is sent, in one pipeline, for a later `Run` of the same statement
    /// with the same values to take its rows from without a round trip of its own. Only inside a read transaction,
    /// where nothing that the transaction does between could change the rows; elsewhere it does nothing, and the
    /// read runs when it is asked for.
    void Ahead(std::string_view sql, const std::vector<SqlValue>& values);
    /// Inside a write, sends a read with the next statement that is sent, after everything asked for before it, and
    /// gives `use` its rows once they are back: with the commit at the latest, which waits for them. So a read whose
    /// rows nothing in the transaction waits for costs no round trip of its own. A failure of it fails the statement
    /// that carried it; a rollback of the whole transaction drops it unread. Outside a write it runs at once.
    void Later(std::string_view sql, const std::vector<SqlValue>& values, std::function<void(PostgresRows&)> use);
    /// The same for a statement that writes, whose count of rows nothing waits for. A failure of it fails whatever
    /// carried it, which may be another write's statement or the commit, and marks the transaction
    /// (`SentLaterFailure`); a rollback to the savepoint it was sent in drops it unsent.
    void ExecuteLater(std::string_view sql, const std::vector<SqlValue>& values);
    /// The first failure of a statement sent later in the transaction that runs, if one failed: the writes of the
    /// transaction cannot tell whose it was.
    std::exception_ptr SentLaterFailure() const { return _sentLaterFailed ? _sentLaterFailure : nullptr; }
    /// Inside a write, sends what waits to go with the next statement (begins, savepoints and releases, and what was
    /// asked for later) without waiting for its answers, so that the database's server runs it while this side works
    /// on; the answers are read with the next statement's, in the same pipeline, which fails or gives rows as it
    /// would have had they gone with it. Only once what waits can no longer be taken back unsent: between writes of
    /// a commit, no savepoint open. Elsewhere it does nothing.
    void SendWaiting();
    /// Queues a notice on the channel of the pushes between processes (`pg_notify`), sent in one pipeline with the
    /// write's commit, and so heard by the others only if it commits; a rollback of the whole forgets it. Notices of
    /// one commit go together, a line each.
    void NotifyAtCommit(std::string notice);
    /// Runs statements separated by semicolons, in PostgreSQL's own SQL, that bind nothing.
    void Script(const std::string& sql);
    std::int64_t LastInsertRowID() const { return _lastInsert; }
    /// Whether a transaction runs, failed or not: a failed one is still there to be rolled back to a savepoint.
    bool InTransaction();
    /// Whether a statement of the transaction that runs met another's writes (`PostgresError::MetAnother`), even one
    /// whose failure a savepoint undid: such a transaction cannot be kept, and is tried again whole.
    bool MetAnother() const { return _metAnother; }
    /// False once libpq has found the connection to the database gone: it serves nothing again.
    bool Connected() const;
    /// The subtransactions that the transaction has begun on the database's server, at most: each savepoint sent,
    /// and each rollback to one, which begins it again.
    int Subtransactions() const { return _subtransactions; }
    /// Names the connection's backend in the store's kept reads as one whose commits' drops the store makes itself
    /// (`KeptReads::OwnConnectionOpened`), until the connection is found lost or is closed.
    void NameBackendIn(KeptReads& kept);
    /// Each round trip to the database's server, a statement or several in one pipeline, also counts here.
    void CountRoundTripsIn(std::atomic<std::int64_t>* count) { _roundTripCount = count; }

private:
    struct Prepared {
        std::string Name;
        PostgresStatement Statement;
    };
    /// A statement's values as libpq sends them, and the key of its prepared statement: its text and a letter for
    /// each value's type.
    struct Bound {
        std::string Key;
        std::vector<std::optional<std::string>> Texts;
        std::vector<int> Lengths;
        std::vector<int> Formats;
        std::vector<const char*> Pointers() const;
        /// The key and every value, byte for byte: what a read sent ahead is matched by.
        std::string Match() const;
    };
    struct ReadAhead {
        std::string Match;
        const Prepared* Statement;
        Bound Values;
    };
    struct SentLater {
        const Prepared* Statement;
        Bound Values;
        /// What is given its rows; none for a write.
        std::function<void(PostgresRows&)> Use;
        /// How many of the statements that wait (`_waiting`) go before it.
        std::size_t After;
        /// The savepoint it was asked for in (`Savepoint::Id`), or 0.
        std::uint64_t Within;
    };
    struct Savepoint {
        std::string Name;
        /// Whether it shares the one before it, begun with nothing run between them, as a write inside a write
        /// does. One that shares is never sent, nor its release.
        bool Shares;
        /// Which savepoint of the transaction it is, counted from 1.
        std::uint64_t Id;
    };
    /// Whether nothing was asked for later since the last statement that waits.
    bool NothingSentSince() const;
    /// Whether the innermost savepoint, of this name, still waits unsent, and all that ran inside it is writes sent
    /// later (`ExecuteLater`): one at least, and no read.
    bool OnlyLaterWritesInside(std::string_view name) const;
    static Bound Bind(std::string_view sql, const std::vector<SqlValue>& values);
    /// Whether the transaction that runs, or is about to begin, only reads.
    bool Reading() const;
    /// Forgets the reads sent ahead, and the rows of those not yet taken.
    void DropAhead();
    const Prepared& Prepare(std::string_view sql);
    /// The name of a statement that begins, ends or marks a part of a transaction, prepared on the connection the
    /// first time it is sent, so that the database parses it once rather than each time.
    const std::string& Control(const std::string& sql);
    std::optional<TableShape> ShapeOf(std::string_view table);
    [[noreturn]] void Fail(pg_result* result, std::string_view sql, bool sentLater = false);
    /// Sends what waits (`_waiting`, `_later`, `_ahead`) in the pipeline, entered if it is not yet, without
    /// waiting for the answers, which are read in their order by `AfterWaiting` (`_inFlight`).
    void SendInPipeline();
    /// Sends what waits (`_waiting`, `_later`, `_ahead`), then the statement, in one pipeline with whatever was sent
    /// ahead of it (`SendWaiting`): the statement's result, or the first failure among them. A prepared statement is
    /// named with its values; any other is sent as its text. Without a statement, only what waits is sent, and
    /// nothing is returned.
    pg_result* AfterWaiting(const Prepared* prepared, const std::vector<const char*>& pointers,
                            const std::vector<int>& lengths, const std::vector<int>& formats);
    /// What waits, then `sql`, as one text of statements.
    std::string WaitingThen(std::string_view sql);
    /// Once what waits is sent: a read begun among it now runs on the database's server.
    void Sent(const std::vector<std::string>& waiting);
    void CountRoundTrip() {
        if (_roundTripCount) {
            _roundTripCount->fetch_add(1, std::memory_order_relaxed);
        }
    }
    /// Leaves the pipeline, forgetting what was sent in it.
    void LeavePipeline();
    /// Reads and drops the answers of what was sent ahead (`SendWaiting`), for a rollback of the whole transaction.
    void DropInFlight();
    /// Takes the answer to a read's commit, sent without waiting for it, before anything else is sent.
    void TakeCommitsAnswer();

    pg_conn* _connection;
    /// Where the backend is named (`NameBackendIn`), until it is forgotten there.
    KeptReads* _backendNamedIn = nullptr;
    int _backend = 0;
    void ForgetBackend();
    std::map<std::string, Prepared, std::less<>> _prepared;
    std::map<std::string, std::string, std::less<>> _controls;
    std::map<std::string, TableShape, std::less<>> _shapes;
    std::int64_t _lastInsert = 0;
    bool _metAnother = false;
    /// What begins a transaction or a savepoint, or releases one, not yet sent: it reads and writes nothing, so it
    /// waits to go in one pipeline with the next statement that does, and costs no round trip of its own. PostgreSQL
    /// takes a transaction's view at its first statement either way. A commit or a rollback of the whole
    /// transaction ends every savepoint with it, so those that wait then are never sent, nor a begin that no
    /// statement followed.
    std::vector<std::string> _waiting;
    /// The savepoints of the transaction, innermost last, and how many it has begun.
    std::vector<Savepoint> _savepoints;
    std::uint64_t _savepointsBegun = 0;
    /// Whether a statement sent later failed in the transaction that runs, and how.
    bool _sentLaterFailed = false;
    std::exception_ptr _sentLaterFailure;
    /// Reads to send with the next statement (`Ahead`), and the rows of those sent and not yet taken, each by its
    /// match; both end with the transaction.
    std::vector<ReadAhead> _ahead;
    std::vector<std::pair<std::string, pg_result*>> _aheadRows;
    /// Statements inside a write that go with the next statement sent (`Later`, `ExecuteLater`), in the order asked
    /// for.
    std::vector<SentLater> _later;
    /// A statement sent in the pipeline whose answer is not yet read, in the order sent.
    struct InFlight {
        std::string Sql;
        /// What is given its rows, for a read asked for later.
        std::function<void(PostgresRows&)> Use;
        /// Whether it was asked for later and writes, so that its failure may be another write's.
        bool LaterWrite = false;
        /// The match of a read sent ahead, whose rows are kept for its `Run`.
        std::optional<std::string> Ahead;
    };
    std::vector<InFlight> _inFlight;
    /// Whether the connection is in libpq's pipeline mode, with statements sent whose answers are not yet read.
    bool _piping = false;
    /// What `NotifyAtCommit` queued, in order and each once.
    std::vector<std::string> _notices;
    int _subtransactions = 0;
    std::atomic<std::int64_t>* _roundTripCount = nullptr;
    /// Whether a read runs, begun on the database's server.
    bool _reading = false;
    /// Whether a read's commit was sent and its answer not yet taken: a read has nothing to keep, and its commit
    /// only ends its view, so nothing waits for that answer.
    bool _commitSent = false;
};

}  // namespace quorvel::server
