#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "server/net/encoded_frame.hpp"
#include "shared/foundation/core/bytes.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/errors/error_types_fwd.hpp"
#include "shared/foundation/messages/message_type.hpp"
#include "shared/foundation/time/date_time.hpp"

namespace quorvel::server {

class SocketConnection;
class Transaction;

/// Decides whether a player may hear a channel: nothing when they may, else the error that refuses it. The player is
/// absent for a socket that opened without signing in.
using ChannelRule =
    std::function<std::optional<ErrorTypes>(Transaction&, std::optional<PlayerIDType>, const std::string& channel)>;

/// The sockets of one server: the sessions that handshakes gave out, who is connected, and who hears which channel.
class SocketHub {
public:
    explicit SocketHub(std::chrono::milliseconds sessionTimeout) : _sessionTimeout(sessionTimeout) {}

    /// A new session for a socket to open.
    std::string Handshake();
    /// Binds the session to a socket. False for a session that is unknown, expired or in use.
    bool Attach(const std::string& session, const std::shared_ptr<SocketConnection>& socket);
    /// The session's socket has gone; it may open another one for a while.
    void Detach(const std::string& session, const SocketConnection& socket);

    /// Channels whose names start with `prefix` follow `rule`. Every other channel is refused.
    void Allow(std::string prefix, ChannelRule rule);
    std::optional<ErrorTypes> Refusal(Transaction& db, std::optional<PlayerIDType> player,
                                      const std::string& channel) const;

    void Subscribe(const std::shared_ptr<SocketConnection>& socket, const std::string& channel);
    void Unsubscribe(const SocketConnection& socket, const std::string& channel);
    /// What the socket hears, in the order it subscribed.
    std::vector<std::string> ChannelsOf(const SocketConnection& socket) const;

    /// Sends a frame to every socket that hears the channel.
    void Push(const std::string& channel, const Bytes& frame) const;
    /// Sends a frame to every socket of the player.
    void PushToPlayer(PlayerIDType player, const Bytes& frame) const;

    /// While one lives on a thread, what that thread pushes waits, and goes out as the gathering ends: each socket
    /// is handed everything that it was pushed, in the order pushed, at once. For the pushes of a whole commit, so
    /// that a burst of messages to a room costs each of its sockets one hand-over rather than one for each message.
    class Gathering {
    public:
        /// Each socket pushed to, in the order first pushed to, with its frames in the order pushed.
        using Deliveries = std::vector<std::pair<std::shared_ptr<SocketConnection>, std::vector<EncodedFrame>>>;

        Gathering();
        /// Hands each socket what is still gathered.
        ~Gathering();
        Gathering(const Gathering&) = delete;
        Gathering& operator=(const Gathering&) = delete;

        /// What was gathered so far, for the caller to hand on; nothing for one inside another.
        Deliveries Take();

    private:
        friend class SocketHub;
        struct Pushes;
        std::unique_ptr<Pushes> _pushes;
        Gathering* _outer;
    };

    /// The logs of the player's sockets, one after another.
    std::vector<std::string> LogsOf(PlayerIDType player) const;
    /// What was pushed to the channel lately, oldest first.
    std::vector<std::string> ChannelLog(const std::string& channel) const;

    int SocketCount() const;

private:
    struct Session {
        std::chrono::steady_clock::time_point Expires;
        std::weak_ptr<SocketConnection> Socket;
        std::vector<std::string> Channels;
    };

    Session* Find(const SocketConnection& socket);
    const Session* Find(const SocketConnection& socket) const;
    void Forget(std::chrono::steady_clock::time_point now);
    /// Hands the frame to the sockets, or to the thread's gathering.
    static void Deliver(const std::vector<std::shared_ptr<SocketConnection>>& targets, const Bytes& frame);

    const std::chrono::milliseconds _sessionTimeout;
    mutable std::mutex _mutex;
    std::map<std::string, Session> _sessions;
    std::map<const SocketConnection*, std::string> _sessionOf;
    /// Channel to the sessions that hear it and their sockets.
    std::map<std::string, std::map<std::string, std::weak_ptr<SocketConnection>>> _listeners;
    std::vector<std::pair<std::string, ChannelRule>> _rules;
    struct Pushed {
        DateTime At;
        MessageType Type{};
        std::size_t Sockets = 0;
    };
    /// The last pushes of each channel that had any, put in words only when asked for.
    mutable std::map<std::string, std::deque<Pushed>> _channelLogs;
};

}  // namespace quorvel::server
