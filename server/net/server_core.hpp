#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <vector>

#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/thread_pool.hpp>

#include "server/net/connection_limits.hpp"
#include "server/net/handler_table.hpp"
#include "server/net/hashing_queue.hpp"
#include "server/net/proxy_header.hpp"
#include "server/net/rate_limits.hpp"
#include "server/net/server_options.hpp"
#include "server/net/socket_hub.hpp"
#include "server/store/leases.hpp"
#include "server/store/store.hpp"
#include "shared/foundation/core/bytes.hpp"
#include "shared/foundation/errors/error_types_fwd.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/protocol/messaging/message_frame.hpp"
#include "shared/protocol/messaging/message_handler.hpp"

namespace quorvel::server {

class GameCache;
class OutsideTheWrite;
class PushRelay;

/// How many cores this process may run on, which sizes its pools of threads.
int UsableCores();

/// Lets the calling thread run only where the threads that answer requests leave the core. For good, as a thread may
/// not take its priority back.
void RunBehindRequests();

/// What every connection of one server shares.
class Mailer;

class ServerCore {
public:
    explicit ServerCore(ServerOptions options);
    ~ServerCore();

    const ServerOptions Options;
    Store Db;
    /// The leases on the jobs of `Every`, which one server at a time runs of those that share the database.
    Leases JobLeases{Db};
    /// Tells the other processes of the database which records this one reads, and writes at the oldest of them.
    RecordReaders Readers{Db, JobLeases.Owner()};
    HandlerTable Handlers;
    SocketHub Sockets;
    /// On PostgreSQL, which other processes may share: carries pushes between their sockets and these.
    std::unique_ptr<PushRelay> Relay;
    ConnectionLimits Connections;
    /// Whose connections say whose they are (`ServerOptions::TrustedProxies`).
    const TrustedProxies Proxies;
    /// Answer the reads, and whatever else a socket or a post sends that neither writes nor plays a turn.
    boost::asio::thread_pool Workers;
    /// Work out the messages that play a turn ahead of their commits (`WorkAhead`): threads apart from the workers,
    /// so that a turn, and the last of a game's turn above all, never waits behind the reads queued there, which a
    /// crowd keeps in their thousands.
    boost::asio::thread_pool Turns;
    /// Answers the messages that hash a password, each sender's address in turn.
    HashingQueue Hashers;
    RateLimiter Limits;
    /// One thread for long work that no request waits for, such as painting a game's pictures: it runs only where the
    /// threads that answer requests leave the core, so that milliseconds of it never hold up a round of requests on
    /// a process of few cores (`RunBehind`).
    boost::asio::thread_pool Behind{1};
    /// The mail that goes out through the operator's relay, off the threads that answer requests.
    std::unique_ptr<Mailer> Mail;

    /// Runs `work` on the thread behind the requests, waits for it, and returns what it returned or throws what it
    /// threw; a server that stops before it ran throws `std::future_error`.
    template <class Work>
    auto RunBehind(Work work) {
        auto task = std::make_shared<std::packaged_task<decltype(work())()>>(std::move(work));
        auto done = task->get_future();
        boost::asio::post(Behind, [task] { (*task)(); });
        return done.get();
    }

    /// What features run beside the requests, such as timers. They are asked to stop, and waited for, before
    /// anything else of the core ends.
    std::vector<std::jthread> Background;

    /// What features add to every reply's extras, each its own fields, from what the request's extras say the client
    /// knows and, when the request carried a login that was checked, who the client is. `untilCommit` says that the
    /// extras live until the request's write commits, so that what they read may go to the database with the commit
    /// (`Transaction::Later`), after the write's own statements, rather than in a round trip of its own before it.
    using ExtrasWriter = std::function<void(const HandleMessageContext&, std::optional<PlayerIDType> signedIn,
                                            MessageExtrasDown&, bool untilCommit)>;
    std::vector<ExtrasWriter> ExtrasDown;
    /// What features read for the extras, sent ahead once the login is checked, so that the reads go with the
    /// request's own statements (`Transaction::Ahead`) rather than after them.
    using ExtrasReader = std::function<void(const HandleMessageContext&, PlayerIDType signedIn, Transaction&)>;
    std::vector<ExtrasReader> ExtrasAhead;

    /// Whether a file found below the file roots may be served to a request with that cookie header. Each feature
    /// guards its own files, and a file is served when every guard lets it.
    using FileGuard = std::function<bool(const std::filesystem::path& file, std::string_view cookieHeader)>;
    std::vector<FileGuard> FileGuards;
    bool MayServe(const std::filesystem::path& file, std::string_view cookieHeader) const;
    /// A file that a feature makes when it is first asked for, if it can: `Claims` tells cheaply, by the path asked
    /// for below the file roots, whether it is one of the feature's; `Make` makes it on a worker and says whether it
    /// is there now. What is made is served as any file, through the guards. Registered before the server listens.
    struct FileMaker {
        std::function<bool(const std::filesystem::path& relative)> Claims;
        std::function<bool(const std::filesystem::path& relative)> Make;
    };
    std::vector<FileMaker> FileMakers;
    /// The maker that claims the path, or none.
    const FileMaker* MakerOf(const std::filesystem::path& relative) const;

    /// Whether this process may take players: what the load balancer's health check asks. Not while one of its jobs
    /// fails (`FailingJobs`), nor, on PostgreSQL, while the pushes of the other processes are out of its hearing.
    /// Whether the process was told to stop (`GameServer::Finish`): it answers what it has begun, each connection
    /// closing once it has, and begins nothing new.
    bool Stopping() const { return _stopping.load(std::memory_order_acquire); }
    void BeginStopping() { _stopping.store(true, std::memory_order_release); }
    /// Once a stopping process has answered everything that it began, `/health` says that it stops: a balancer that
    /// ends the sessions of a process whose check fails then ends none that is still being answered.
    void AnsweredWhatItBegan() { _answeredAll.store(true, std::memory_order_release); }
    /// Requests whose header was read and whose answer is not yet written, on every connection but the sockets,
    /// which count their own.
    std::atomic<int> RequestsUnderway = 0;

    bool Healthy() const { return !HealthProblem(); }
    /// Why this process is not healthy, in the words of `/health`, or nothing while it is.
    std::optional<std::string> HealthProblem() const;

    /// The job of sending this process's pushes to the others (`PushRelay`), which every process runs for itself.
    static constexpr std::string_view kPushesJob = "pushes";
    /// A job of `Every`, or the pushes, whose every step has failed for at least `ServerOptions::JobFailingTooLong`,
    /// and for how long, counted from the first of those failures.
    struct FailingJob {
        std::string Job;
        std::chrono::milliseconds For{};
    };
    /// The jobs that fail so, from the one that crossed the bound until a step of it succeeds again or, once its
    /// lease was let go, for `JobFailingTooLong` more, in which time this process does not take the job back. The
    /// pushes, which have no lease, are told until a try to send them succeeds.
    std::vector<FailingJob> FailingJobs() const;

    /// Queues work that hashes a password in its sender's turn (`HashingQueue`). When the queue refuses it, returns
    /// the error reply to the frame instead, which says to try again later, or no bytes for a frame too short for one.
    std::optional<Bytes> PostHashing(ByteSpan frame, std::string_view address, std::function<void()> work);

    /// Logs a fault of the server's own as "Ticket 1a2b3c4d: `what` failed: " and the exception's whole text, and
    /// returns the new ticket, by which the operator finds the line that a player quotes.
    std::string LogTicket(std::string_view what, const std::exception_ptr& error,
                          LogSeverity severity = LogSeverity::Error) const;
    /// Logs an exception that a handler did not expect, with the request's kind, its sender and a new ticket, and
    /// returns what the client is told instead: the ticket alone (`ServerRefusals::Unexpected`). A stored record that
    /// cannot be read (`StoredDataFault`) is such a fault.
    ServerException Unexpected(MessageType type, const Origin& from, std::optional<PlayerIDType> signedIn,
                               const std::exception_ptr& error, LogSeverity severity = LogSeverity::Error) const;
    /// The same for a web page that failed to be made, named by its address: what its reader is told.
    std::string UnexpectedInPage(std::string_view target, std::string_view from, const std::exception_ptr& error) const;

    /// Pages of the web site that features make, by the path of their address: each makes its page, a whole HTML
    /// document, from the address's query, the request's cookies and the network address it came from, or nothing
    /// when that names nothing. They are made on a worker.
    using PageMaker = std::function<std::optional<std::string>(std::string_view query, std::string_view cookies,
                                                               std::string_view from)>;
    std::map<std::string, PageMaker, std::less<>> Pages;
    /// Forms that the game posts to the web site, by path: each answers the posted body with a JSON document, or
    /// with nothing when the body names no one that it answers, who is then refused. They are answered on a worker.
    using FormAnswerer = std::function<std::optional<std::string>(std::string_view body)>;
    std::map<std::string, FormAnswerer, std::less<>> Forms;

    /// The reply to one frame, or nothing for a one-way message. Throws for bytes too few to hold a header. What the
    /// handler leaves for after its commit runs before this returns, or, when it is answered inside a commit that is
    /// still to come, joins `deferred`.
    std::optional<Bytes> Answer(ByteSpan frame, const Origin& from, AfterCommitActions* deferred = nullptr);
    /// The same without hashing a password: nothing when the message would hash one, and is to be answered again
    /// on the hashers (`HandlerTable::OnSometimesHashing`).
    std::optional<std::optional<Bytes>> AnswerWithoutHashing(ByteSpan frame, const Origin& from);
    /// The same from what the process keeps alone, on no connection of the store (`Store::ReadKept`), for a read
    /// that the handlers mark so (`HandlerTable::OftenKept`): nothing when it needs a statement, or fails, and is to
    /// be answered on a worker.
    std::optional<std::optional<Bytes>> AnswerFromKept(ByteSpan frame, const Origin& from);

    /// A write's reply, finished once its commit is done: its extras are read with the commit.
    struct ReplyAtCommit {
        /// Whether the handler answered so; a refusal is made whole at once.
        bool Made = false;
        FrameHeader Header;
        MessageExtrasDown Extras;
        Bytes Answer;
        /// The frame that answers, once the reads of the extras are back.
        Bytes Frame() const;
    };

    /// Answers a frame whose message writes (`HandlerTable::Writes`) inside the store's next commit, holding no
    /// thread while it waits, and hands `then` the reply once the commit is on the disk: nothing for a one-way
    /// message or a frame that cannot be read, and an error reply if the commit failed. `then` runs on a worker,
    /// with those of the other writes of the same commit.
    void AnswerInNextCommit(Bytes frame, Origin from, std::function<void(std::optional<Bytes>)> then);

    /// Makes what a message that plays a turn (`HandlerTable::OnPlayingTurn`) works out ahead of its commit: such a
    /// message is first answered on a worker with the call marked `WorkingAhead`, beside the other messages and the
    /// store's writer, and then committed with what it left, so that the writer does not work out every turn in turn.
    /// Unset, every such message is worked out at its commit alone.
    std::function<std::shared_ptr<WorkedAhead>()> WorkAhead;
    /// The games that this process decoded, which a load takes in place of decoding the same stored bytes again.
    /// Made by the games' handlers; unset, every load decodes.
    std::shared_ptr<GameCache> DecodedGames;
    /// Forgets what this process knows of which clan war timeslot a player may sign up for, once a change of it is
    /// kept: the player's own, or everyone's when the open timeslot itself changed. Set by the clan wars' handlers;
    /// unset, nothing is known to forget.
    std::function<void(std::optional<PlayerIDType>)> ForgetClanWarEligibility;

    /// Runs `step` on a thread of the core's own every `interval` until the core ends, while this server holds the
    /// lease on `job` among the servers that share the database; each write of the step checks that it still does
    /// (`Leases`). A step that throws is logged after `failure` and the next one runs as usual, until the job has
    /// failed for `ServerOptions::JobFailingTooLong`: then it is one of `FailingJobs`, and its lease is let go for
    /// another server to take up. Nothing runs when the options turn the games' timers off: tests that set the clock
    /// take such steps by hand.
    void Every(std::string job, std::chrono::milliseconds interval, std::string failure, std::function<void()> step);
    /// The same for a job that comes to an end, such as a fill of a new column: once a step answers that nothing is
    /// left to do, this server stops asking for the job's lease, gives it back and runs the job no more.
    void EveryUntilDone(std::string job, std::chrono::milliseconds interval, std::string failure,
                        std::function<bool()> step);

    /// Runs `change(db, after)` inside one commit of the store, then the pushes it left in `after`, and returns what
    /// the change returned.
    template <class Change>
    auto WriteThenPush(Change change) {
        AfterCommitActions after;
        const auto pushAll = [&] {
            for (const auto& push : after) {
                push();
            }
        };
        // A write that is tried again leaves only the pushes of its last try.
        if constexpr (std::is_void_v<decltype(change(std::declval<Transaction&>(), after))>) {
            Db.Write([&](Transaction& db) {
                after.clear();
                change(db, after);
            });
            pushAll();
        } else {
            auto result = Db.Write([&](Transaction& db) {
                after.clear();
                return change(db, after);
            });
            pushAll();
            return result;
        }
    }

    /// An error reply to a frame whose header can be read.
    std::optional<Bytes> Refuse(ByteSpan frame, ErrorTypes error, const std::string& details);

    /// A line of the log, at `LogSeverity::Info`.
    template <class... Args>
    void Log(fmt::format_string<Args...> format, Args&&... args) const {
        LogAt(LogSeverity::Info, format, std::forward<Args>(args)...);
    }
    /// A failure that the server rides out for now.
    template <class... Args>
    void LogWarning(fmt::format_string<Args...> format, Args&&... args) const {
        LogAt(LogSeverity::Warning, format, std::forward<Args>(args)...);
    }
    /// A fault that the operator looks into.
    template <class... Args>
    void LogError(fmt::format_string<Args...> format, Args&&... args) const {
        LogAt(LogSeverity::Error, format, std::forward<Args>(args)...);
    }
    template <class... Args>
    void LogAt(LogSeverity severity, fmt::format_string<Args...> format, Args&&... args) const {
        if (Options.Log && severity >= Options.LeastLogged) {
            Options.Log(WithSeverity(severity, fmt::format(format, std::forward<Args>(args)...)));
        }
    }
    /// The line as the log holds it: "ERROR ", "WARNING " or "INFO " and the line.
    static std::string WithSeverity(LogSeverity severity, std::string_view line);

    /// How often the writes tried again after meeting another process's commit, and those refused as too busy, are
    /// told (`Store::TriedAgainInAll`, `Store::RefusedTooBusyInAll`): the first at `LogSeverity::Info`, the second as a
    /// warning.
    static constexpr std::chrono::seconds kRetriesToldEvery{60};

private:
    /// Tells the counts of the writes tried again and refused as too busy once a minute, while there are any.
    void TellTriedAgain(const std::stop_token& stop);

    std::atomic<bool> _stopping = false;
    std::atomic<bool> _answeredAll = false;
    /// How a frame is answered: whether it may hash, where what follows its commit goes, and what it works out ahead
    /// of its commit or was worked out ahead of it (`Call::WorkingAhead`, `Call::Ahead`).
    struct Answering {
        bool MayHash = true;
        AfterCommitActions* Deferred = nullptr;
        /// Where a deferred message's ending rights go (`Call::RightsEnd`); null to put them first in `Deferred`.
        AfterCommitActions* RightsEnd = nullptr;
        bool WorkingAhead = false;
        WorkedAhead* Ahead = nullptr;
        /// What the message has paid at the earlier tries of its commit; null when it has none.
        Spent* Paid = nullptr;
        /// Where a write in a commit leaves its reply to be finished after the commit; null to answer at once.
        ReplyAtCommit* AtCommit = nullptr;
        bool KeptOnly = false;
    };
    std::optional<std::optional<Bytes>> AnswerMaybeHashing(ByteSpan frame, const Origin& from, const Answering& how);
    /// A message that plays a turn, being worked out ahead of its commit.
    struct AheadOfCommit {
        Bytes Frame;
        Origin From;
        std::function<void(std::optional<Bytes>)> Then;
        std::shared_ptr<WorkedAhead> Ahead;
    };
    /// On a worker: works the message out, and queues it for its commit unless it is to be worked out again later.
    void WorkOutAhead(const std::shared_ptr<AheadOfCommit>& message);
    /// Queues the frame for the store's next commit, which hands `then` its reply; `ahead` is what it was worked out
    /// ahead of the commit, if it was.
    /// `outside` and `paid` are what its earlier tries asked for outside the write and paid, when it had any.
    void QueueForCommit(Bytes frame, Origin from, std::function<void(std::optional<Bytes>)> then,
                        std::shared_ptr<WorkedAhead> ahead, std::shared_ptr<OutsideTheWrite> outside = nullptr,
                        Spent paid = {});
    /// On the store's writer, once a commit's writes have all been told: hands on their replies, and what follows
    /// them, to `_handingOn`; a few replies that hold no game it passes to their sockets itself.
    void HandOnCommitted();
    /// Runs one reply's hand-on, which tells what it fails with rather than throw.
    void PassOn(const std::function<void()>& reply) const;
    void RunAfterCommit();

    /// Records that a step of `job` failed or, when `failed` is false, succeeded; returns whether the job has now
    /// failed for too long, and is to be let go when it is `leased`.
    bool NoteJobStep(const std::string& job, bool failed, bool leased = true);
    /// Since when each job that fails has failed, and, once it has failed for too long, until when that is reported.
    struct JobFailures {
        std::chrono::steady_clock::time_point Since;
        std::optional<std::chrono::steady_clock::time_point> ReportedUntil;
    };
    /// Logs that `job` failed for too long, and gives its lease back for a while.
    void LetGoOfFailingJob(const std::string& job);
    /// Logs that `job` has ended, and gives its lease back for good.
    void ForgetFinishedJob(const std::string& job);
    mutable std::mutex _jobsMutex;
    std::map<std::string, JobFailures, std::less<>> _failingJobs;

    std::mutex _committedMutex;
    /// What the replies of the writes committed last go to.
    std::vector<std::function<void()>> _replies;
    /// Whether one of `_replies` lets go of a game worked out ahead, which is left to `_handingOn`.
    bool _repliesHoldGames = false;
    /// What follows the commits, in commit order, run one after another on `_afterCommits`.
    AfterCommitActions _afterCommit;
    bool _afterCommitPosted = false;
    /// Threads of their own for what follows the commits, the replies and the pushes, so that none of it waits behind
    /// the reads and the turns queued on the workers: under a crowd those are thousands, and the turn that a commit
    /// played would reach its players only after all of them.
    boost::asio::thread_pool _handingOn;
    using Strand = boost::asio::strand<boost::asio::thread_pool::executor_type>;
    /// Runs what follows the commits, and hands each socket what their pushes gathered for it.
    Strand _afterCommits;
};

}  // namespace quorvel::server
