#include "shared/protocol/messaging/client_message_handler.hpp"

#include <algorithm>
#include <array>

#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/foundation/messages/connection_message_types.hpp"
#include "shared/foundation/messages/idle_message_types.hpp"
#include "shared/foundation/messages/message_type.hpp"
#include "shared/foundation/messages/pushed_message_types.hpp"

namespace quorvel {
namespace {

using namespace MessageTypes;

constexpr std::array kSocketOnly{Subscribe,      Unsubscribe,      GetSocketLog,
                                 KelvBattleJoin, KelvBattleAttack, KelvBattleWaitingForStart};
constexpr std::array kPushed{PubTest,     GameUpdated,          ChatRoomNewMessage,
                             GenericDown, KelvBattleUpdated,    KelvBattleAttacked,
                             Ping,        ClanWarTimeslotUpdate};

ClientMessageHandler* current = nullptr;

}  // namespace

ClientMessageHandler::ClientMessageHandler(SendRawMessage send)
    : _pump(*this, std::move(send)), _outer(std::exchange(current, this)) {}

ClientMessageHandler::~ClientMessageHandler() {
    current = _outer;
}

ClientMessageHandler& ClientMessageHandler::Current() {
    if (!current) {
        throw InvalidOperationException("Please subscribe to SendRawMessage");
    }
    return *current;
}

bool ClientMessageHandler::IsSocketOnly(MessageType type) {
    return std::ranges::count(kSocketOnly, type) > 0;
}

void ClientMessageHandler::SetListener(MessageType type, LifetimeToken owner, std::function<void(BinaryIO&)> listener) {
    _listeners[type] = {std::move(owner), std::move(listener)};
}

void ClientMessageHandler::ValidateVersionIsInRange(std::uint16_t version) const {
    if (version != Serializer::CurrentVersion) {
        throw ServerException(version < Serializer::CurrentVersion ? ErrorTypes::ClientOutOfDate
                                                                   : ErrorTypes::ClientVersionTooHigh);
    }
}

std::optional<Bytes> ClientMessageHandler::HandleMessage(const HandleMessageContext& context, BinaryIO& arguments) {
    const MessageType type = context.Header.Type;
    if (std::ranges::count(kPushed, type) == 0) {
        throw CorruptMessageException(fmt::format("Unknown message: {}", static_cast<int>(type)));
    }
    // A copy, because the callback may replace itself.
    const Listener listener = _listeners[type];
    if (!listener.Owner.Alive()) {
        _listeners.erase(type);
        throw ServerException(ErrorTypes::MessageNotHandled);
    }
    listener.Callback(arguments);
    return std::nullopt;
}

void ClientMessageHandler::ReceiveExtrasDown(const MessageExtrasDown& extras) {
    if (ProcessExtrasDown) {
        ProcessExtrasDown(extras);
    }
}

}  // namespace quorvel
