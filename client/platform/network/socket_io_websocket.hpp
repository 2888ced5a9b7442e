#pragma once

#include <memory>

#include "client/platform/network/socket_io_manager.hpp"
#include "engine/services/web_socket.hpp"

namespace quorvel {

/// One WebSocket connection of a Socket.IO session, and the frames that wrap its payloads.
class SocketIOWebsocket {
public:
    struct Listeners {
        std::function<void(const std::string& payload)> MessageReceived;
        std::function<void(SocketIOConnectedState)> StateChanged;
        /// The session's ID is no use any more. The connection closes next.
        std::function<void()> SessionRefused;
    };

    /// Starts to connect.
    SocketIOWebsocket(const std::string& httpRoot, const std::string& sessionID,
                      const std::optional<engine::WebField>& authCookie, Listeners listeners);

    SocketIOConnectedState State() const;
    void Disconnect() { _ws.Close(); }
    void SendMessage(std::string_view data);

private:
    void OnFrame(const std::string& frame);
    void OnReadyState(engine::WebSocketState state);

    Listeners _listeners;
    engine::WebSocket _ws;
    bool _connectedAtLeastOnce = false;
    /// Gone once this is: a listener may destroy it between two packets of one frame.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace quorvel
