#include "client/platform/network/messaging.hpp"

#include <fmt/format.h>

#include "client/platform/application/debug_switches.hpp"
#include "client/platform/logging/logging.hpp"
#include "client/platform/network/http_request.hpp"
#include "client/platform/network/network_switches.hpp"
#include "client/platform/network/sockets.hpp"
#include "shared/foundation/bytes/bytes.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/collections/joins.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/messages/chat_room_message_types.hpp"
#include "shared/foundation/messages/message_type.hpp"
#include "shared/foundation/messages/sign_in_message_types.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/protocol/messaging/client_message_handler.hpp"
#include "shared/protocol/messaging/message_frame.hpp"
#include "shared/protocol/players/sign_in_records.hpp"
#include "shared/viewmodels/messaging/message_blocker.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"

namespace quorvel::Messaging {
namespace {

constexpr std::string_view kArea = "Messaging";
constexpr std::size_t kSocketFrameLimit = 15000;
constexpr int kGatewayTimeout = 504;
constexpr int kMostRetries = 6;
constexpr int kRetryStepMS = 500;
constexpr int kDisabledDelayMS = 5;

struct Outgoing {
    Bytes Frame;
    std::optional<std::string> LBFlag;
    ConnectionFailureCallback Fail;

    MessageType Type() const { return ZkUtility::MessageTypeFromByteArray(Frame); }
    bool IsFlagged() const { return LBFlag && !LBFlag->empty(); }
    /// The flag is a cookie's value, which the log must not hold.
    std::string_view FlagForLog() const { return IsFlagged() ? "(set)" : ""; }

    bool CanUseSockets() const {
        return Frame.size() < kSocketFrameLimit && Type() != MessageTypes::SignIn &&
               Type() != MessageTypes::SendChatRoomMessage;
    }
};

void Send(Outgoing message);

struct State {
    ClientMessageHandler Handler{[](Bytes frame, std::optional<std::string> lbFlag, ConnectionFailureCallback fail) {
        Send({std::move(frame), std::move(lbFlag), std::move(fail)});
    }};
    std::vector<Outgoing> QueuedMessages;
};

void DeliverHttpReply(const Outgoing& message, const HttpResult& result, TimeSpan elapsed) {
    Logging::Log(kArea, "{} returned {} bytes in {}, lbFlag={} returnedCookies={}", ToString(message.Type()),
                 result.Response.size(), ToString(elapsed), message.FlagForLog(),
                 SharedUtility::JoinToStrings(Keys(result.ResponseCookies), ", "));
    if (!result.Response.empty() && RunState<State>().Handler.Pump().OnReceiveMessage(result.Response, message.Frame)) {
        throw std::runtime_error("OnReceiveMessage indicated this is a new message when it was a post reply");
    }
}

void SendRawMessageHTTP(const Outgoing& message, int retryCount) {
    const HttpRequest request{
        .Url = ConfigurationVM::Settings().HttpRoot + "Services", .LBFlag = message.LBFlag, .PostData = message.Frame};
    Logging::Log(kArea, "Sending {}-byte message {} through http. lbFlag={} url={}", message.Frame.size(),
                 ToString(message.Type()), message.FlagForLog(), request.Url);
    request.StartRequest([message, retryCount, stopwatch = Stopwatch()](const HttpResult& result) {
        if (!result.ErrorMessage) {
            DeliverHttpReply(message, result, stopwatch.Elapsed());
            return;
        }
        const bool retry = result.ResponseCode == kGatewayTimeout;
        const std::string text = fmt::format("Request error: {} responseCode={} retry={}", *result.ErrorMessage,
                                             result.ResponseCode, LoggingVM::Bool(retry));
        Logging::Log(kArea, text);
        if (retry && retryCount < kMostRetries) {
            TimerVM::Delay("Messaging", (retryCount + 1) * kRetryStepMS,
                           [=] { SendRawMessageHTTP(message, retryCount + 1); });
        } else {
            message.Fail(text);
        }
    });
}

void Route(const Outgoing& message) {
    const auto type = ToString(message.Type());
    const bool socketOnly = ClientMessageHandler::IsSocketOnly(message.Type());
    // The socket ends at one server instance, so a frame for a particular one has to go by HTTP.
    if (message.CanUseSockets() && !DebugWords::Has("NoSocket") && Sockets::IsConnected() &&
        (socketOnly || !message.IsFlagged())) {
        Logging::Log(kArea, "Sending {}-byte message {} through socket.", message.Frame.size(), type);
        Sockets::SendMessage(SharedUtility::ByteArrayToHexString(message.Frame));
    } else if (socketOnly) {
        const std::string text =
            fmt::format("Socket-only message {} attempted to send while we're not connected to the socket.", type);
        Logging::Log(kArea, "{}  Failing. canUseSockets={} len={}", text, LoggingVM::Bool(message.CanUseSockets()),
                     message.Frame.size());
        message.Fail(text);
    } else if (!DebugWords::Has("NoMessages")) {
        SendRawMessageHTTP(message, 0);
    }
}

void Send(Outgoing message) {
    const NetworkSwitches& switches = NetworkSwitches::Get();
    if (switches.InternetDisabled) {
        TimerVM::Delay("MessagingInternetDisabled", kDisabledDelayMS,
                       std::bind_front(message.Fail, "InternetDisabled flag set"));
    } else if (!MessageBlocker::CanSendMessage()) {
        auto& queue = RunState<State>().QueuedMessages;
        queue.push_back(std::move(message));
        Logging::Log(kArea, "Can't send {} due to MessageBlocker, added to queue.  queue length={}",
                     ToString(queue.back().Type()), queue.size());
    } else if (!ConfigurationVM::HasServer()) {
        TimerVM::Delay("MessagingNoServer", 0, std::bind_front(message.Fail, "No server is set"));
    } else {
        if (switches.ForceLBFlagOpt) {
            message.LBFlag = switches.ForceLBFlagOpt;
        }
        Route(message);
    }
}

/// A failure is raised only once every message has had its turn.
void CheckQueue() {
    std::vector<Outgoing> queued = std::exchange(RunState<State>().QueuedMessages, {});
    if (!queued.empty()) {
        Logging::Log(kArea, "CheckQueue running {}", queued.size());
    }
    std::exception_ptr firstError;
    for (Outgoing& message : queued) {
        try {
            Send(std::move(message));
        } catch (...) {
            firstError = firstError ? firstError : std::current_exception();
        }
    }
    if (firstError) {
        std::rethrow_exception(firstError);
    }
}

}  // namespace

void Init() {
    MessagePump& pump = RunState<State>().Handler.Pump();
    pump.LogHandlerOpt = [](const std::string& line) { Logging::Log("MessagePump", line); };
    pump.MessagePumpError = [](const std::string& error, ByteSpan) {
        Logging::LogError("MessagePumpError", "MessagePump: " + error);
        return std::string();
    };
    MessageBlocker::SetDisableCallback(CheckQueue);
}

}  // namespace quorvel::Messaging
