#pragma once

#include <cstdint>
#include <optional>

#include "shared/protocol/messaging/message_extras.hpp"
#include "shared/protocol/messaging/message_frame.hpp"

namespace quorvel {

/// A message with which the other side opened an exchange.
struct HandleMessageContext {
    FrameHeader Header;
    MessageExtrasUp ExtrasUp;
};

/// What a `MessagePump` leaves to the end that it serves, client or server.
class IMessageHandler {
public:
    virtual ~IMessageHandler() = default;

    /// Throws a `ServerException` for a protocol version that this end does not speak.
    virtual void ValidateVersionIsInRange(std::uint16_t version) const = 0;
    /// Reads the arguments, acts on them and returns the reply frame, if there is one. What it throws is answered
    /// with an error reply.
    virtual std::optional<Bytes> HandleMessage(const HandleMessageContext& context, BinaryIO& arguments) = 0;
    /// Such a message is never answered, not even with an error.
    virtual bool MessageIsOneWay(const FrameHeader& header) const = 0;

    /// The extras for a message that this end sends.
    virtual MessageExtrasUp MakeExtrasUp() const { return {}; }
    /// The extras for a reply that this end sends.
    virtual std::optional<MessageExtrasDown> MakeExtrasDown(const HandleMessageContext&) { return std::nullopt; }
    /// The extras of a reply that this end received, before the request's callback runs.
    virtual void ReceiveExtrasDown(const MessageExtrasDown&) {}
};

}  // namespace quorvel
