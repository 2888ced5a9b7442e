#include "server/net/push_relay.hpp"

#include <cerrno>
#include <charconv>
#include <memory>

#include <fmt/format.h>
#include <libpq-fe.h>
#include <poll.h>

#include "server/accounts/secrets.hpp"
#include "server/store/kept_reads.hpp"
#include "server/store/postgres.hpp"
#include "shared/foundation/bytes/bytes.hpp"
#include "shared/foundation/numbers/parsing.hpp"

namespace quorvel::server {
namespace {

/// Pushes sent in one transaction at most: enough that a burst costs few round trips, few enough that one
/// transaction's notices stay small beside the database's queue of them.
constexpr std::size_t kPushesAtOnce = 256;
/// How long a failed connection waits before it tries again.
constexpr std::chrono::seconds kRetryAfter{1};
struct ConnectionDeleter {
    void operator()(PGconn* connection) const { PQfinish(connection); }
};
using Connection = std::unique_ptr<PGconn, ConnectionDeleter>;

struct ResultDeleter {
    void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

/// A connection whose peer stops answering is known to be lost within some seconds, idle or not: its sockets are then
/// closed and the health check fails.
Connection Connect(const std::string& database) {
    Connection connection(ConnectWatched(database));
    if (PQstatus(connection.get()) != CONNECTION_OK) {
        throw std::runtime_error(PQerrorMessage(connection.get()));
    }
    // The database's notes, such as that the table of long pushes is there already, say nothing to the operator.
    PQsetNoticeProcessor(
        connection.get(), [](void*, const char*) {}, nullptr);
    return connection;
}

Result Run(PGconn* connection, const std::string& sql) {
    Result result(PQexec(connection, sql.c_str()));
    const ExecStatusType status = PQresultStatus(result.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        throw std::runtime_error(PQerrorMessage(connection));
    }
    return result;
}

/// The notices' channel of the store's schema, so that stores in other schemas of the same database hear none.
std::string ChannelOf(PGconn* connection) {
    const Result result = Run(connection, "SELECT 'quorvel_pushes_' || md5(current_schema())");
    return PQgetvalue(result.get(), 0, 0);
}

std::string Literal(PGconn* connection, std::string_view text) {
    const std::unique_ptr<char, decltype(&PQfreemem)> quoted(PQescapeLiteral(connection, text.data(), text.size()),
                                                             &PQfreemem);
    if (!quoted) {
        throw std::runtime_error(PQerrorMessage(connection));
    }
    return quoted.get();
}

/// Waits on the stop token for `span`; true when asked to stop.
bool Pause(const std::stop_token& stop, std::chrono::milliseconds span) {
    std::mutex mutex;
    std::condition_variable_any never;
    std::unique_lock lock(mutex);
    never.wait_for(lock, stop, span, [] { return false; });
    return stop.stop_requested();
}

}  // namespace

std::string PushRelay::Write(const Notice& notice) {
    const auto* player = std::get_if<PlayerIDType>(&notice.Target);
    const char kind = notice.EndsSockets && player ? 'e' : player ? 'p' : 'c';
    return fmt::format("{} {} {} {}\n{}", notice.Origin, notice.Number, kind,
                       player ? fmt::format("{}", player->GetValue()) : std::get<std::string>(notice.Target),
                       notice.Body);
}

std::optional<PushRelay::Notice> PushRelay::Read(std::string_view payload) {
    const std::size_t end = payload.find('\n');
    const std::size_t first = payload.find(' ');
    const std::size_t second = first == std::string_view::npos ? first : payload.find(' ', first + 1);
    if (end == std::string_view::npos || second == std::string_view::npos || second + 3 > end ||
        payload[second + 2] != ' ') {
        return std::nullopt;
    }
    Notice notice{.Origin = std::string(payload.substr(0, first)), .Body = std::string(payload.substr(end + 1))};
    const std::string_view number = payload.substr(first + 1, second - first - 1);
    if (std::from_chars(number.data(), number.data() + number.size(), notice.Number).ptr !=
        number.data() + number.size()) {
        return std::nullopt;
    }
    const std::string_view target = payload.substr(second + 3, end - second - 3);
    switch (payload[second + 1]) {
        case 'c': notice.Target = std::string(target); break;
        case 'p':
        case 'e':
            if (const std::optional<int> player = SharedUtility::TryParseInt(target)) {
                notice.Target = PlayerIDType(*player);
                notice.EndsSockets = payload[second + 1] == 'e';
                break;
            }
            return std::nullopt;
        default: return std::nullopt;
    }
    return notice;
}

PushRelay::PushRelay(std::string database, SocketHub& sockets, std::function<void(const std::string&)> log,
                     std::function<void(bool failed)> sent, KeptReads* kept)
    : _database(std::move(database)),
      _sockets(sockets),
      _log(std::move(log)),
      _sent(std::move(sent)),
      _kept(kept),
      _origin(RandomToken(8)) {
    _publisher = std::jthread([this](const std::stop_token& stop) { Publishing(stop); });
    _listener = std::jthread([this](const std::stop_token& stop) { Hearing(stop); });
}

PushRelay::~PushRelay() {
    _listener.request_stop();
    _publisher.request_stop();
    _queued.notify_all();
}

void PushRelay::Log(const std::string& line) const {
    if (_log) {
        _log(line);
    }
}

void PushRelay::Publish(const SocketHub::PushTarget& target, const Bytes& frame) {
    {
        const std::scoped_lock lock(_mutex);
        if (_waiting.size() >= kMostWaiting) {
            _waiting.pop_front();
            ++_dropped;
        }
        _waiting.push_back({_nextNumber++, target, frame});
    }
    _queued.notify_one();
}

void PushRelay::PublishEnd(PlayerIDType player) {
    {
        const std::scoped_lock lock(_mutex);
        if (_waiting.size() >= kMostWaiting) {
            _waiting.pop_front();
            ++_dropped;
        }
        _waiting.push_back({_nextNumber++, player, {}, true});
    }
    _queued.notify_one();
}

bool PushRelay::WaitUntilListening(std::chrono::milliseconds wait) const {
    std::unique_lock lock(_listeningMutex);
    return _listeningChanged.wait_for(lock, wait, [this] { return _listening.load(); });
}

void PushRelay::Publishing(const std::stop_token& stop) {
    Connection connection;
    std::string channel;
    auto lastSweep = std::chrono::steady_clock::now();
    // Once asked to stop, what waits still goes out while the database answers.
    for (;;) {
        {
            std::unique_lock lock(_mutex);
            _queued.wait(lock, stop, [this] { return !_waiting.empty(); });
            if (_waiting.empty()) {
                return;
            }
            if (const std::uint64_t dropped = std::exchange(_dropped, 0)) {
                Log(fmt::format("The database was out of reach: {} pushes for other processes were dropped", dropped));
            }
        }
        try {
            if (!connection) {
                connection = Connect(_database);
                channel = ChannelOf(connection.get());
                Run(connection.get(),
                    "BEGIN; SELECT pg_advisory_xact_lock(hashtext('quorvel push_frames')); "
                    "CREATE TABLE IF NOT EXISTS push_frames (id BIGSERIAL PRIMARY KEY, frame TEXT NOT NULL, "
                    "made TIMESTAMPTZ NOT NULL DEFAULT now()); COMMIT");
            }
            if (!SendSome(connection.get(), channel)) {
                throw std::runtime_error(PQerrorMessage(connection.get()));
            }
            if (_sent) {
                _sent(false);
            }
            if (const auto now = std::chrono::steady_clock::now(); now - lastSweep > std::chrono::minutes(1)) {
                lastSweep = now;
                Run(connection.get(), fmt::format("DELETE FROM push_frames WHERE made < now() - interval '{} minutes'",
                                                  kFramesKeptFor.count()));
            }
        } catch (const std::exception& error) {
            Log(fmt::format("Pushes for other processes wait: {}", error.what()));
            connection.reset();
            if (_sent) {
                _sent(true);
            }
            if (Pause(stop, kRetryAfter)) {
                return;
            }
        }
    }
}

bool PushRelay::SendSome(PGconn* connection, const std::string& channel) {
    std::vector<Notice> notices;
    {
        const std::scoped_lock lock(_mutex);
        for (std::size_t i = 0; i < _waiting.size() && i < kPushesAtOnce; ++i) {
            const Waiting& push = _waiting[i];
            notices.push_back({_origin, push.Number, push.Target,
                               push.EndsSockets ? std::string() : SharedUtility::ToBase64String(push.Frame),
                               push.EndsSockets});
        }
    }
    const std::string quotedChannel = Literal(connection, channel);
    std::string sql = "BEGIN;";
    for (Notice& notice : notices) {
        std::string payload = Write(notice);
        if (payload.size() <= kLongestNotice) {
            sql += fmt::format("SELECT pg_notify({}, {});", quotedChannel, Literal(connection, payload));
            continue;
        }
        const std::string frame = std::exchange(notice.Body, "@");
        sql += fmt::format(
            "WITH kept AS (INSERT INTO push_frames (frame) VALUES ({}) RETURNING id) "
            "SELECT pg_notify({}, {} || id) FROM kept;",
            Literal(connection, frame), quotedChannel, Literal(connection, Write(notice)));
    }
    sql += "COMMIT";
    const Result result(PQexec(connection, sql.c_str()));
    if (PQresultStatus(result.get()) != PGRES_COMMAND_OK) {
        return false;
    }
    // A failure above may hide whether the notices went: they go again, with their numbers, and are heard once.
    const std::scoped_lock lock(_mutex);
    const std::uint64_t last = notices.back().Number;
    while (!_waiting.empty() && _waiting.front().Number <= last) {
        _waiting.pop_front();
    }
    return true;
}

void PushRelay::Hearing(const std::stop_token& stop) {
    const auto setListening = [this](bool listening) {
        {
            const std::scoped_lock lock(_listeningMutex);
            _listening = listening;
        }
        _listeningChanged.notify_all();
    };
    // A database out of reach is told once, not at every try.
    bool told = false;
    while (!stop.stop_requested()) {
        try {
            const Connection connection = Connect(_database);
            Run(connection.get(), fmt::format("LISTEN {}", ChannelOf(connection.get())));
            if (std::exchange(told, false)) {
                Log("The database is in reach again: the pushes of other processes are heard");
            }
            // What was kept before this connection heard may have missed a change.
            if (_kept) {
                _kept->Trust(true);
            }
            setListening(true);
            while (!stop.stop_requested()) {
                pollfd wanted{.fd = PQsocket(connection.get()), .events = POLLIN, .revents = 0};
                if (poll(&wanted, 1, 250) < 0 && errno != EINTR) {
                    throw std::runtime_error("poll failed");
                }
                if (PQconsumeInput(connection.get()) == 0) {
                    throw std::runtime_error(PQerrorMessage(connection.get()));
                }
                // Each socket is handed what one read brought at once.
                const SocketHub::Gathering gathering;
                while (PGnotify* notice = PQnotifies(connection.get())) {
                    const std::unique_ptr<PGnotify, decltype(&PQfreemem)> held(notice, &PQfreemem);
                    Heard(connection.get(), notice->extra, notice->be_pid);
                }
            }
            return;
        } catch (const std::exception& error) {
            if (!std::exchange(told, true)) {
                Log(fmt::format("The pushes of other processes are not heard: {}", error.what()));
            }
            if (_kept) {
                _kept->Trust(false);
            }
            if (_listening) {
                setListening(false);
                // What they pushed meanwhile is not known: the clients open their sockets again and read afresh.
                _sockets.CloseAll();
            }
            if (Pause(stop, kRetryAfter)) {
                return;
            }
        }
    }
}

void PushRelay::Heard(PGconn* connection, const std::string& payload, int sender) {
    if (KeptReads::IsDropNotice(payload)) {
        // A line or two for each account whose kept reads a commit changed. One that cannot be read, as from a
        // later build, drops everything: what it named may have changed.
        const std::optional<std::vector<KeptReads::Dropped>> drops = KeptReads::ReadDropNotices(payload);
        if (!drops) {
            Log(fmt::format("A drop notice of another form was heard, so everything kept is dropped: {:.40}", payload));
        }
        if (_kept && !drops) {
            _kept->DropAll();
        }
        if (_kept && drops && _kept->DropsItselfFor(sender)) {
            // The store's own commit, whose drops it made as the commit ended.
            return;
        }
        for (const KeptReads::Dropped& dropped : drops.value_or(std::vector<KeptReads::Dropped>())) {
            if (_kept && dropped.Seen) {
                _kept->Seen(dropped.Account, *dropped.Seen);
            } else if (_kept) {
                _kept->Drop(dropped.Account, dropped.What, dropped.As);
            }
        }
        return;
    }
    const std::optional<Notice> notice = Read(payload);
    if (!notice) {
        Log(fmt::format("A notice of another form was heard on the pushes' channel: {:.40}", payload));
        return;
    }
    if (notice->Origin == _origin) {
        return;
    }
    std::uint64_t& last = _heardFrom[notice->Origin];
    if (notice->Number <= last) {
        return;
    }
    last = notice->Number;
    if (notice->EndsSockets) {
        _sockets.EndSocketsHere(std::get<PlayerIDType>(notice->Target));
        return;
    }
    std::string body = notice->Body;
    if (body.starts_with('@')) {
        const std::optional<std::int64_t> id = SharedUtility::TryParseLong(std::string_view(body).substr(1));
        const Result kept(
            id ? PQexec(connection, fmt::format("SELECT frame FROM push_frames WHERE id = {}", *id).c_str()) : nullptr);
        if (!kept || PQresultStatus(kept.get()) != PGRES_TUPLES_OK || PQntuples(kept.get()) != 1) {
            Log(fmt::format("A long push from another process was no longer kept: {}", body));
            return;
        }
        body = PQgetvalue(kept.get(), 0, 0);
    }
    try {
        _sockets.PushHere(notice->Target, SharedUtility::FromBase64String(body));
    } catch (const std::exception& error) {
        Log(fmt::format("A push from another process could not be read: {}", error.what()));
    }
}

}  // namespace quorvel::server
