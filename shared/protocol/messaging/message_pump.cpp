#include "shared/protocol/messaging/message_pump.hpp"

#include <algorithm>
#include <atomic>
#include <exception>
#include <system_error>
#include <vector>

#include "shared/foundation/bytes/bytes.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/exception_report.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/foundation/messages/message_type.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/foundation/time/time_text.hpp"

namespace quorvel {

/// A request that waits for its reply.
struct SentMessage {
    MessagePump::ReplyCallback Callback;
    ConnectionFailureCallback FailureCallback;
    DateTime Created = TimeZk::Now();
    Stopwatch Age;
    bool Cancelled = false;
    std::atomic_flag Settled;

    void CallSuccess(BinaryIO& body) {
        if (!Settled.test_and_set()) {
            FailureCallback = nullptr;
            std::exchange(Callback, nullptr)(body);
        }
    }

    void CallConnectionFailure(const std::string& reason) {
        if (!Settled.test_and_set()) {
            Callback = nullptr;
            std::exchange(FailureCallback, nullptr)(reason);
        }
    }
};

namespace {

/// A request that timed out is remembered this long, so that its late reply is still known for one.
constexpr TimeSpan kRememberCancelledFor = TimeSpan::FromMinutes(10);

bool IsTimeout(const std::exception& error) {
    const auto* systemError = dynamic_cast<const std::system_error*>(&error);
    return systemError && systemError->code() == std::errc::timed_out;
}

/// The body is left out because it may hold a sign-in token.
std::string DescribeCorruptReply(ByteSpan frame, std::int32_t requestNumber) {
    const ByteSpan header = frame.first(std::min(frame.size(), FrameHeader::kSize));
    const std::string number =
        header.size() == FrameHeader::kSize ? fmt::to_string(OpenedFrame(frame).Header.Number) : "";
    return fmt::format("Corrupt reply.  messageNumber={} origMessageNumber={} length={} header={}", number,
                       requestNumber, frame.size(), SharedUtility::ByteArrayToHexString(header));
}

}  // namespace

MessagePump::MessagePump(IMessageHandler& handler, SendRawMessage send, std::int32_t lastMessageNumber)
    : _handler(handler), _send(std::move(send)), _messageNumber(lastMessageNumber) {}

StartMessageReturn MessagePump::StartMessage(MessageType type, ReplyCallback onReply,
                                             ConnectionFailureCallback onFailure) {
    const auto sent = std::make_shared<SentMessage>();
    sent->Callback = std::move(onReply);
    sent->FailureCallback = std::move(onFailure);
    const std::int32_t number = AddNewMessageNumberToQueue(sent);
    Log(fmt::format("Creating message {}", number));

    StartMessageReturn message = Start({type, number});
    message.Sent = sent;
    return message;
}

StartMessageReturn MessagePump::StartOneWayMessage(MessageType type) const {
    return Start({type, FrameHeader::kOneWayNumber});
}

StartMessageReturn MessagePump::Start(const FrameHeader& header) const {
    StartMessageReturn message{header.StartFrame()};
    MessageExtrasUp extras = _handler.MakeExtrasUp();
    message.Writer.Bare(extras);
    return message;
}

void MessagePump::SendMessage(StartMessageReturn message, std::optional<std::string> lbFlag) const {
    if (!_send) {
        throw InvalidOperationException("Please subscribe to SendRawMessage");
    }
    _send(message.Writer.TakeBytes(), std::move(lbFlag), [sent = message.Sent](const std::string& reason) {
        if (sent) {
            sent->CallConnectionFailure(reason);
        }
    });
}

BinaryIO MessagePump::StartReply(const HandleMessageContext& context) const {
    BinaryIO writer = context.Header.ForReply().StartFrame();
    writer.Write(_handler.MakeExtrasDown(context));
    return writer;
}

std::optional<Bytes> MessagePump::BuildErrorReply(const HandleMessageContext& context, ErrorTypes type,
                                                  const std::optional<std::string>& details) const {
    const ServerException error(type, details ? std::optional(ToString(type) + ": " + *details) : std::nullopt);
    if (_handler.MessageIsOneWay(context.Header)) {
        Log(fmt::format("Dropped message of type {}: {}", ToString(context.Header.Type), error.what()));
        return std::nullopt;
    }
    BinaryIO writer = StartReply(context);
    writer.Write(kErrorStatus);
    error.SerializeBinary(writer);
    return writer.TakeBytes();
}

std::optional<Bytes> MessagePump::OnReceiveMessage(ByteSpan frame, ByteSpan replyTo) {
    if (!replyTo.empty() && frame.size() < FrameHeader::kSize) {
        HandleCorruptReply(frame, replyTo);
        return std::nullopt;
    }
    OpenedFrame opened(frame);
    if (const auto sent = TakeFromQueue(opened.Header.Number)) {
        HandleReply(opened, *sent);
    } else if (!replyTo.empty()) {
        HandleCorruptReply(frame, replyTo);
    } else {
        return HandleNewMessage(opened, frame);
    }
    return std::nullopt;
}

void MessagePump::HandleReply(OpenedFrame& reply, SentMessage& sent) {
    Log(fmt::format("Read message {}. It's a reply to a message we originated", reply.Header.Number));
    try {
        if (reply.Reader.Read<std::uint8_t>() == 1) {
            MessageExtrasDown extras;
            reply.Reader.Bare(extras);
            _handler.ReceiveExtrasDown(extras);
        }
    } catch (const std::exception& error) {
        sent.CallConnectionFailure(fmt::format("Unreadable reply extras: {}", error.what()));
        throw;
    }
    if (sent.Cancelled) {
        Log(fmt::format("Got a reply for a cancelled message, {}. Not calling callback", reply.Header.Number));
        return;
    }
    // The result is in the version that was asked for, whatever the reply's header says.
    BinaryIO body = BinaryIO::Reader(reply.Reader.Unread());
    sent.CallSuccess(body);
}

void MessagePump::HandleCorruptReply(ByteSpan frame, ByteSpan replyTo) {
    const std::int32_t requestNumber = OpenedFrame(replyTo).Header.Number;
    const std::string description = DescribeCorruptReply(frame, requestNumber);
    Log(description);
    const auto sent = TakeFromQueue(requestNumber);
    if (!sent) {
        Log("No message found for origMessageNumber either, ignoring");
        return;
    }
    sent->CallConnectionFailure(description);
    throw CorruptMessageException(description);
}

std::optional<Bytes> MessagePump::HandleNewMessage(OpenedFrame& message, ByteSpan frame) {
    Log(fmt::format("Read message {}. It's a new message from the other side", message.Header.Number));
    HandleMessageContext context{message.Header};
    try {
        _handler.ValidateVersionIsInRange(message.Header.Version);
        message.Reader.Bare(context.ExtrasUp);
        return _handler.HandleMessage(context, message.Reader);
    } catch (const std::exception&) {
        return AnswerFailure(context, frame);
    }
}

/// Turns the exception that is being handled into an error reply.
std::optional<Bytes> MessagePump::AnswerFailure(const HandleMessageContext& context, ByteSpan frame) const {
    try {
        throw;
    } catch (const std::bad_alloc&) {
        return BuildErrorReply(context, ErrorTypes::OutOfMemory, std::nullopt);
    } catch (const EndOfDataException& error) {
        return BuildErrorReply(context, ErrorTypes::IncompleteMessage, SharedUtility::FormatException(error));
    } catch (const FormatError& error) {
        // A frame whose bytes are not what its message holds, like one cut short, is the sender's fault.
        return BuildErrorReply(context, ErrorTypes::IncompleteMessage, SharedUtility::FormatException(error));
    } catch (const ServerException& error) {
        return BuildErrorReply(context, error.ErrorType, error.ExtraInfo);
    } catch (const ProtocolException&) {
        throw;
    } catch (const std::exception& error) {
        if (IsTimeout(error)) {
            return BuildErrorReply(context, ErrorTypes::ServerTimeout, "TimeoutException");
        }
        const std::string text = SharedUtility::FormatException(error);
        if (ContainsText(text, "Connection establishment timeout")) {
            return BuildErrorReply(context, ErrorTypes::ServerTimeout, text);
        }
        const std::string prefix = MessagePumpError ? MessagePumpError(text, frame) : "";
        return BuildErrorReply(context, ErrorTypes::ServerError, prefix + " " + text);
    }
}

void MessagePump::CancelTimedOutReplies(int timeoutInSeconds) {
    std::vector<std::pair<std::int32_t, std::shared_ptr<SentMessage>>> timedOut;
    {
        const std::scoped_lock lock(_mutex);
        std::erase_if(_messageQueue, [](const auto& entry) {
            return entry.second->Cancelled && entry.second->Age.Elapsed() > kRememberCancelledFor;
        });
        for (const auto& [number, sent] : _messageQueue) {
            if (!sent->Cancelled && sent->Age.Elapsed() > TimeSpan::FromSeconds(timeoutInSeconds)) {
                sent->Cancelled = true;
                timedOut.emplace_back(number, sent);
            }
        }
    }

    // Callbacks often raise the error they are given, which must not leave the others waiting for ever.
    std::exception_ptr firstError;
    for (const auto& [number, sent] : timedOut) {
        Log(fmt::format("Timing out {}.  Created={}", number, ToString(sent->Created)));
        try {
            sent->CallConnectionFailure("CancelTimedOutReplies");
        } catch (...) {
            firstError = firstError ? firstError : std::current_exception();
        }
    }
    if (firstError) {
        std::rethrow_exception(firstError);
    }
}

int MessagePump::NumRepliesWaitingOn() const {
    const std::scoped_lock lock(_mutex);
    return static_cast<int>(
        std::ranges::count_if(_messageQueue, [](const auto& entry) { return !entry.second->Cancelled; }));
}

std::int32_t MessagePump::AddNewMessageNumberToQueue(std::shared_ptr<SentMessage> sent) {
    const std::scoped_lock lock(_mutex);
    _messageNumber = _messageNumber == std::numeric_limits<std::int32_t>::max() ? 1 : _messageNumber + 1;
    Assert::Fatal(_messageQueue.emplace(_messageNumber, std::move(sent)).second, "Queue already contains {}",
                  _messageNumber);
    return _messageNumber;
}

std::shared_ptr<SentMessage> MessagePump::TakeFromQueue(std::int32_t number) {
    const std::scoped_lock lock(_mutex);
    const auto entry = _messageQueue.extract(number);
    return entry ? entry.mapped() : nullptr;
}

void MessagePump::Log(const std::string& text) const {
    if (LogHandlerOpt) {
        LogHandlerOpt(fmt::format("{} NumRepliesWaitingOn={}", text, NumRepliesWaitingOn()));
    }
}

}  // namespace quorvel
