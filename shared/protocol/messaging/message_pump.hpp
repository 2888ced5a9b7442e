#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "shared/foundation/errors/error_types_fwd.hpp"
#include "shared/protocol/messaging/message_handler.hpp"

namespace quorvel {

using ConnectionFailureCallback = std::function<void(const std::string& reason)>;

/// The transport. `lbFlag` names the server instance that the frame is meant for. A failure may be reported at once or
/// later. Frames hold passwords and tokens: never log one.
using SendRawMessage = std::function<void(Bytes frame, std::optional<std::string> lbFlag, ConnectionFailureCallback)>;

struct SentMessage;

/// A message being built: write the arguments, then hand it to `MessagePump::SendMessage`.
struct StartMessageReturn {
    BinaryIO Writer;
    std::shared_ptr<SentMessage> Sent;  ///< Null for a one-way message.
};

/// One end of a connection. It numbers outgoing requests, matches replies to them, gives up on those that wait too
/// long, and passes every other frame to its handler. Callbacks and hooks run outside its lock.
class MessagePump {
public:
    /// Gets the reply's reader, standing at the status byte.
    using ReplyCallback = std::function<void(BinaryIO& body)>;

    MessagePump(IMessageHandler& handler, SendRawMessage send, std::int32_t lastMessageNumber = 1);

    std::function<void(const std::string& line)> LogHandlerOpt;
    /// Gives a prefix, such as a ticket number, for the details of an unexpected failure.
    std::function<std::string(const std::string& error, ByteSpan frame)> MessagePumpError;

    /// Exactly one of the two callbacks will run, once.
    StartMessageReturn StartMessage(MessageType type, ReplyCallback onReply, ConnectionFailureCallback onFailure);
    StartMessageReturn StartOneWayMessage(MessageType type) const;
    void SendMessage(StartMessageReturn message, std::optional<std::string> lbFlag = std::nullopt) const;

    /// A writer for the reply to a message, standing at the status byte.
    BinaryIO StartReply(const HandleMessageContext& context) const;
    /// Nothing for a one-way message.
    std::optional<Bytes> BuildErrorReply(const HandleMessageContext& context, ErrorTypes type,
                                         const std::optional<std::string>& details) const;

    /// Handles one frame and returns what to send back, if anything. A transport that knows which request the frame
    /// answers, as HTTP does, passes that request as `replyTo`. An unreadable reply fails its request and then throws.
    std::optional<Bytes> OnReceiveMessage(ByteSpan frame, ByteSpan replyTo = {});

    /// Fails the requests that have waited longer than this. Call it about once a second.
    void CancelTimedOutReplies(int timeoutInSeconds);
    int NumRepliesWaitingOn() const;

private:
    StartMessageReturn Start(const FrameHeader& header) const;
    std::int32_t AddNewMessageNumberToQueue(std::shared_ptr<SentMessage> sent);
    std::shared_ptr<SentMessage> TakeFromQueue(std::int32_t number);

    void HandleReply(OpenedFrame& reply, SentMessage& sent);
    void HandleCorruptReply(ByteSpan frame, ByteSpan replyTo);
    std::optional<Bytes> HandleNewMessage(OpenedFrame& message, ByteSpan frame);
    std::optional<Bytes> AnswerFailure(const HandleMessageContext& context, ByteSpan frame) const;
    void Log(const std::string& text) const;

    IMessageHandler& _handler;
    SendRawMessage _send;
    mutable std::mutex _mutex;
    std::int32_t _messageNumber;
    std::map<std::int32_t, std::shared_ptr<SentMessage>> _messageQueue;
};

}  // namespace quorvel
