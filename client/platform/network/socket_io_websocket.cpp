#include "client/platform/network/socket_io_websocket.hpp"

#include <fmt/format.h>

#include "client/platform/logging/logging.hpp"
#include "client/platform/network/socket_io_packets.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/enum_names.hpp"
#include "shared/foundation/core/fuzz_seeds.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/text/strings.hpp"

namespace quorvel {
namespace {

constexpr std::string_view kSocketIoWebsocketArea = "SocketIOWebsocket";
constexpr std::string_view kPayloadPrefix = "3:::";
/// Everything of the address but the session's ID, which is a secret.
std::string AddressPrefix(const std::string& httpRoot) {
    Assert::Fatal(httpRoot.starts_with("https://") || httpRoot.starts_with("http://"), "Unexpected protocol {}",
                  httpRoot);
    return fmt::format("ws{}socket.io/1/websocket/", SharedUtility::RemoveFromStartOfString(httpRoot, "http"));
}

SocketIOConnectedState StateOf(engine::WebSocketState state) {
    // The two enumerations list the same states in the same order.
    return static_cast<SocketIOConnectedState>(state);
}

}  // namespace

SocketIOWebsocket::SocketIOWebsocket(const std::string& httpRoot, const std::string& sessionID,
                                     const std::optional<engine::WebField>& authCookie, Listeners listeners)
    : _listeners(std::move(listeners)),
      _ws(AddressPrefix(httpRoot) + sessionID,
          authCookie ? std::vector{*authCookie} : std::vector<engine::WebField>()) {
    Logging::Log(kSocketIoWebsocketArea, "Creating Websocket.  url={}", AddressPrefix(httpRoot));
    _ws.OnMessage = [this](const std::string& frame) { OnFrame(frame); };
    _ws.OnStateChanged = [this](engine::WebSocketState state) { OnReadyState(state); };
    _ws.OnError = [sessionID](const std::string& reason) {
        Logging::Log("WebSocketLog", ReplaceAll(reason, sessionID, "(session)"));
    };
    _ws.Connect();
}

SocketIOConnectedState SocketIOWebsocket::State() const {
    return StateOf(_ws.State());
}

void SocketIOWebsocket::SendMessage(std::string_view data) {
    _ws.Send(fmt::format("{}{}", kPayloadPrefix, data));
}

// A listener may destroy this object, so each is called last, and through a copy.

void SocketIOWebsocket::OnFrame(const std::string& frame) {
    FuzzSeeds::Keep("socket_io", frame);
    const std::weak_ptr<bool> alive = _alive;
    for (const std::string& packet : SocketIOPackets::Of(frame)) {
        if (alive.expired()) {
            return;
        }
        switch (SocketIOPackets::KindOf(packet)) {
            case SocketIOPackets::Kind::Message:
                std::function(_listeners.MessageReceived)(std::string(SocketIOPackets::DataOf(packet)));
                break;
            case SocketIOPackets::Kind::Heartbeat:
                // The server's own heartbeat. It hangs up on a client that does not answer.
                if (State() == SocketIOConnectedState::Connected) {
                    _ws.Send("2::");
                }
                break;
            case SocketIOPackets::Kind::Goodbye:
                // A goodbye or an error: either way, the server does not know this session any more.
                Logging::Log(kSocketIoWebsocketArea, "The server ended the session");
                _ws.Close();
                std::function(_listeners.SessionRefused)();
                break;
            case SocketIOPackets::Kind::Connect: break;
        }
    }
}

void SocketIOWebsocket::OnReadyState(engine::WebSocketState state) {
    Logging::Log(kSocketIoWebsocketArea, "Websocket ready state changed to {}", EnumName(state));
    _connectedAtLeastOnce |= state == engine::WebSocketState::Open;
    const Listeners listeners = _listeners;
    if (state == engine::WebSocketState::Closed && !_connectedAtLeastOnce) {
        listeners.SessionRefused();
    }
    listeners.StateChanged(StateOf(state));
}

}  // namespace quorvel
