#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "server/net/socket_hub.hpp"
#include "shared/foundation/core/bytes.hpp"

struct pg_conn;

namespace quorvel::server {

class KeptReads;

/// Carries what this process pushes to the sockets that the other processes on the same PostgreSQL database hold,
/// and what they push to this one's, through the database's notices (LISTEN and NOTIFY). Each push reaches every
/// process but its maker once: a notice names its maker and its place in the maker's order, so that a notice sent
/// again after a failure that hid whether it went is heard once, and a process skips its own, which its sockets
/// were handed directly.
///
/// The notices go out on a connection of their own, in the order pushed, many in one transaction, and are heard on
/// another. While the connection that hears is lost, the sockets of this process could miss pushes unseen: each is
/// closed, so that its client opens another (on this process or, behind a load balancer, another one) and reads
/// afresh what it shows, and `Listening` says false, which the health check reports.
class PushRelay {
public:
    /// A notice holds at most so many bytes. A push that makes a longer one is kept in the table `push_frames`, which
    /// the notice names, for as long as a slow process may take to read it.
    static constexpr std::size_t kLongestNotice = 7999;
    static constexpr std::chrono::minutes kFramesKeptFor{10};
    /// Pushes waiting for the database at most, which is some seconds of a busy server's: past them, while the
    /// database is out of reach, the oldest are dropped and counted.
    static constexpr std::size_t kMostWaiting = 65'536;

    /// `database` is libpq's connection string of the store's database. Starts both connections at once, and goes on
    /// trying while the database is out of reach. `sent` is told of each try to send what waits, and whether it
    /// failed, so that pushes that cannot go out for long are seen as a failing job is.
    /// `kept` is what the process keeps of its reads, if it keeps them: it hears the other processes' drops on the
    /// same connection, and keeps nothing while that connection is lost. The drops of its own store's commits, which
    /// it made itself, are passed over (`KeptReads::DropsItselfFor`).
    PushRelay(std::string database, SocketHub& sockets, std::function<void(const std::string&)> log,
              std::function<void(bool failed)> sent = {}, KeptReads* kept = nullptr);
    /// Sends what still waits, if the database answers within a few seconds, and stops.
    ~PushRelay();
    PushRelay(const PushRelay&) = delete;
    PushRelay& operator=(const PushRelay&) = delete;

    /// Queues a push that this process made, for the sockets of the others. Safe from any thread.
    void Publish(const SocketHub::PushTarget& target, const Bytes& frame);
    /// Queues the end of the player's sockets on the other processes (`SocketHub::EndSocketsOf`), in turn with the
    /// pushes. A process of an older build ignores it, as any notice of another form.
    void PublishEnd(PlayerIDType player);

    /// Whether the pushes of the other processes reach this one's sockets now.
    bool Listening() const { return _listening; }
    /// Waits until `Listening`, or for `wait` at most.
    bool WaitUntilListening(std::chrono::milliseconds wait) const;

    /// What a notice says: who made the push, its number among the maker's, where it goes and the frame or, for a
    /// long one, the row of `push_frames` that holds it. Exposed for the tests of the notices' form.
    struct Notice {
        std::string Origin;
        std::uint64_t Number = 0;
        SocketHub::PushTarget Target;
        /// The frame in Base64, or "@" and the row's id.
        std::string Body;
        /// Not a push: the sockets of the target, a player, are to close; the body is empty.
        bool EndsSockets = false;
    };
    static std::string Write(const Notice& notice);
    /// Nothing for a payload of another form.
    static std::optional<Notice> Read(std::string_view payload);

private:
    struct Waiting {
        std::uint64_t Number;
        SocketHub::PushTarget Target;
        Bytes Frame;
        bool EndsSockets = false;
    };
    void Publishing(const std::stop_token& stop);
    void Hearing(const std::stop_token& stop);
    /// Sends the first pushes of the queue in one transaction; false when the connection failed.
    bool SendSome(pg_conn* connection, const std::string& channel);
    /// `sender` is the backend that sent the notice.
    void Heard(pg_conn* connection, const std::string& payload, int sender);
    void Log(const std::string& line) const;

    const std::string _database;
    SocketHub& _sockets;
    const std::function<void(const std::string&)> _log;
    const std::function<void(bool failed)> _sent;
    KeptReads* const _kept;
    /// Who this process is among those that share the database, new at every start.
    const std::string _origin;

    std::mutex _mutex;
    std::condition_variable_any _queued;
    std::deque<Waiting> _waiting;
    std::uint64_t _nextNumber = 1;
    std::uint64_t _dropped = 0;

    /// The last number heard from each other process, so that a notice sent again is heard once.
    std::map<std::string, std::uint64_t> _heardFrom;
    std::atomic<bool> _listening = false;
    mutable std::mutex _listeningMutex;
    mutable std::condition_variable _listeningChanged;

    std::jthread _publisher;
    std::jthread _listener;
};

}  // namespace quorvel::server
