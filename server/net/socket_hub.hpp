#pragma once

#include <array>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "server/net/encoded_frame.hpp"
#include "shared/foundation/core/bytes.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/errors/error_types_fwd.hpp"
#include "shared/foundation/messages/message_type_fwd.hpp"
#include "shared/foundation/time/date_time.hpp"

namespace quorvel::server {

class RecordVersions;
class SocketConnection;
class Transaction;

/// Decides whether a player may hear a channel: nothing when they may, else the error that refuses it. The player is
/// absent for a socket that opened without signing in.
using ChannelRule =
    std::function<std::optional<ErrorTypes>(Transaction&, std::optional<PlayerIDType>, const std::string& channel)>;

/// The sockets of one server: the sessions that handshakes gave out, who is connected, and who hears which channel.
/// Every operation costs at most the channels of one socket, which are bounded, and the logarithm of the sockets:
/// what a stranger can make it hold is bounded by the handshakes and channels each address and socket may have.
class SocketHub {
public:
    /// A socket hears at most so many channels: a player's screens follow a few at once (the game open, their games,
    /// two chat rooms, a tournament, a battle), and one with nobody signed in follows only what everybody may see.
    static constexpr std::size_t kMostChannels = 64;
    static constexpr std::size_t kMostChannelsSignedOut = 8;

    /// `handshakesPerAddress` is `ServerOptions::HandshakesPerAddress`.
    SocketHub(std::chrono::milliseconds sessionTimeout, int handshakesPerAddress)
        : _sessionTimeout(sessionTimeout), _handshakesPerAddress(handshakesPerAddress) {}

    /// A new session for a socket to open, or nothing while the address (counted as `AddressKey` counts it) has too
    /// many that wait.
    std::optional<std::string> Handshake(const std::string& address);
    /// Binds the session to a socket. False for a session that is unknown, expired or in use.
    bool Attach(const std::string& session, const std::shared_ptr<SocketConnection>& socket);
    /// The session's socket has gone; it may open another one for a while.
    void Detach(const std::string& session, const SocketConnection& socket);

    /// The number that follows `prefix` in a channel's name, written as the server writes it, so that each thing
    /// has one channel: nothing for "Game.007", "Game.+7" or "Game.7 ".
    static std::optional<int> ChannelNumber(std::string_view channel, std::string_view prefix);

    /// Channels whose names start with `prefix` follow `rule`. Every other channel is refused.
    void Allow(std::string prefix, ChannelRule rule);
    std::optional<ErrorTypes> Refusal(Transaction& db, std::optional<PlayerIDType> player,
                                      const std::string& channel) const;

    enum class Followed { Now, Already, TooMany, NoSession };
    /// Whether the socket hears the channel already or has room for it, as a check before looking the channel up.
    bool HasRoomFor(const SocketConnection& socket, const std::string& channel) const;
    /// Adds the channel to what the socket hears, unless the socket hears its share already.
    Followed Subscribe(const std::shared_ptr<SocketConnection>& socket, const std::string& channel);
    void Unsubscribe(const SocketConnection& socket, const std::string& channel);
    /// What the socket hears, in the order it subscribed.
    std::vector<std::string> ChannelsOf(const SocketConnection& socket) const;

    /// Frames each push at the version that the receiving socket's device speaks, from those that the store's
    /// versions allow (`ServerCore::ValidateVersionIsInRange`): this server's newest for what it makes, the oldest
    /// that any process of the database reads for what goes to the others, which each can read. Set once, before
    /// anything is pushed; without it a push goes as it was made.
    void FrameAtVersionsOf(const RecordVersions& versions) { _versions = &versions; }

    /// Sends a frame to every socket that hears the channel, on this process and, through the relay, on the others.
    void Push(const std::string& channel, const Bytes& frame) const;
    /// Sends a frame to every socket of the player, wherever it is held.
    void PushToPlayer(PlayerIDType player, const Bytes& frame) const;

    /// Where a push goes: to every socket that hears a channel, or to every socket of a player.
    using PushTarget = std::variant<std::string, PlayerIDType>;
    /// Hands each push on to the other processes that serve the same database (`PushRelay`). Set once, before
    /// anything is pushed; without it a push reaches the sockets of this process alone.
    void RelayTo(std::function<void(const PushTarget&, const Bytes&)> relay) { _relay = std::move(relay); }
    /// Sends a frame that another process pushed to the sockets of this one, and relays it no further.
    void PushHere(const PushTarget& target, const Bytes& frame) const;
    /// Closes every socket, whose clients then open new ones and read afresh what they show: for when pushes may
    /// have been missed.
    void CloseAll();
    /// Closes every socket once it has answered what its device sent (`SocketConnection::Finish`): for a server that
    /// stops.
    void FinishAll();
    /// Closes every socket of the player, on this process and, through the relay, on the others: for when the
    /// player's tokens end, so that no socket opened with one goes on hearing what is the player's. Their clients
    /// open new ones, signed in by whatever token they still hold. `except`, the socket that asked for it, stays open
    /// so that its answer reaches it.
    void EndSocketsOf(PlayerIDType player, const SocketConnection* except = nullptr);
    /// Hands each `EndSocketsOf` on to the other processes, as `RelayTo` does the pushes.
    void RelayEndsTo(std::function<void(PlayerIDType)> relay) { _endRelay = std::move(relay); }
    /// Closes the player's sockets that this process holds, for another process's `EndSocketsOf`.
    void EndSocketsHere(PlayerIDType player, const SocketConnection* except = nullptr) const;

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
    /// What this process knows of a session, for a device that reports that its socket dropped: whether a socket
    /// holds it, how long it may wait for another, and the channels it hears. Nothing for a session that this
    /// process does not know.
    std::optional<std::string> Describe(const std::string& session) const;

private:
    struct Session {
        std::chrono::steady_clock::time_point Expires;
        std::weak_ptr<SocketConnection> Socket;
        std::vector<std::string> Channels;
        /// Where the handshake came from, while no socket has taken it up.
        std::optional<std::string> Waiting;
    };
    using Listeners = std::map<std::string, std::weak_ptr<SocketConnection>>;
    struct Pushed {
        DateTime At;
        MessageType Type{};
        std::size_t Sockets = 0;
    };
    /// Channels are spread over shards, each with its own lock, so that a push to one room waits for no
    /// subscription to another.
    struct Shard {
        std::mutex Mutex;
        /// Channel to the sessions that hear it and their sockets.
        std::unordered_map<std::string, Listeners> Listening;
        /// The last pushes of each channel that had any, put in words only when asked for.
        std::unordered_map<std::string, std::deque<Pushed>> Logs;
    };
    static constexpr std::size_t kShards = 16;

    Session* Find(const SocketConnection& socket);
    const Session* Find(const SocketConnection& socket) const;
    /// Forgets the sessions whose time ran out before `now`, oldest first: each handshake pays for the one that it
    /// outlives, never for all of them.
    void Forget(std::chrono::steady_clock::time_point now);
    void Expire(const std::string& id, Session& session, std::chrono::steady_clock::time_point at);
    Shard& ShardOf(const std::string& channel) const;
    void StopListening(const std::string& session, const std::string& channel);
    std::vector<std::shared_ptr<SocketConnection>> SocketsOf(PlayerIDType player) const;
    std::vector<std::shared_ptr<SocketConnection>> AllSockets() const;
    void PushHereToChannel(const std::string& channel, const Bytes& frame) const;
    /// Hands the frame to the sockets, or to the thread's gathering, each at its device's version; a socket whose
    /// device has not yet said its version holds it until it does.
    void Deliver(const std::vector<std::shared_ptr<SocketConnection>>& targets, const Bytes& frame) const;
    /// The frame at this server's newest version, and at the version that every process of the database reads.
    Bytes AtNewest(const Bytes& frame) const;
    Bytes ForTheOthers(const Bytes& frame) const;

    const std::chrono::milliseconds _sessionTimeout;
    const int _handshakesPerAddress;
    /// Guards the sessions, before any shard's lock is taken.
    mutable std::mutex _mutex;
    std::unordered_map<std::string, Session> _sessions;
    /// When each session that is not in use runs out, in that order, since every wait is as long.
    std::deque<std::pair<std::chrono::steady_clock::time_point, std::string>> _expiries;
    std::unordered_map<const SocketConnection*, std::string> _sessionOf;
    std::unordered_map<std::string, int> _waitingFrom;
    std::map<PlayerIDType, std::map<const SocketConnection*, std::weak_ptr<SocketConnection>>> _socketsOfPlayer;
    mutable std::array<Shard, kShards> _shards;
    mutable std::mutex _rulesMutex;
    std::vector<std::pair<std::string, ChannelRule>> _rules;
    const RecordVersions* _versions = nullptr;
    std::function<void(const PushTarget&, const Bytes&)> _relay;
    std::function<void(PlayerIDType)> _endRelay;
};

}  // namespace quorvel::server
