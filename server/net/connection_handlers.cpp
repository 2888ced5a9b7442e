#include "server/net/connection_handlers.hpp"

#include "server/net/handler_table.hpp"
#include "server/net/server_core.hpp"
#include "server/net/socket_connection.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/protocol/requests/connection_requests.hpp"

namespace quorvel::server {
namespace {

/// Longer names are refused unread.
constexpr std::size_t kLongestChannel = 200;

/// Each channel is granted or refused on its own; the reply names the refused ones. A request may name no more
/// channels than a socket may hear, and a channel past the socket's share is refused as one it may not hear, which
/// the client drops rather than asking again.
std::optional<Dictionary<std::string, ErrorTypes>> Subscribe(Guest& guest, const std::vector<std::string>& subIDs) {
    const std::shared_ptr<SocketConnection>& socket = guest.Request.From.Socket;
    Require(socket != nullptr, ErrorTypes::SocketOnly);
    if (subIDs.size() > SocketHub::kMostChannels) {
        throw ServerException(ErrorTypes::DenialOfService,
                              fmt::format("A socket follows at most {} channels", SocketHub::kMostChannels));
    }
    SocketHub& hub = guest.Request.Server.Sockets;
    Dictionary<std::string, ErrorTypes> refused;
    for (const std::string& channel : subIDs) {
        // Looked up only when the socket could hear it, so that a socket that hears its share costs no more.
        std::optional<ErrorTypes> refusal = channel.size() > kLongestChannel || !hub.HasRoomFor(*socket, channel)
                                                ? std::optional(ErrorTypes::PermissionDenied)
                                                : hub.Refusal(guest.Db, socket->Player(), channel);
        if (!refusal && hub.Subscribe(socket, channel) == SocketHub::Followed::TooMany) {
            refusal = ErrorTypes::PermissionDenied;
        }
        if (refusal) {
            refused.emplace(channel, *refusal);
        }
    }
    return refused;
}

void Unsubscribe(Guest& guest, const std::vector<std::string>& subIDs) {
    const std::shared_ptr<SocketConnection>& socket = guest.Request.From.Socket;
    Require(socket != nullptr, ErrorTypes::SocketOnly);
    for (const std::string& channel : subIDs) {
        guest.Request.Server.Sockets.Unsubscribe(*socket, channel);
    }
}

}  // namespace

void AddConnectionHandlers(HandlerTable& table) {
    table.OnRead(Message::GetServerTimeAsync, [](Guest&) { return TimeZk::UtcNow(); });
    table.OnRead(Message::SubscribeAsync, Subscribe);
    table.OnRead(Message::UnsubscribeAsync, Unsubscribe);
    table.OnRead(Message::GetSocketLogAsync, [](Caller& who) {
        Require(who.Request.From.Socket != nullptr, ErrorTypes::SocketOnly);
        return std::optional(who.Request.Server.Sockets.LogsOf(who.ID));
    });
    // A game's channel is told only to those who may hear it.
    table.OnRead(Message::GetSocketLogGameAsync, [](Caller& who, GameIDType game) {
        const std::string channel = fmt::format("Game.{}", game);
        SocketHub& hub = who.Request.Server.Sockets;
        if (const std::optional<ErrorTypes> refusal = hub.Refusal(who.Db, who.ID, channel)) {
            throw ServerException(*refusal);
        }
        return std::optional(hub.ChannelLog(channel));
    });
    // The ping's token has done its work by coming back.
    table.On(Message::PongAsync, [](Caller&, const std::string&) {});
}

}  // namespace quorvel::server
