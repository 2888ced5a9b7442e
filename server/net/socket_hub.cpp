#include "server/net/socket_hub.hpp"

#include <algorithm>

#include "server/accounts/secrets.hpp"
#include "server/net/socket_connection.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/protocol/messaging/message_frame.hpp"

namespace quorvel::server {

std::string SocketHub::Handshake() {
    const auto now = std::chrono::steady_clock::now();
    const std::scoped_lock lock(_mutex);
    Forget(now);
    std::string id = RandomToken(16);
    _sessions[id] = Session{now + _sessionTimeout, {}, {}};
    return id;
}

void SocketHub::Forget(std::chrono::steady_clock::time_point now) {
    std::erase_if(_sessions,
                  [&](const auto& entry) { return entry.second.Socket.expired() && entry.second.Expires < now; });
}

bool SocketHub::Attach(const std::string& session, const std::shared_ptr<SocketConnection>& socket) {
    const auto now = std::chrono::steady_clock::now();
    const std::scoped_lock lock(_mutex);
    Forget(now);
    const auto found = _sessions.find(session);
    if (found == _sessions.end() || !found->second.Socket.expired()) {
        return false;
    }
    found->second.Socket = socket;
    _sessionOf[socket.get()] = session;
    return true;
}

void SocketHub::Detach(const std::string& session, const SocketConnection& socket) {
    const std::scoped_lock lock(_mutex);
    const auto known = _sessionOf.find(&socket);
    if (known == _sessionOf.end() || known->second != session) {
        return;
    }
    _sessionOf.erase(known);
    if (const auto found = _sessions.find(session); found != _sessions.end()) {
        for (const std::string& channel : found->second.Channels) {
            if (auto listeners = _listeners.find(channel); listeners != _listeners.end()) {
                listeners->second.erase(session);
                if (listeners->second.empty()) {
                    _listeners.erase(listeners);
                }
            }
        }
        found->second.Channels.clear();
        found->second.Socket.reset();
        found->second.Expires = std::chrono::steady_clock::now() + _sessionTimeout;
    }
}

void SocketHub::Allow(std::string prefix, ChannelRule rule) {
    const std::scoped_lock lock(_mutex);
    _rules.emplace_back(std::move(prefix), std::move(rule));
}

std::optional<ErrorTypes> SocketHub::Refusal(Transaction& db, std::optional<PlayerIDType> player,
                                             const std::string& channel) const {
    ChannelRule rule;
    {
        const std::scoped_lock lock(_mutex);
        for (const auto& [prefix, candidate] : _rules) {
            if (channel.starts_with(prefix)) {
                rule = candidate;
                break;
            }
        }
    }
    return rule ? rule(db, player, channel) : std::optional(ErrorTypes::PermissionDenied);
}

SocketHub::Session* SocketHub::Find(const SocketConnection& socket) {
    const auto known = _sessionOf.find(&socket);
    if (known == _sessionOf.end()) {
        return nullptr;
    }
    const auto found = _sessions.find(known->second);
    return found == _sessions.end() ? nullptr : &found->second;
}

const SocketHub::Session* SocketHub::Find(const SocketConnection& socket) const {
    return const_cast<SocketHub*>(this)->Find(socket);
}

void SocketHub::Subscribe(const std::shared_ptr<SocketConnection>& socket, const std::string& channel) {
    const std::scoped_lock lock(_mutex);
    if (Session* session = Find(*socket);
        session && std::ranges::find(session->Channels, channel) == session->Channels.end()) {
        session->Channels.push_back(channel);
        _listeners[channel].insert(_sessionOf[socket.get()]);
    }
}

void SocketHub::Unsubscribe(const SocketConnection& socket, const std::string& channel) {
    const std::scoped_lock lock(_mutex);
    if (Session* session = Find(socket)) {
        std::erase(session->Channels, channel);
        if (auto listeners = _listeners.find(channel); listeners != _listeners.end()) {
            listeners->second.erase(_sessionOf[&socket]);
            if (listeners->second.empty()) {
                _listeners.erase(listeners);
            }
        }
    }
}

std::vector<std::string> SocketHub::ChannelsOf(const SocketConnection& socket) const {
    const std::scoped_lock lock(_mutex);
    const Session* session = Find(socket);
    return session ? session->Channels : std::vector<std::string>();
}

void SocketHub::Push(const std::string& channel, const Bytes& frame) const {
    constexpr std::size_t kLongestChannelLog = 200;
    std::vector<std::shared_ptr<SocketConnection>> targets;
    {
        const std::scoped_lock lock(_mutex);
        if (const auto listeners = _listeners.find(channel); listeners != _listeners.end()) {
            for (const std::string& id : listeners->second) {
                if (auto socket = _sessions.at(id).Socket.lock()) {
                    targets.push_back(std::move(socket));
                }
            }
        }
        std::deque<std::string>& log = _channelLogs[channel];
        log.push_back(fmt::format("{} pushed {} to {} sockets", ToString(TimeZk::UtcNow()),
                                  ToString(ZkUtility::MessageTypeFromByteArray(frame)), targets.size()));
        if (log.size() > kLongestChannelLog) {
            log.pop_front();
        }
    }
    const std::string packet = SocketConnection::Packet(frame);
    for (const auto& socket : targets) {
        socket->SendFrame(frame, packet);
    }
}

void SocketHub::PushToPlayer(PlayerIDType player, const Bytes& frame) const {
    std::vector<std::shared_ptr<SocketConnection>> targets;
    {
        const std::scoped_lock lock(_mutex);
        for (const auto& [id, session] : _sessions) {
            if (auto socket = session.Socket.lock(); socket && socket->Player() == player) {
                targets.push_back(std::move(socket));
            }
        }
    }
    for (const auto& socket : targets) {
        socket->SendFrame(frame);
    }
}

std::vector<std::string> SocketHub::LogsOf(PlayerIDType player) const {
    std::vector<std::shared_ptr<SocketConnection>> sockets;
    {
        const std::scoped_lock lock(_mutex);
        for (const auto& [id, session] : _sessions) {
            if (auto socket = session.Socket.lock(); socket && socket->Player() == player) {
                sockets.push_back(std::move(socket));
            }
        }
    }
    std::vector<std::string> lines;
    for (const auto& socket : sockets) {
        const std::vector<std::string> log = socket->Log();
        lines.insert(lines.end(), log.begin(), log.end());
    }
    return lines;
}

std::vector<std::string> SocketHub::ChannelLog(const std::string& channel) const {
    const std::scoped_lock lock(_mutex);
    const auto log = _channelLogs.find(channel);
    return log == _channelLogs.end() ? std::vector<std::string>() : std::vector(log->second.begin(), log->second.end());
}

int SocketHub::SocketCount() const {
    const std::scoped_lock lock(_mutex);
    return static_cast<int>(_sessionOf.size());
}

}  // namespace quorvel::server
