#include "shared/protocol/messaging/request.hpp"

#include "shared/foundation/errors/error_types.hpp"
#include "shared/protocol/messaging/client_message_handler.hpp"

namespace quorvel::requests {
namespace {

std::optional<std::string> LBFlagFor(const Destination& destination, const ClientMessageHandler& client) {
    if (destination.Game && client.LBFlagForGame) {
        return client.LBFlagForGame(*destination.Game);
    }
    return destination.LBFlag;
}

/// A body that cannot be read reaches the callback as an error, and is then thrown so that it gets reported.
void DeliverReply(ResultHandler& handler, BinaryIO& body) {
    std::optional<ServerException> refusal;
    try {
        if (body.Read<std::uint8_t>() == kErrorStatus) {
            refusal = ServerException::DeserializeBinary(body);
        } else {
            handler.ReadResult(body);
        }
    } catch (const std::exception& error) {
        handler.Deliver(
            ServerException(ErrorTypes::IncompleteMessage, fmt::format("Unreadable reply: {}", error.what())));
        throw;
    }
    if (refusal) {
        if (const auto& heard = ClientMessageHandler::Current().RefusalReceived) {
            heard(*refusal);
        }
    }
    handler.Deliver(std::move(refusal));
}

}  // namespace

void Send(MessageType type, const Destination& destination, ArgumentWriter arguments,
          std::unique_ptr<ResultHandler> handler) {
    ClientMessageHandler& client = ClientMessageHandler::Current();
    const std::shared_ptr<ResultHandler> shared = std::move(handler);
    StartMessageReturn message = client.Pump().StartMessage(
        type, [shared](BinaryIO& body) { DeliverReply(*shared, body); },
        [shared](const std::string& reason) {
            shared->Deliver(ServerException(ErrorTypes::CouldNotConnect, "ConnFailure: " + reason, RetryData()));
        });
    arguments(message.Writer);
    client.Pump().SendMessage(std::move(message), LBFlagFor(destination, client));
}

void SendOneWay(MessageType type, const Destination& destination, ArgumentWriter arguments) {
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
