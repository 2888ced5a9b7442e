#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "shared/foundation/core/bytes.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/errors/error_types.hpp"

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

    const std::chrono::milliseconds _sessionTimeout;
    mutable std::mutex _mutex;
    std::map<std::string, Session> _sessions;
    std::map<const SocketConnection*, std::string> _sessionOf;
    std::map<std::string, std::set<std::string>> _listeners;  ///< Channel to sessions.
    std::vector<std::pair<std::string, ChannelRule>> _rules;
    /// The last pushes of each channel that had any.
    mutable std::map<std::string, std::deque<std::string>> _channelLogs;
};

}  // namespace quorvel::server
