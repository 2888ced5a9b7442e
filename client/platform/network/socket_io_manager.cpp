#include "client/platform/network/socket_io_manager.hpp"

#include <limits>

#include <fmt/format.h>

#include "client/platform/application/app_state.hpp"
#include "client/platform/logging/logging.hpp"
#include "client/platform/network/network_switches.hpp"
#include "client/platform/network/socket_io_packets.hpp"
#include "client/platform/network/socket_io_websocket.hpp"
#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/bytes/bytes.hpp"
#include "shared/foundation/core/enum_names.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/foundation/text/phrases.hpp"
#include "shared/foundation/text/regex.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/protocol/messaging/message_frame.hpp"
#include "shared/protocol/players/sign_in_records.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"
#include "shared/viewmodels/session/deployment.hpp"
#include "shared/viewmodels/session/error_handler_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {
namespace {

using enum SocketIOConnectedState;

constexpr std::string_view kArea = "SocketIOManager";
constexpr int kHeartbeatIntervalMS = 45'000;
constexpr std::uint16_t kHeartbeatMark = 0x0DF0;  ///< "F00D" on the wire.

int GrownWait(int milliseconds) {
    constexpr int kLongest = std::numeric_limits<int>::max() / 2;
    return std::min(SharedUtility::Ceiling(static_cast<float>(milliseconds) * 1.2f), kLongest);
}

const std::string& HttpRoot() {
    return ConfigurationVM::Settings().HttpRoot;
}

}  // namespace

SocketIOManager& SocketIOManager::Get() {
    return RunState<SocketIOManager>();
}

bool SocketIOManager::SupportsSockets() {
    const std::string& excluded = Deployment().ServerWithoutSockets;
    return ConfigurationVM::HasServer() && !NetworkSwitches::Get().InternetDisabled &&
           (excluded.empty() || !ContainsText(HttpRoot(), excluded));
}

SocketIOManager::SocketIOManager() = default;
SocketIOManager::~SocketIOManager() = default;

SocketIOConnectedState SocketIOManager::State() const {
    if (_handshake) {
        return Connecting;
    }
    return _webSocket ? _webSocket->State() : Closed;
}

void SocketIOManager::Connect() {
    if (!SupportsSockets()) {
        return;
    }
    CheckInit();
    if (State() != Closed) {
        Logging::Log(kArea, "Connect() called while {}. Ignoring.", EnumName(State()));
        return;
    }
    _wantToBeConnected = true;
    if (_sessionID) {
        OpenTransport();
    } else {
        ShakeHands();
    }
}

void SocketIOManager::Disconnect(bool wipeCache) {
    _wantToBeConnected = false;
    if (const auto handshake = std::exchange(_handshake, nullptr)) {
        handshake->Abort();
    }
    if (_webSocket) {
        _webSocket->Disconnect();
    }
    if (wipeCache) {
        _sessionID.reset();
        // Once it is gone it cannot report that it closed.
        if (std::exchange(_webSocket, nullptr)) {
            _listeners.OnDisconnect();
        }
    }
}

void SocketIOManager::SendMessage(std::string_view data) {
    Assert::Fatal(_webSocket, "Not connected");
    _webSocket->SendMessage(data);
}

void SocketIOManager::CheckInit() {
    if (!std::exchange(_inited, true)) {
        App().ApplicationExit.Add(_lifetime.Token(), [this] { Disconnect(false); });
        Logging::Log(kArea, "Starting the heartbeat");
        ScheduleHeartbeat();
    }
}

void SocketIOManager::ShakeHands() {
    Assert::Fatal(HttpRoot().ends_with('/'));
    const std::string url =
        fmt::format("{}socket.io/1/?t={}", HttpRoot(), RandomUtility::RandomNumber(std::numeric_limits<int>::max()));
    Logging::Log(kArea, "Negotating socket connect {}", url);
    _handshake = engine::SendWebRequest(
        {.Url = url}, _lifetime.Bind([this](const engine::WebResponse& response) { HandshakeEnded(response); }));
}

void SocketIOManager::HandshakeEnded(const engine::WebResponse& response) {
    _handshake.reset();
    const std::string body = response.Text();
    const std::optional<std::string> sessionID = SocketIOPackets::SessionOf(body);
    if (response.Error || !sessionID) {
        Logging::Log(kArea, "Negotation error: {}", response.Error.value_or("The reply names no session"));
        ScheduleReconnect();
        return;
    }
    Logging::Log(kArea, "Got response: (session){}", body.substr(sessionID->size()));
    _sessionID = sessionID;
    OpenTransport();
}

void SocketIOManager::OpenTransport() {
    const std::string transport = ConfigurationVM::Settings().TransportOpt.value_or("websocket");
    Assert::Fatal(transport == "websocket", "Unexpected transport {}", transport);
    ErrorHandlerVM::SetMarker1("SocketIOManager.ConnectCo.5");
    _webSocket = std::make_unique<SocketIOWebsocket>(
        HttpRoot(), *_sessionID, _listeners.AuthCookie(),
        SocketIOWebsocket::Listeners{
            .MessageReceived = [this](const std::string& data) { OnMessageReceived(data); },
            .StateChanged = [this](SocketIOConnectedState state) { StateChanged(state); },
            .SessionRefused = [this] { _sessionID.reset(); },
        });
    ErrorHandlerVM::SetMarker1("SocketIOManager.ConnectCo.done");
}

/// News of a state can arrive after the transport has moved on to the next.
void SocketIOManager::StateChanged(SocketIOConnectedState state) {
    Logging::Log(kArea, "State of transport websocket changed to {}", EnumName(state));
    if (state == Closed && State() == Closed && _wantToBeConnected) {
        ScheduleReconnect();
    }
    if (state == Connected && State() == Connected) {
        // Otherwise a device that loses its network now and then would, after a few dozen outages, wait most of an
        // hour before it tries again.
        _retryWaitTime = kFirstRetryWaitMS;
        _lastHeartbeatReplyID = _heartbeatID;
        _listeners.OnConnect();
    } else {
        _listeners.OnDisconnect();
    }
}

void SocketIOManager::ScheduleReconnect() {
    // A try made while one waits, such as the idle checker's, leaves that one to go on: a chain of its own would
    // grow the wait again on each of its tries, far beyond what one outage deserves.
    if (_reconnectScheduled) {
        Logging::Log(kArea, "A reconnect attempt is already scheduled");
        return;
    }
    _reconnectScheduled = true;
    Logging::Log(kArea, "Scheduling a reconnect attempt in {}", _retryWaitTime);
    TimerVM::Delay("SocketIOManager.ScheduleReconnect-DontPauseTests", _retryWaitTime, _lifetime.Bind([this] {
        _reconnectScheduled = false;
        Logging::Log(kArea, _wantToBeConnected ? "Attempting reconnect" : "Aborting scheduled reconnect attempt");
        if (_wantToBeConnected) {
            Connect();
        }
    }));
    _retryWaitTime = GrownWait(_retryWaitTime);
}

void SocketIOManager::OnMessageReceived(const std::string& data) {
    if (data.starts_with(SocketIOPackets::kHeartbeatReplyMark)) {
        HeartbeatAnswered(data);
        return;
    }
    // Only the frame's header: what follows it may be a new login token.
    Logging::Log(kArea, "Got {} from websocket. DataTruncated={}", data.size(),
                 SharedUtility::Truncate(data, 2 * FrameHeader::kSize));
    _listeners.MessageReceived(data);
}

void SocketIOManager::HeartbeatAnswered(const std::string& data) {
    const SocketIOPackets::HeartbeatReply reply = SocketIOPackets::HeartbeatReply::Read(data);
    _lastHeartbeatReplyID = reply.ID;
    Logging::Log(kArea, "Heartbeat reply id={} ver={} subs={} playerID={} {}", reply.ID, reply.Version,
                 SharedUtility::JoinStrings(reply.Subs, ","), reply.PlayerID, _listeners.DebugString());
    const std::optional<PlayerIDType> us = SignIn::PlayerIDOrNull();
    if (us && reply.PlayerID != SocketIOPackets::HeartbeatReply::kNotSent && reply.PlayerID != *us) {
        Logging::Log(kArea, "Player ID wrong, saw {} but we are {}", reply.PlayerID, *us);
        Disconnect(true);
    } else {
        _listeners.UpdateSubs(reply.Subs);
    }
}

void SocketIOManager::ScheduleHeartbeat() {
    TimerVM::Delay("SocketIOManager.Heartbeat-DontPauseTests", kHeartbeatIntervalMS, _lifetime.Bind([this] {
        ScheduleHeartbeat();
        try {
            if (State() == Connected) {
                SendHeartbeat();
            }
        } catch (const std::exception& error) {
            Logging::Log(kArea, "Error during heartbeat: {}", error.what());
        }
    }));
}

void SocketIOManager::SendHeartbeat() {
    if (_lastHeartbeatReplyID < _heartbeatID) {
        Logging::Log("SocketIOManger",
                     "SendHeartbeat noticed we did not receive last heartbeat reply.  HeartbeatID={} _lastReply={}. "
                     "Disconnecting",
                     _heartbeatID, _lastHeartbeatReplyID);
        if (const Action report = std::exchange(NetworkSwitches::Get().ReportNextSocketDisconnect, nullptr)) {
            report();
        }
        _webSocket->Disconnect();
        return;
    }
    _heartbeatID = static_cast<std::int16_t>(_heartbeatID + 1);
    BinaryIO writer = BinaryIO::Writer();
    writer.Write(kHeartbeatMark, static_cast<std::uint16_t>(_heartbeatID));
    Logging::Log(kArea, "Sending heartbeat {} {}", _heartbeatID, _listeners.DebugString());
    SendMessage(SharedUtility::ByteArrayToHexString(writer.TakeBytes()));
}

}  // namespace quorvel
