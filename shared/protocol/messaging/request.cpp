#include "shared/protocol/messaging/request.hpp"

#include "shared/protocol/messaging/client_message_handler.hpp"

namespace quorvel::requests {
namespace {

std::optional<std::string> LBFlagFor(const Destination& destination, const ClientMessageHandler& client) {
    if (destination.Game && client.LBFlagForGame) {
        return client.LBFlagForGame(*destination.Game);
    }
    return destination.LBFlag;
}

void DeliverError(const ResultHandler& handler, ServerException error) {
    bool delivered = false;
    handler(std::move(error), nullptr, delivered);
}

/// A body that cannot be read reaches the callback as an error, and is then thrown so that it gets reported.
void DeliverReply(const ResultHandler& handler, BinaryIO& body) {
    bool delivered = false;
    try {
        if (body.Read<std::uint8_t>() == kErrorStatus) {
            handler(ServerException::DeserializeBinary(body), nullptr, delivered);
        } else {
            handler(std::nullopt, &body, delivered);
        }
    } catch (const std::exception& error) {
        if (!delivered) {
            DeliverError(handler, ServerException(ErrorTypes::IncompleteMessage,
                                                  fmt::format("Unreadable reply: {}", error.what())));
        }
        throw;
    }
}

}  // namespace

void Send(MessageType type, const Destination& destination, const ArgumentWriter& arguments, ResultHandler handler) {
    ClientMessageHandler& client = ClientMessageHandler::Current();
    const auto shared = std::make_shared<const ResultHandler>(std::move(handler));
    StartMessageReturn message = client.Pump().StartMessage(
        type, [shared](BinaryIO& body) { DeliverReply(*shared, body); },
        [shared](const std::string& reason) {
            DeliverError(*shared, ServerException(ErrorTypes::CouldNotConnect, "ConnFailure: " + reason, RetryData()));
        });
    arguments(message.Writer);
    client.Pump().SendMessage(std::move(message), LBFlagFor(destination, client));
}

void SendOneWay(MessageType type, const Destination& destination, const ArgumentWriter& arguments) {
    ClientMessageHandler& client = ClientMessageHandler::Current();
    StartMessageReturn message = client.Pump().StartOneWayMessage(type);
    arguments(message.Writer);
    client.Pump().SendMessage(std::move(message), LBFlagFor(destination, client));
}

void Listen(MessageType type, const Lifetime& owner, std::function<void(BinaryIO&)> listener) {
    ClientMessageHandler::Current().SetListener(type, owner.Token(), std::move(listener));
}

BinaryIO StartPush(MessageType type) {
    BinaryIO writer = FrameHeader{type}.StartFrame();
    MessageExtrasUp extras;
    writer.Bare(extras);
    return writer;
}

}  // namespace quorvel::requests
