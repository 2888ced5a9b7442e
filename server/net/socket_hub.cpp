#include "server/net/socket_hub.hpp"

#include <algorithm>
#include <unordered_map>

#include "server/accounts/secrets.hpp"
#include "server/net/socket_connection.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/protocol/messaging/message_frame.hpp"

namespace quorvel::server {
namespace {

/// The gathering that the pushes of this thread join, if any.
thread_local SocketHub::Gathering* tGathering = nullptr;

}  // namespace

struct SocketHub::Gathering::Pushes {
    Deliveries BySocket;
    std::unordered_map<const SocketConnection*, std::size_t> Index;
};

SocketHub::Gathering::Gathering() : _outer(tGathering) {
    // One inside another joins it, so that nothing it gathers can overtake what the outer one holds.
    if (!_outer) {
        _pushes = std::make_unique<Pushes>();
        tGathering = this;
    }
}

SocketHub::Gathering::~Gathering() {
    if (_outer) {
        return;
    }
    tGathering = nullptr;
    for (const auto& [socket, frames] : _pushes->BySocket) {
        socket->SendFrames(frames);
    }
}

SocketHub::Gathering::Deliveries SocketHub::Gathering::Take() {
    if (!_pushes) {
        return {};
    }
    _pushes->Index.clear();
    return std::exchange(_pushes->BySocket, {});
}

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
        _listeners[channel][_sessionOf[socket.get()]] = socket;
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
    const Pushed pushed{.At = TimeZk::UtcNow(), .Type = ZkUtility::MessageTypeFromByteArray(frame)};
    std::vector<std::shared_ptr<SocketConnection>> targets;
    {
        const std::scoped_lock lock(_mutex);
        if (const auto listeners = _listeners.find(channel); listeners != _listeners.end()) {
            targets.reserve(listeners->second.size());
            for (const auto& [session, listener] : listeners->second) {
                if (auto socket = listener.lock()) {
                    targets.push_back(std::move(socket));
                }
            }
        }
        std::deque<Pushed>& log = _channelLogs[channel];
        log.push_back(pushed);
        log.back().Sockets = targets.size();
        if (log.size() > kLongestChannelLog) {
            log.pop_front();
        }
    }
    Deliver(targets, frame);
}

void SocketHub::Deliver(const std::vector<std::shared_ptr<SocketConnection>>& targets, const Bytes& frame) {
    if (targets.empty()) {
        return;
    }
    // Encoded once for all of them.
    const EncodedFrame encoded = SocketConnection::Encode(frame);
    if (tGathering) {
        Gathering::Pushes& pushes = *tGathering->_pushes;
        for (const auto& socket : targets) {
            const auto [at, added] = pushes.Index.try_emplace(socket.get(), pushes.BySocket.size());
            if (added) {
                pushes.BySocket.emplace_back(socket, std::vector<EncodedFrame>());
            }
            pushes.BySocket[at->second].second.push_back(encoded);
        }
        return;
    }
    for (const auto& socket : targets) {
        socket->SendFrames({&encoded, 1});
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
    Deliver(targets, frame);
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
    std::deque<Pushed> pushes;
    {
        const std::scoped_lock lock(_mutex);
        if (const auto log = _channelLogs.find(channel); log != _channelLogs.end()) {
            pushes = log->second;
        }
    }
    std::vector<std::string> lines;
    for (const Pushed& pushed : pushes) {
        lines.push_back(
            fmt::format("{} pushed {} to {} sockets", ToString(pushed.At), ToString(pushed.Type), pushed.Sockets));
    }
    return lines;
}

int SocketHub::SocketCount() const {
    const std::scoped_lock lock(_mutex);
    return static_cast<int>(_sessionOf.size());
}

}  // namespace quorvel::server
