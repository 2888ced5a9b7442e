#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/services/web_request.hpp"

namespace quorvel::engine {

enum class WebSocketState { Connecting, Open, Closing, Closed };

/// A client for text messages that may connect again after it has closed. Events arrive in order on the main thread,
/// never from inside one of these calls and never after it is destroyed.
class WebSocket {
public:
    /// The address is ws or wss; certificates are always verified. The cookies go with the opening handshake.
    explicit WebSocket(std::string url, std::vector<WebField> cookies = {});
    WebSocket(const WebSocket&) = delete;
    WebSocket& operator=(const WebSocket&) = delete;
    ~WebSocket();

    std::function<void(const std::string&)> OnMessage;
    /// Every attempt to connect ends in Closed, sooner or later.
    std::function<void(WebSocketState)> OnStateChanged;
    /// Why a connection failed or broke, fit for the log.
    std::function<void(const std::string&)> OnError;

    WebSocketState State() const;
    /// Does nothing and returns false unless it is Closed.
    bool Connect();
    /// Throws NetworkException unless it is Open.
    void Send(std::string_view text);
    void Close();

private:
    class Connection;
    std::unique_ptr<Connection> _connection;
};

}  // namespace quorvel::engine
