#include "server/net/server_core.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <iterator>
#include <mutex>
#include <random>
#include <system_error>
#include <thread>

#include <boost/asio/defer.hpp>
#include <fmt/ranges.h>
#include <sched.h>

#include "server/accounts/login_check.hpp"
#include "server/mail/mailer.hpp"
#include "server/net/push_relay.hpp"
#include "server/net/socket_connection.hpp"
#include "server/store/outside_the_write.hpp"
#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/core/exceptions.hpp"
#include "shared/foundation/core/fuzz_seeds.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/exception_report.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/foundation/errors/server_refusals.hpp"
#include "shared/foundation/messages/message_type.hpp"
#include "shared/protocol/messaging/message_pump.hpp"

namespace quorvel::server {
namespace {

/// Each hash holds 64 MiB while it runs.
constexpr int kHashesAtOnce = 4;
/// What a hash refused for its address waits: about ten hashes' time.
constexpr TimeSpan kHashAgainIn = TimeSpan::FromSeconds(1);

/// Eight hexadecimal digits, enough that the operator finds one error among a day's.
std::string NewTicket() {
    static std::mutex mutex;
    static std::mt19937_64 random{std::random_device{}()};
    const std::scoped_lock lock(mutex);
    return fmt::format("{:08x}", static_cast<std::uint32_t>(random()));
}

/// Exceptions that say what is wrong with the request, not with the server, and are answered as they say.
bool IsExpected(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const ServerException&) {
        return true;
    } catch (const HashingDeferred&) {
        return true;
    } catch (const EndOfDataException&) {
        return true;
    } catch (const FormatError&) {
        return true;
    } catch (const ProtocolException&) {
        return true;
    } catch (const std::system_error& error) {
        // A timeout is answered as the server being busy.
        return error.code() == std::errc::timed_out;
    } catch (...) {
        return false;
    }
}
/// So many threads hand on what the commits push, and the replies to their writes.
constexpr std::size_t kHandingOnThreads = 4;
/// A commit of so many replies at most, none of which lets go of a game, has its replies passed to their sockets by
/// the store's writer itself: each is a post, which costs the writer no more than handing them on would.
constexpr std::size_t kRepliesTheWriterPasses = 4;

ConnectionLimits::Bounds ConnectionBounds(const ServerOptions& options) {
    ConnectionLimits::Bounds bounds = ConnectionLimits::ForThisProcess();
    bounds.PerAddress = options.ConnectionsPerAddress;
    if (options.MostConnections > 0) {
        bounds.Total = options.MostConnections;
    }
    return bounds;
}

int WorkerCount(const ServerOptions& options) {
    return options.Workers > 0 ? options.Workers : std::max(2, UsableCores());
}

/// As many as the workers: a crowd's turns then wait for the store's writer, which takes the last of a game's turn
/// first, rather than for these threads, where it would wait behind them all.
int TurnThreadCount(const ServerOptions& options) {
    return WorkerCount(options);
}

/// The extras that a reply carries: none when they say nothing.
std::optional<MessageExtrasDown> ExtrasToSend(MessageExtrasDown extras) {
    const bool any = extras.EligibleForClanWarTimeslot || extras.ServerInfo || extras.UnreadClanChatOpt ||
                     extras.UnreadGlobalChatOpt || extras.UnreadMailOpt;
    return any ? std::optional(std::move(extras)) : std::nullopt;
}

/// The server's end of one message: every frame from the other side opens an exchange, and is answered.
class ServerMessageHandler final : public IMessageHandler {
public:
    ServerMessageHandler(ServerCore& core, const Origin& from, AfterCommitActions* deferred = nullptr,
                         AfterCommitActions* rightsEnd = nullptr)
        : _core(core), _from(from), _deferred(deferred), _rightsEnd(rightsEnd) {}

    /// Where the reply is left to be finished once the write commits, if it is.
    ServerCore::ReplyAtCommit* AtCommit = nullptr;

    MessagePump* Pump = nullptr;
    bool MayHash = true;
    bool WorkingAhead = false;
    /// Whether the message is answered from what is kept alone; one that needs more, or fails, is deferred.
    bool KeptOnly = false;
    WorkedAhead* Ahead = nullptr;
    Spent* Paid = nullptr;
    /// Whether the message stopped before a hash, or a statement, that it may not make here.
    bool Deferred = false;

    void ValidateVersionIsInRange(std::uint16_t version) const override {
        // While a farm is upgraded one process at a time, a device that an old process serves is served by the new
        // ones too, at its own version, as the store writes for the old processes: only once every process is new
        // is it asked to update.
        if (version < std::min(_core.Db.Records().Writes(), Serializer::CurrentVersion)) {
            throw ServerException(ErrorTypes::ClientOutOfDate);
        }
        if (version > _core.Db.Records().Reads()) {
            throw ServerException(ErrorTypes::ClientVersionTooHigh);
        }
    }

    std::optional<Bytes> HandleMessage(const HandleMessageContext& context, BinaryIO& arguments) override {
        Call call{_core, _from, context};
        call.MayHash = MayHash;
        call.WorkingAhead = WorkingAhead;
        call.KeptOnly = KeptOnly;
        call.Ahead = Ahead;
        call.Paid = Paid ? Paid : &_paid;
        if (!WorkingAhead) {
            call.AtReadsEnd = [&] { _extras = Extras(context, call.SignedIn); };
            call.AtSignIn = [&](Transaction& db) {
                for (const ServerCore::ExtrasReader& read : _core.ExtrasAhead) {
                    read(context, *call.SignedIn, db);
                }
            };
        }
        _extras.reset();
        // The reply's extras come before its answer, but what they say may depend on who asked, which is known
        // once the handler has checked the login: the answer is written first, and put after them.
        BinaryIO answer = BinaryIO::Writer(context.Header.Version);
        try {
            _core.Handlers.Handle(call, arguments, answer);
            if (call.EndedAhead) {
                // Nobody reads what a message worked out ahead answers: its commit answers it.
                return std::nullopt;
            }
        } catch (const HashingDeferred&) {
            _extras.reset();
            Deferred = true;
            return std::nullopt;
        } catch (const WorkAskedOutsideTheWrite&) {
            // Undone, to be answered again once the work that it asked for is done outside the write.
            _extras.reset();
            Deferred = true;
            return std::nullopt;
        } catch (...) {
            // A failure's reply carries the extras of nobody signed in, made with it.
            _extras.reset();
            if (KeptOnly) {
                // Whatever stopped it, the worker answers it whole, as it answers every read that is not kept.
                Deferred = true;
                return std::nullopt;
            }
            const std::exception_ptr error = std::current_exception();
            if (IsExpected(error) || WorkingAhead) {
                // What goes wrong ahead of the commit is met again at the commit, and told there.
                throw;
            }
            if (const Transaction* writing = Store::WritingHere(); writing && writing->MetAnother()) {
                // The commit is tried again, and the message with it, which answers then: this failure is routine
                // under load, and the store counts it. A write that meets others until it gives up is refused as too
                // busy, and the operator is told how many were.
                throw;
            }
            throw _core.Unexpected(context.Header.Type, _from, call.SignedIn, error);
        }
        if (AtCommit && !WorkingAhead) {
            // The extras' reads go with the commit: the reply is made whole once it is done.
            AtCommit->Made = true;
            AtCommit->Header = context.Header.ForReply();
            AtCommit->Answer = answer.TakeBytes();
            AtCommit->Answer.insert(AtCommit->Answer.end(), call.AnswerTail.begin(), call.AnswerTail.end());
            AtCommit->Extras = MessageExtrasDown();
            if (_extras) {
                // Made at the end of the message's read, inside it.
                AtCommit->Extras = std::exchange(_extras, std::nullopt)->value_or(MessageExtrasDown());
            } else {
                for (const ServerCore::ExtrasWriter& write : _core.ExtrasDown) {
                    write(context, call.SignedIn, AtCommit->Extras, true);
                }
            }
            FollowCommit(call);
            if (_core.Handlers.IsOneWay(context.Header.Type)) {
                AtCommit->Made = false;
                return std::nullopt;
            }
            return Bytes();
        }
        _signedIn = call.SignedIn;
        BinaryIO reply = Pump->StartReply(context);
        _signedIn.reset();
        Bytes frame = reply.TakeBytes();
        const Bytes answered = answer.TakeBytes();
        frame.insert(frame.end(), answered.begin(), answered.end());
        frame.insert(frame.end(), call.AnswerTail.begin(), call.AnswerTail.end());
        if (!WorkingAhead) {
            // Worked out ahead, nothing was changed, so nothing is told.
            FollowCommit(call);
        }
        if (_core.Handlers.IsOneWay(context.Header.Type)) {
            return std::nullopt;
        }
        return frame;
    }

    std::optional<MessageExtrasDown> MakeExtrasDown(const HandleMessageContext& context) override {
        if (_extras) {
            // Made at the end of the message's read, inside it.
            return *std::exchange(_extras, std::nullopt);
        }
        return Extras(context, _signedIn);
    }

    bool MessageIsOneWay(const FrameHeader& header) const override {
        return header.Number == FrameHeader::kOneWayNumber || _core.Handlers.IsOneWay(header.Type);
    }

private:
    /// Hands on what follows the message's commit: to the commit that is still to come, or, once the message's own
    /// write was committed, here and now, the rights that end first.
    void FollowCommit(Call& call) {
        if (_deferred) {
            std::ranges::move(call.RightsEnd, std::back_inserter(_rightsEnd ? *_rightsEnd : *_deferred));
            std::ranges::move(call.AfterCommit, std::back_inserter(*_deferred));
            return;
        }
        for (const auto& then : call.RightsEnd) {
            then();
        }
        for (const auto& then : call.AfterCommit) {
            then();
        }
    }

    std::optional<MessageExtrasDown> Extras(const HandleMessageContext& context,
                                            std::optional<PlayerIDType> signedIn) const {
        MessageExtrasDown extras;
        for (const ServerCore::ExtrasWriter& write : _core.ExtrasDown) {
            write(context, signedIn, extras, false);
        }
        return ExtrasToSend(std::move(extras));
    }

    ServerCore& _core;
    const Origin& _from;
    /// Inside a commit that is still to come, what follows the commit waits for it.
    AfterCommitActions* _deferred;
    AfterCommitActions* _rightsEnd;
    /// While the extras of a reply are made: the player whom the request signed in as.
    std::optional<PlayerIDType> _signedIn;
    /// What the message has paid, when no earlier try of its commit keeps it.
    Spent _paid;
    /// The reply's extras, once the message's read has made them at its end.
    std::optional<std::optional<MessageExtrasDown>> _extras;
};

}  // namespace

int UsableCores() {
    // The cores that the process may run on, which a start under `taskset` or in a container narrows, rather than
    // all that the machine has: more busy threads than cores wait for one another, the store's writer among them.
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (sched_getaffinity(0, sizeof(cores), &cores) == 0 && CPU_COUNT(&cores) > 0) {
        return CPU_COUNT(&cores);
    }
    return static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
}

void RunBehindRequests() {
    // The scheduler's class for such work: a thread of it gives way as soon as any other wakes, where the lowest of
    // the usual priorities still ran out its slice of milliseconds first; a busy core still lets it move, at a
    // trickle. On Linux a thread's own, the process's other threads keep theirs. Where the system refuses, the thread
    // runs as it did.
    const sched_param none{};
    sched_setscheduler(0, SCHED_IDLE, &none);
}

ServerCore::ServerCore(ServerOptions options)
    : Options(std::move(options)),
      Db([&] {
          StoreLocation location = StoreLocation::Either(Options.DatabaseFile(), Options.Database);
          location.RecordsRead = Options.RecordsRead.value_or(location.RecordsRead);
          return location;
      }()),
      Sockets(Options.SessionTimeout, Options.HandshakesPerAddress),
      Connections(ConnectionBounds(Options)),
      Proxies(Options.TrustedProxies),
      Workers(WorkerCount(Options)),
      Turns(TurnThreadCount(Options)),
      Hashers(kHashesAtOnce, Options.Limits.HashesPerAddress, Options.Limits.HashesWaiting,
              Options.Limits.HashBytesWaiting),
      Limits(Options.Limits),
      Mail(std::make_unique<Mailer>(
          Options.Mail, [this](LogSeverity severity, const std::string& line) { LogAt(severity, "{}", line); })),
      _handingOn(kHandingOnThreads),
      _afterCommits(boost::asio::make_strand(_handingOn.get_executor())) {
    boost::asio::post(Behind, [] { RunBehindRequests(); });
    Background.emplace_back([this](const std::stop_token& stop) { TellTriedAgain(stop); });
    Db.AfterEachCommit([this] { HandOnCommitted(); });
    Db.ReadSignInsAheadWith(ReadSignInsAhead);
    Db.Kept().Serve(true);
    Sockets.FrameAtVersionsOf(Db.Records());
    if (Db.OnPostgres()) {
        // Nothing is kept until the other processes' changes are heard.
        Db.Kept().Trust(false);
        // Each process sends its own pushes, so there is no lease to let go: the health check says so for as long
        // as they cannot go out, and the load balancer sends the players elsewhere.
        Relay = std::make_unique<PushRelay>(
            Options.Database, Sockets,
            [this](const std::string& line) {
                // The relay tells of the pushes between processes, which it rides out until they fail too long.
                LogWarning("{}", line);
            },
            [this](bool failed) {
                if (NoteJobStep(std::string(kPushesJob), failed, false)) {
                    LogError("The pushes for other processes have failed for {} s",
                             std::chrono::floor<std::chrono::seconds>(Options.JobFailingTooLong).count());
                }
            },
            &Db.Kept());
        Sockets.RelayTo(
            [this](const SocketHub::PushTarget& target, const Bytes& frame) { Relay->Publish(target, frame); });
        Sockets.RelayEndsTo([this](PlayerIDType player) { Relay->PublishEnd(player); });
        // The store has just answered, so that the relay hears within moments: what is pushed from the first
        // request on reaches the others.
        if (!Relay->WaitUntilListening(std::chrono::seconds(10))) {
            LogWarning("The pushes of other processes are not heard yet");
        }
    }
}

std::optional<std::string> ServerCore::HealthProblem() const {
    if (Stopping() && _answeredAll.load(std::memory_order_acquire)) {
        return "The process is stopping";
    }
    if (Relay && !Relay->Listening()) {
        return "The database is out of reach";
    }
    const std::vector<FailingJob> failing = FailingJobs();
    if (failing.empty()) {
        return std::nullopt;
    }
    std::vector<std::string> jobs;
    for (const FailingJob& job : failing) {
        jobs.push_back(fmt::format("{} for {} s", job.Job, std::chrono::floor<std::chrono::seconds>(job.For).count()));
    }
    return fmt::format("Jobs fail: {}", fmt::join(jobs, ", "));
}

std::vector<ServerCore::FailingJob> ServerCore::FailingJobs() const {
    const auto now = std::chrono::steady_clock::now();
    std::vector<FailingJob> failing;
    const std::scoped_lock lock(_jobsMutex);
    for (const auto& [job, failures] : _failingJobs) {
        if (failures.ReportedUntil && now < *failures.ReportedUntil) {
            failing.push_back(
                {.Job = job, .For = std::chrono::duration_cast<std::chrono::milliseconds>(now - failures.Since)});
        }
    }
    return failing;
}

bool ServerCore::NoteJobStep(const std::string& job, bool failed, bool leased) {
    const std::scoped_lock lock(_jobsMutex);
    if (!failed) {
        _failingJobs.erase(job);
        return false;
    }
    const auto now = std::chrono::steady_clock::now();
    JobFailures& failures = _failingJobs.try_emplace(job, JobFailures{.Since = now}).first->second;
    // A job let go that fails again once it is taken back starts a new count.
    if (failures.ReportedUntil && now >= *failures.ReportedUntil) {
        failures = JobFailures{.Since = now};
    }
    if (failures.ReportedUntil || now - failures.Since < Options.JobFailingTooLong) {
        return false;
    }
    // A job without a lease is not taken up by another process meanwhile: it is told until it succeeds.
    failures.ReportedUntil = leased ? now + Options.JobFailingTooLong : std::chrono::steady_clock::time_point::max();
    return true;
}

bool ServerCore::MayServe(const std::filesystem::path& file, std::string_view cookieHeader) const {
    return std::ranges::all_of(FileGuards, [&](const FileGuard& guard) { return guard(file, cookieHeader); });
}

const ServerCore::FileMaker* ServerCore::MakerOf(const std::filesystem::path& relative) const {
    const auto maker = std::ranges::find_if(FileMakers, [&](const FileMaker& each) { return each.Claims(relative); });
    return maker == FileMakers.end() ? nullptr : &*maker;
}

ServerCore::~ServerCore() {
    Background.clear();
    try {
        JobLeases.GiveBack();
    } catch (const std::exception&) {
        // They expire by themselves.
    }
    Workers.join();
    // After the workers, since a post's orders reach the turns from there.
    Turns.join();
    Hashers.join();
    Behind.join();
    // What is still queued is answered while the handlers are there.
    Db.Drain();
    Db.AfterEachCommit(nullptr);
    _handingOn.join();
    // What the last commits pushed goes out to the other processes.
    Relay.reset();
}

void ServerCore::Every(std::string job, std::chrono::milliseconds interval, std::string failure,
                       std::function<void()> step) {
    EveryUntilDone(std::move(job), interval, std::move(failure), [step = std::move(step)] {
        step();
        return true;
    });
}

void ServerCore::EveryUntilDone(std::string job, std::chrono::milliseconds interval, std::string failure,
                                std::function<bool()> step) {
    if (Options.GameTimerInterval.count() <= 0) {
        return;
    }
    JobLeases.Want(job);
    Background.emplace_back([this, job = std::move(job), interval, failure = std::move(failure),
                             step = std::move(step)](std::stop_token stop) {
        std::mutex mutex;
        std::condition_variable_any wakeUp;
        while (!stop.stop_requested()) {
            {
                std::unique_lock lock(mutex);
                if (wakeUp.wait_for(lock, stop, interval, [] { return false; })) {
                    return;
                }
            }
            if (stop.stop_requested()) {
                return;
            }
            if (!JobLeases.Holds(job)) {
                continue;
            }
            bool failed = false;
            bool more = true;
            try {
                const Store::Fence held([this, &job](Transaction& db) { JobLeases.Check(db, job); });
                more = step();
            } catch (const std::exception& error) {
                failed = true;
                LogWarning("{}: {}", failure, SharedUtility::FormatException(error));
            }
            if (NoteJobStep(job, failed)) {
                LetGoOfFailingJob(job);
            }
            if (!more) {
                ForgetFinishedJob(job);
                return;
            }
        }
    });
}

void ServerCore::ForgetFinishedJob(const std::string& job) {
    Log("The job \"{}\" has nothing left to do: this process runs it no more", job);
    try {
        JobLeases.Forget(job);
    } catch (const std::exception& error) {
        // The lease is no longer renewed, so it runs out by itself.
        LogWarning("The lease on \"{}\" could not be given back: {}", job, SharedUtility::FormatException(error));
    }
}

void ServerCore::LetGoOfFailingJob(const std::string& job) {
    const auto seconds = std::chrono::floor<std::chrono::seconds>(Options.JobFailingTooLong).count();
    LogError(
        "The job \"{}\" has failed for {} s: this process lets its lease go, and takes it again in {} s at the "
        "earliest",
        job, seconds, seconds);
    try {
        JobLeases.LetGo(job, Options.JobFailingTooLong);
    } catch (const std::exception& error) {
        // The lease is no longer renewed, so it runs out by itself.
        LogWarning("The lease on \"{}\" could not be given back: {}", job, SharedUtility::FormatException(error));
    }
}

std::optional<Bytes> ServerCore::Answer(ByteSpan frame, const Origin& from, AfterCommitActions* deferred) {
    return *AnswerMaybeHashing(frame, from, {.Deferred = deferred});
}

std::optional<std::optional<Bytes>> ServerCore::AnswerWithoutHashing(ByteSpan frame, const Origin& from) {
    return AnswerMaybeHashing(frame, from, {.MayHash = false});
}

std::optional<std::optional<Bytes>> ServerCore::AnswerFromKept(ByteSpan frame, const Origin& from) {
    return AnswerMaybeHashing(frame, from, {.MayHash = false, .KeptOnly = true});
}

std::optional<std::optional<Bytes>> ServerCore::AnswerMaybeHashing(ByteSpan frame, const Origin& from,
                                                                   const Answering& how) {
    if (frame.size() > kLargestFrame) {
        return Refuse(frame, ErrorTypes::ArgumentError,
                      fmt::format("A frame of {} bytes is over the limit of {}", frame.size(), kLargestFrame));
    }
    if (!how.WorkingAhead) {
        FuzzSeeds::Keep("server_requests", AsText(frame));
    }
    ServerMessageHandler handler(*this, from, how.Deferred, how.RightsEnd);
    handler.AtCommit = how.AtCommit;
    if (how.AtCommit) {
        how.AtCommit->Made = false;
    }
    handler.MayHash = how.MayHash;
    handler.WorkingAhead = how.WorkingAhead;
    handler.KeptOnly = how.KeptOnly;
    handler.Ahead = how.Ahead;
    handler.Paid = how.Paid;
    MessagePump pump(handler, nullptr);
    handler.Pump = &pump;
    std::optional<Bytes> reply = pump.OnReceiveMessage(frame);
    if (reply && !(how.AtCommit && how.AtCommit->Made)) {
        FuzzSeeds::Keep("client_wire", AsText(*reply));
    }
    if (handler.Deferred) {
        return std::nullopt;
    }
    return reply;
}

Bytes ServerCore::ReplyAtCommit::Frame() const {
    BinaryIO writer = Header.StartFrame();
    writer.Write(ExtrasToSend(Extras));
    Bytes frame = writer.TakeBytes();
    frame.insert(frame.end(), Answer.begin(), Answer.end());
    return frame;
}

void ServerCore::AnswerInNextCommit(Bytes frame, Origin from, std::function<void(std::optional<Bytes>)> then) {
    if (!WorkAhead || !Handlers.PlaysTurn(ZkUtility::MessageTypeFromByteArray(frame))) {
        QueueForCommit(std::move(frame), std::move(from), std::move(then), nullptr);
        return;
    }
    // Worked out on a worker in a read of its own, beside the other games' turns; only what it changes is left to the
    // writer. Its reply, and whatever it was refused with, are those of its commit.
    auto message =
        std::make_shared<AheadOfCommit>(AheadOfCommit{std::move(frame), std::move(from), std::move(then), WorkAhead()});
    boost::asio::post(Turns, [this, message] { WorkOutAhead(message); });
}

void ServerCore::WorkOutAhead(const std::shared_ptr<AheadOfCommit>& message) {
    try {
        AnswerMaybeHashing(message->Frame, message->From,
                           {.MayHash = false, .WorkingAhead = true, .Ahead = message->Ahead.get()});
    } catch (const std::exception&) {
        // The commit works it out again, and answers it.
    } catch (const EndOfWorkAhead&) {
        // Ended outside a transaction's handler, which takes it: as above.
    }
    if (message->Ahead->Later(
            [this, message] { boost::asio::post(Turns, [this, message] { WorkOutAhead(message); }); })) {
        return;
    }
    QueueForCommit(std::move(message->Frame), std::move(message->From), std::move(message->Then), message->Ahead);
    message->Ahead->Queued();
}

void ServerCore::QueueForCommit(Bytes frame, Origin from, std::function<void(std::optional<Bytes>)> then,
                                std::shared_ptr<WorkedAhead> ahead, std::shared_ptr<OutsideTheWrite> outside,
                                Spent paid) {
    struct Answering {
        Bytes Frame;
        Origin From;
        std::shared_ptr<WorkedAhead> Ahead;
        std::shared_ptr<OutsideTheWrite> Outside;
        Spent Paid;
        bool Answered = false;
        /// Whether the try undone last asked for work outside the write (`OutsideTheWrite`).
        bool AskedOutside = false;
        std::optional<Bytes> Reply;
        AfterCommitActions AfterCommit;
        AfterCommitActions RightsEnd;
        ReplyAtCommit AtCommit;
    };
    const Store::Weight weight = !Handlers.PlaysTurn(ZkUtility::MessageTypeFromByteArray(frame)) ? Store::Weight::Short
                                 : ahead && ahead->EndsTurn() ? Store::Weight::EndsTurn
                                                              : Store::Weight::PlaysTurn;
    std::optional<std::int64_t> game;
    if (const std::optional<GameIDType> saved = ahead ? ahead->Game() : std::nullopt) {
        game = Id(*saved);
    }
    std::optional<std::string> signIn;
    if (const std::optional<Auth> login = Handlers.LoginOfWrite(frame)) {
        signIn = SignInKeyOf(*login);
    }
    if (!outside) {
        outside = std::make_shared<OutsideTheWrite>();
    }
    auto answering = std::make_shared<Answering>(
        Answering{std::move(frame), std::move(from), std::move(ahead), std::move(outside), paid});
    // The write holds it only while its `then`, which owns it, waits to run: what the reply and the write's work
    // hold is let go with the reply on a worker, not on the writer, which would free what other threads allocated.
    Answering* const writing = answering.get();
    Db.WriteThen(
        [this, writing](Transaction&) {
            // The handler's own write joins this commit in a savepoint of its own. A commit that is tried again
            // runs it again, from the start.
            writing->AfterCommit.clear();
            writing->RightsEnd.clear();
            writing->Reply.reset();
            const OutsideTheWrite::Scope scope(*writing->Outside);
            std::optional<std::optional<Bytes>> reply = AnswerMaybeHashing(writing->Frame, writing->From,
                                                                           {.Deferred = &writing->AfterCommit,
                                                                            .RightsEnd = &writing->RightsEnd,
                                                                            .Ahead = writing->Ahead.get(),
                                                                            .Paid = &writing->Paid,
                                                                            .AtCommit = &writing->AtCommit});
            writing->AskedOutside = !reply;
            if (reply) {
                writing->Reply = std::move(*reply);
                writing->Answered = true;
            }
        },
        [this, answering = std::move(answering), then = std::move(then)](std::exception_ptr error) mutable {
            if (!error && answering->AskedOutside) {
                // Its hooks run on a worker, beside the writer, and then the message goes to a commit again. What it
                // was worked out from ahead no longer holds, and is let go there too.
                boost::asio::post(Turns, [this, answering = std::move(answering), then = std::move(then)]() mutable {
                    answering->Ahead.reset();
                    try {
                        answering->Outside->WorkOut();
                    } catch (const ServerException& refused) {
                        Log("A {} from {} was not saved: {}",
                            ToString(ZkUtility::MessageTypeFromByteArray(answering->Frame)), answering->From.Address,
                            refused.what());
                        then(Refuse(answering->Frame, refused.ErrorType, refused.ExtraInfo.value_or("")));
                        return;
                    }
                    QueueForCommit(std::move(answering->Frame), std::move(answering->From), then, nullptr,
                                   std::move(answering->Outside), answering->Paid);
                });
                return;
            }
            // Every read of its extras is back with the commit; the frame is made as the reply is handed on.
            const bool madeAtCommit = !error && answering->AtCommit.Made && answering->Reply;
            if (error) {
                answering->Reply.reset();
                const MessageType type = ZkUtility::MessageTypeFromByteArray(answering->Frame);
                std::optional<ServerException> told;
                try {
                    std::rethrow_exception(error);
                } catch (const ServerException& refused) {
                    told = refused;
                    Log("A {} from {} was not saved: {}", ToString(type), answering->From.Address, refused.what());
                } catch (...) {
                    told = Unexpected(type, answering->From, std::nullopt, error);
                }
                if (answering->Answered) {
                    // The reply said what the handler did, and the commit that kept it failed.
                    answering->Reply = Refuse(answering->Frame, told->ErrorType, told->ExtraInfo.value_or(""));
                }
            }
            if (!error) {
                // Here on the writer, in the order committed, before the reply is handed on and before anything that
                // follows a later commit: the reply tells of a right that is over.
                for (const auto& end : answering->RightsEnd) {
                    try {
                        end();
                    } catch (const std::exception& failure) {
                        LogError("What followed a commit failed: {}", SharedUtility::FormatException(failure));
                    }
                }
            }
            // Handed on once the commit's other writes have been told too (`HandOnCommitted`). What was to follow a
            // change that was not kept is dropped.
            const std::scoped_lock lock(_committedMutex);
            if (!error) {
                std::ranges::move(answering->AfterCommit, std::back_inserter(_afterCommit));
            }
            // What was worked out ahead, the game whole, is let go with the reply on a worker, not on the writer, and
            // so is everything else that the write held.
            _repliesHoldGames = _repliesHoldGames || answering->Ahead;
            _replies.emplace_back([then = std::move(then), answering = std::move(answering), madeAtCommit]() mutable {
                // First, so that the game's next message is worked out from the store, which holds this one.
                answering->Ahead.reset();
                if (madeAtCommit) {
                    answering->Reply = answering->AtCommit.Frame();
                }
                then(std::move(answering->Reply));
            });
        },
        weight, game, std::move(signIn));
}

void ServerCore::HandOnCommitted() {
    // The writer goes on to the next commit while a thread of its own passes the replies on and pushes. Pushes and the
    // like run one after another in the order committed, so that every socket hears a room's messages in order; those
    // of several commits that come while the ones before still run are taken in one go.
    std::vector<std::function<void()>> replies;
    bool runAfterCommit = false;
    bool holdGames = false;
    {
        const std::scoped_lock lock(_committedMutex);
        replies.swap(_replies);
        holdGames = std::exchange(_repliesHoldGames, false);
        runAfterCommit = !_afterCommit.empty() && !std::exchange(_afterCommitPosted, true);
    }
    if (!holdGames && replies.size() <= kRepliesTheWriterPasses) {
        // Each is a post to its socket's thread: passed on from here, the reply wakes one thread rather than two.
        for (const auto& reply : replies) {
            PassOn(reply);
        }
        replies.clear();
    }
    if (replies.empty()) {
        if (runAfterCommit) {
            boost::asio::post(_afterCommits, [this] { RunAfterCommit(); });
        }
        return;
    }
    // One thread takes the commit's replies and then its pushes: each wake of another would cost more than passing
    // a reply on, which is a post to its socket's thread, and the pushes wait for no thread to wake.
    boost::asio::post(_handingOn, [this, replies = std::move(replies), runAfterCommit] {
        for (const auto& reply : replies) {
            PassOn(reply);
        }
        if (runAfterCommit) {
            // Run next on this thread, unless the pushes of a commit before still run on another, which then takes
            // these after them.
            boost::asio::defer(_afterCommits, [this] { RunAfterCommit(); });
        }
    });
}

void ServerCore::PassOn(const std::function<void()>& reply) const {
    try {
        reply();
    } catch (const std::exception& error) {
        LogWarning("A reply could not be passed on: {}", SharedUtility::FormatException(error));
    }
}

void ServerCore::RunAfterCommit() {
    AfterCommitActions actions;
    {
        const std::scoped_lock lock(_committedMutex);
        actions.swap(_afterCommit);
        _afterCommitPosted = false;
    }
    // Each socket is handed what all of them push to it at once.
    SocketHub::Gathering gathering;
    for (const auto& action : actions) {
        try {
            action();
        } catch (const std::exception& error) {
            LogError("What followed a commit failed: {}", SharedUtility::FormatException(error));
        }
    }
    // Handing a socket its frames is a post to its thread: from here, in the order committed, with no other thread
    // woken between.
    for (const auto& [socket, frames] : gathering.Take()) {
        socket->SendFrames(frames);
    }
}

std::optional<Bytes> ServerCore::PostHashing(ByteSpan frame, std::string_view address, std::function<void()> work) {
    if (frame.size() < FrameHeader::kSize) {
        // Nothing to hash, nor to answer.
        return Bytes();
    }
    switch (Hashers.Post(address, std::move(work), frame.size())) {
        case HashingQueue::Posted::Yes: return std::nullopt;
        case HashingQueue::Posted::AddressFull:
            return Refuse(frame, ErrorTypes::DenialOfService,
                          ServerRefusals::TooManyAttempts(static_cast<int>(kHashAgainIn.TotalSeconds())));
        case HashingQueue::Posted::Full: break;
    }
    return Refuse(frame, ErrorTypes::ServerTimeout, "Too many passwords are being checked; try again in a moment");
}

std::string ServerCore::WithSeverity(LogSeverity severity, std::string_view line) {
    const std::string_view word = severity == LogSeverity::Error     ? "ERROR"
                                  : severity == LogSeverity::Warning ? "WARNING"
                                                                     : "INFO";
    return fmt::format("{} {}", word, line);
}

void ServerCore::TellTriedAgain(const std::stop_token& stop) {
    std::mutex mutex;
    std::condition_variable_any woken;
    std::int64_t triedTold = Store::TriedAgainInAll();
    std::int64_t refusedTold = Store::RefusedTooBusyInAll();
    while (!stop.stop_requested()) {
        {
            std::unique_lock lock(mutex);
            woken.wait_for(lock, stop, kRetriesToldEvery, [] { return false; });
        }
        const std::int64_t tried = Store::TriedAgainInAll();
        if (tried > triedTold) {
            Log("{} writes met another's commit in the last {} s and were tried again", tried - triedTold,
                kRetriesToldEvery.count());
        }
        const std::int64_t refused = Store::RefusedTooBusyInAll();
        if (refused > refusedTold) {
            LogWarning("{} writes met others' commits at every try in the last {} s and were refused as too busy",
                       refused - refusedTold, kRetriesToldEvery.count());
        }
        triedTold = tried;
        refusedTold = refused;
    }
}

std::string ServerCore::LogTicket(std::string_view what, const std::exception_ptr& error, LogSeverity severity) const {
    std::string ticket = NewTicket();
    LogAt(severity, "Ticket {}: {} failed: {}", ticket, what, SharedUtility::FormatException(error));
    return ticket;
}

ServerException ServerCore::Unexpected(MessageType type, const Origin& from, std::optional<PlayerIDType> signedIn,
                                       const std::exception_ptr& error, LogSeverity severity) const {
    const std::string ticket = LogTicket(fmt::format("{} from {}{}", ToString(type), from.Address,
                                                     signedIn ? fmt::format(" (player {})", signedIn->GetValue()) : ""),
                                         error, severity);
    return ServerException(ErrorTypes::ServerError, ServerRefusals::Unexpected(ticket));
}

std::string ServerCore::UnexpectedInPage(std::string_view target, std::string_view from,
                                         const std::exception_ptr& error) const {
    return ServerRefusals::Unexpected(LogTicket(fmt::format("the page {} for {}", target, from), error));
}

std::optional<Bytes> ServerCore::Refuse(ByteSpan frame, ErrorTypes error, const std::string& details) {
    const Origin nobody;
    ServerMessageHandler handler(*this, nobody);
    MessagePump pump(handler, nullptr);
    handler.Pump = &pump;
    return pump.BuildErrorReply(HandleMessageContext{OpenedFrame(frame).Header}, error, details);
}

}  // namespace quorvel::server
