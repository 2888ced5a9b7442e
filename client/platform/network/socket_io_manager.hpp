#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/services/web_request.hpp"
#include "shared/foundation/core/lifetime.hpp"

namespace quorvel {

class SocketIOWebsocket;

enum class SocketIOConnectedState { Connecting, Connected, Closing, Closed };

/// The one connection to the server's push service: Socket.IO, revision 1, over a WebSocket. It shakes hands, checks
/// the line with heartbeats of its own, and reconnects after ever longer waits. `Sockets` decides when it is wanted.
class SocketIOManager {
public:
    struct Listeners {
        std::function<void(const std::string& payload)> MessageReceived;
        std::function<void()> OnConnect;
        std::function<void()> OnDisconnect;
        /// The channels that the server says it is sending.
        std::function<void(const std::vector<std::string>&)> UpdateSubs;
        /// What tells the server who is connecting.
        std::function<std::optional<engine::WebField>()> AuthCookie;
        std::function<std::string()> DebugString;
    };

    static SocketIOManager& Get();
    /// False without a server, or with one that cannot push.
    static bool SupportsSockets();

    SocketIOManager();
    ~SocketIOManager();

    void SetListeners(Listeners listeners) { _listeners = std::move(listeners); }

    SocketIOConnectedState State() const;
    /// A secret: never log it.
    const std::optional<std::string>& SessionID() const { return _sessionID; }

    void Connect();
    /// With `wipeCache` the next connection starts a new session.
    void Disconnect(bool wipeCache);
    void SendMessage(std::string_view data);

private:
    void CheckInit();
    void ShakeHands();
    void HandshakeEnded(const engine::WebResponse& response);
    void OpenTransport();
    void StateChanged(SocketIOConnectedState state);
    void ScheduleReconnect();
    void OnMessageReceived(const std::string& data);
    void HeartbeatAnswered(const std::string& data);
    void ScheduleHeartbeat();
    void SendHeartbeat();

    Listeners _listeners;
    std::unique_ptr<SocketIOWebsocket> _webSocket;
    std::optional<std::string> _sessionID;
    std::shared_ptr<engine::WebCall> _handshake;  ///< While one is under way.
    bool _inited = false;
    bool _wantToBeConnected = false;
    bool _reconnectScheduled = false;  ///< Until its timer fires.
    static constexpr int kFirstRetryWaitMS = 500;
    /// Grows with each failed attempt in a row, and starts again once a connection is made.
    int _retryWaitTime = kFirstRetryWaitMS;
    std::int16_t _heartbeatID = 0;
    std::int16_t _lastHeartbeatReplyID = 0;
    Lifetime _lifetime;
};

}  // namespace quorvel
