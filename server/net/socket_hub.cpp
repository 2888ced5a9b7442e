#include "server/net/socket_hub.hpp"

#include <algorithm>
#include <unordered_map>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "server/accounts/secrets.hpp"
#include "server/net/push_versions.hpp"
#include "server/net/rate_limits.hpp"
#include "server/net/socket_connection.hpp"
#include "server/store/record_versions.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/messages/message_type.hpp"
#include "shared/foundation/numbers/parsing.hpp"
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

std::optional<std::string> SocketHub::Handshake(const std::string& from) {
    // Counted as the connections and the rate limits count an address.
    std::string address = AddressKey(from);
    const auto now = std::chrono::steady_clock::now();
    const std::scoped_lock lock(_mutex);
    Forget(now);
    int& waiting = _waitingFrom[address];
    if (waiting >= _handshakesPerAddress) {
        return std::nullopt;
    }
    ++waiting;
    std::string id = RandomToken(16);
    Session& session = _sessions[id];
    session.Waiting = address;
    Expire(id, session, now + _sessionTimeout);
    return id;
}

void SocketHub::Expire(const std::string& id, Session& session, std::chrono::steady_clock::time_point at) {
    session.Expires = at;
    _expiries.emplace_back(at, id);
}

void SocketHub::Forget(std::chrono::steady_clock::time_point now) {
    while (!_expiries.empty() && _expiries.front().first < now) {
        const auto [at, id] = std::move(_expiries.front());
        _expiries.pop_front();
        const auto found = _sessions.find(id);
        // A session in use, or given a later time since, stays.
        if (found == _sessions.end() || !found->second.Socket.expired() || found->second.Expires != at) {
            continue;
        }
        if (const std::optional<std::string>& address = found->second.Waiting) {
            if (const auto from = _waitingFrom.find(*address); from != _waitingFrom.end() && --from->second <= 0) {
                _waitingFrom.erase(from);
            }
        }
        _sessions.erase(found);
    }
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
    if (const std::optional<std::string> address = std::exchange(found->second.Waiting, std::nullopt)) {
        if (const auto from = _waitingFrom.find(*address); from != _waitingFrom.end() && --from->second <= 0) {
            _waitingFrom.erase(from);
        }
    }
    _sessionOf[socket.get()] = session;
    if (const std::optional<PlayerIDType> player = socket->Player()) {
        _socketsOfPlayer[*player][socket.get()] = socket;
    }
    return true;
}

void SocketHub::Detach(const std::string& session, const SocketConnection& socket) {
    const std::scoped_lock lock(_mutex);
    const auto known = _sessionOf.find(&socket);
    if (known == _sessionOf.end() || known->second != session) {
        return;
    }
    _sessionOf.erase(known);
    if (const std::optional<PlayerIDType> player = socket.Player()) {
        if (const auto sockets = _socketsOfPlayer.find(*player); sockets != _socketsOfPlayer.end()) {
            sockets->second.erase(&socket);
            if (sockets->second.empty()) {
                _socketsOfPlayer.erase(sockets);
            }
        }
    }
    if (const auto found = _sessions.find(session); found != _sessions.end()) {
        for (const std::string& channel : found->second.Channels) {
            StopListening(session, channel);
        }
        found->second.Channels.clear();
        found->second.Socket.reset();
        Expire(session, found->second, std::chrono::steady_clock::now() + _sessionTimeout);
    }
}

SocketHub::Shard& SocketHub::ShardOf(const std::string& channel) const {
    return _shards[std::hash<std::string>()(channel) % kShards];
}

void SocketHub::StopListening(const std::string& session, const std::string& channel) {
    Shard& shard = ShardOf(channel);
    const std::scoped_lock lock(shard.Mutex);
    if (auto listeners = shard.Listening.find(channel); listeners != shard.Listening.end()) {
        listeners->second.erase(session);
        if (listeners->second.empty()) {
            shard.Listening.erase(listeners);
        }
    }
}

std::optional<int> SocketHub::ChannelNumber(std::string_view channel, std::string_view prefix) {
    if (!channel.starts_with(prefix)) {
        return std::nullopt;
    }
    const std::string_view digits = channel.substr(prefix.size());
    const std::optional<int> number = SharedUtility::TryParseInt(digits);
    if (!number || fmt::format("{}", *number) != digits) {
        return std::nullopt;
    }
    return number;
}

void SocketHub::Allow(std::string prefix, ChannelRule rule) {
    const std::scoped_lock lock(_rulesMutex);
    _rules.emplace_back(std::move(prefix), std::move(rule));
}

std::optional<ErrorTypes> SocketHub::Refusal(Transaction& db, std::optional<PlayerIDType> player,
                                             const std::string& channel) const {
    ChannelRule rule;
    {
        const std::scoped_lock lock(_rulesMutex);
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

bool SocketHub::HasRoomFor(const SocketConnection& socket, const std::string& channel) const {
    const std::scoped_lock lock(_mutex);
    const Session* session = Find(socket);
    return session && (session->Channels.size() < (socket.Player() ? kMostChannels : kMostChannelsSignedOut) ||
                       std::ranges::find(session->Channels, channel) != session->Channels.end());
}

SocketHub::Followed SocketHub::Subscribe(const std::shared_ptr<SocketConnection>& socket, const std::string& channel) {
    const std::scoped_lock lock(_mutex);
    Session* session = Find(*socket);
    if (!session) {
        return Followed::NoSession;
    }
    if (std::ranges::find(session->Channels, channel) != session->Channels.end()) {
        return Followed::Already;
    }
    if (session->Channels.size() >= (socket->Player() ? kMostChannels : kMostChannelsSignedOut)) {
        return Followed::TooMany;
    }
    session->Channels.push_back(channel);
    Shard& shard = ShardOf(channel);
    const std::scoped_lock listening(shard.Mutex);
    shard.Listening[channel][_sessionOf[socket.get()]] = socket;
    return Followed::Now;
}

void SocketHub::Unsubscribe(const SocketConnection& socket, const std::string& channel) {
    const std::scoped_lock lock(_mutex);
    if (Session* session = Find(socket)) {
        if (std::erase(session->Channels, channel) > 0) {
            StopListening(_sessionOf[&socket], channel);
        }
    }
}

std::vector<std::string> SocketHub::ChannelsOf(const SocketConnection& socket) const {
    const std::scoped_lock lock(_mutex);
    const Session* session = Find(socket);
    return session ? session->Channels : std::vector<std::string>();
}

Bytes SocketHub::AtNewest(const Bytes& frame) const {
    return _versions && FrameVersion(frame) != _versions->Reads()
               ? PushAtVersion(frame, _versions->Reads(), _versions->Reads())
               : frame;
}

Bytes SocketHub::ForTheOthers(const Bytes& frame) const {
    return _versions && FrameVersion(frame) != _versions->Writes()
               ? PushAtVersion(frame, _versions->Writes(), _versions->Reads())
               : frame;
}

void SocketHub::Push(const std::string& channel, const Bytes& frame) const {
    const Bytes made = AtNewest(frame);
    PushHereToChannel(channel, made);
    if (_relay) {
        _relay(channel, ForTheOthers(made));
    }
}

void SocketHub::PushHere(const PushTarget& target, const Bytes& frame) const {
    if (const auto* player = std::get_if<PlayerIDType>(&target)) {
        Deliver(SocketsOf(*player), frame);
    } else {
        PushHereToChannel(std::get<std::string>(target), frame);
    }
}

void SocketHub::PushHereToChannel(const std::string& channel, const Bytes& frame) const {
    constexpr std::size_t kLongestChannelLog = 200;
    const Pushed pushed{.At = TimeZk::UtcNow(), .Type = ZkUtility::MessageTypeFromByteArray(frame)};
    std::vector<std::shared_ptr<SocketConnection>> targets;
    {
        Shard& shard = ShardOf(channel);
        const std::scoped_lock lock(shard.Mutex);
        if (const auto listeners = shard.Listening.find(channel); listeners != shard.Listening.end()) {
            targets.reserve(listeners->second.size());
            for (const auto& [session, listener] : listeners->second) {
                if (auto socket = listener.lock()) {
                    targets.push_back(std::move(socket));
                }
            }
        }
        std::deque<Pushed>& log = shard.Logs[channel];
        log.push_back(pushed);
        log.back().Sockets = targets.size();
        if (log.size() > kLongestChannelLog) {
            log.pop_front();
        }
    }
    Deliver(targets, frame);
}

void SocketHub::Deliver(const std::vector<std::shared_ptr<SocketConnection>>& targets, const Bytes& frame) const {
    if (targets.empty()) {
        return;
    }
    const std::uint16_t made = FrameVersion(frame);
    const std::uint16_t newest = _versions ? _versions->Reads() : made;
    // Framed and encoded once for all the sockets of each version, which are one or two.
    std::vector<std::pair<std::uint16_t, std::optional<EncodedFrame>>> framed;
    const auto encodedAt = [&](std::uint16_t version) -> const std::optional<EncodedFrame>& {
        const auto known = std::ranges::find(framed, version, &decltype(framed)::value_type::first);
        if (known != framed.end()) {
            return known->second;
        }
        std::optional<EncodedFrame> encoded;
        try {
            encoded = SocketConnection::Encode(version == made ? frame : PushAtVersion(frame, version, newest));
        } catch (const std::exception&) {
            // Such as a push of a newer process than this one: its sockets are closed below, and their clients read
            // afresh what they show.
        }
        return framed.emplace_back(version, std::move(encoded)).second;
    };
    for (const auto& socket : targets) {
        const std::optional<EncodedFrame>& encoded = encodedAt(_versions ? socket->PushVersion() : made);
        if (!encoded) {
            socket->Close();
        } else if (tGathering) {
            Gathering::Pushes& pushes = *tGathering->_pushes;
            const auto [at, added] = pushes.Index.try_emplace(socket.get(), pushes.BySocket.size());
            if (added) {
                pushes.BySocket.emplace_back(socket, std::vector<EncodedFrame>());
            }
            pushes.BySocket[at->second].second.push_back(*encoded);
        } else {
            socket->SendFrames({&*encoded, 1});
        }
    }
}

std::vector<std::shared_ptr<SocketConnection>> SocketHub::SocketsOf(PlayerIDType player) const {
    std::vector<std::shared_ptr<SocketConnection>> sockets;
    const std::scoped_lock lock(_mutex);
    if (const auto found = _socketsOfPlayer.find(player); found != _socketsOfPlayer.end()) {
        for (const auto& [key, held] : found->second) {
            if (auto socket = held.lock()) {
                sockets.push_back(std::move(socket));
            }
        }
    }
    return sockets;
}

void SocketHub::PushToPlayer(PlayerIDType player, const Bytes& frame) const {
    const Bytes made = AtNewest(frame);
    Deliver(SocketsOf(player), made);
    if (_relay) {
        _relay(player, ForTheOthers(made));
    }
}

void SocketHub::EndSocketsOf(PlayerIDType player, const SocketConnection* except) {
    EndSocketsHere(player, except);
    if (_endRelay) {
        _endRelay(player);
    }
}

void SocketHub::EndSocketsHere(PlayerIDType player, const SocketConnection* except) const {
    for (const auto& socket : SocketsOf(player)) {
        if (socket.get() != except) {
            socket->Close();
        }
    }
}

std::vector<std::shared_ptr<SocketConnection>> SocketHub::AllSockets() const {
    std::vector<std::shared_ptr<SocketConnection>> sockets;
    const std::scoped_lock lock(_mutex);
    for (const auto& [id, session] : _sessions) {
        if (auto socket = session.Socket.lock()) {
            sockets.push_back(std::move(socket));
        }
    }
    return sockets;
}

void SocketHub::CloseAll() {
    for (const auto& socket : AllSockets()) {
        socket->Close();
    }
}

void SocketHub::FinishAll() {
    for (const auto& socket : AllSockets()) {
        socket->Finish();
    }
}

std::vector<std::string> SocketHub::LogsOf(PlayerIDType player) const {
    std::vector<std::string> lines;
    for (const auto& socket : SocketsOf(player)) {
        const std::vector<std::string> log = socket->Log();
        lines.insert(lines.end(), log.begin(), log.end());
    }
    return lines;
}

std::vector<std::string> SocketHub::ChannelLog(const std::string& channel) const {
    std::deque<Pushed> pushes;
    {
        Shard& shard = ShardOf(channel);
        const std::scoped_lock lock(shard.Mutex);
        if (const auto log = shard.Logs.find(channel); log != shard.Logs.end()) {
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

std::optional<std::string> SocketHub::Describe(const std::string& session) const {
    const std::scoped_lock lock(_mutex);
    const auto found = _sessions.find(session);
    if (found == _sessions.end()) {
        return std::nullopt;
    }
    const Session& known = found->second;
    if (known.Socket.lock()) {
        return fmt::format("socket open, hearing {} channels: {}", known.Channels.size(),
                           fmt::join(known.Channels, ", "));
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::seconds>(known.Expires - std::chrono::steady_clock::now());
    return fmt::format("no socket, {} waiting for one; it expires in {} s, having heard {} channels: {}",
                       known.Waiting ? "a handshake" : "a dropped session", std::max<std::int64_t>(0, left.count()),
                       known.Channels.size(), fmt::join(known.Channels, ", "));
}

}  // namespace quorvel::server
