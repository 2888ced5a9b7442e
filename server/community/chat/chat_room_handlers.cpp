#include "server/accounts/accounts.hpp"
#include "server/accounts/daily_room.hpp"
#include "server/community/chat/chat_rooms.hpp"
#include "server/community/community_handlers.hpp"
#include "server/net/handler_table.hpp"
#include "server/net/server_core.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/protocol/requests/chat_room_requests.hpp"
#include "shared/protocol/requests/pushed_messages.hpp"

namespace quorvel::server {
namespace {

/// Once the message is committed, every socket that hears its room is told of it.
void PushAfterCommit(Call& call, const ChatRoomMessage& message) {
    call.AfterCommit.push_back([&core = call.Server, message] {
        core.Sockets.Push(ChatRoomChannel(message.ChatRoomID),
                          Message::HandleChatRoomNewMessage.Frame(std::optional(message)));
    });
}

std::int64_t SendChatRoomMessage(Caller& who, int room, const std::string& text) {
    SpendDailyRoomOf(who, kChatOfAnAccount, kChatFromAnAddress, static_cast<std::int64_t>(text.size()));
    const ChatRoomMessage message = ChatRooms(who.Db).Post(who.ID, room, text);
    PushAfterCommit(who.Request, message);
    return message.ID;
}

void ChatRoomTimeout(Caller& who, int room, PlayerIDType player, TimeSpan duration) {
    PushAfterCommit(who.Request, ChatRooms(who.Db).TimeOut(who.ID, room, player, duration));
}

}  // namespace

void AddChatRoomHandlers(ServerCore& core) {
    HandlerTable& table = core.Handlers;
    table.On(Message::SendChatRoomMessageAsync, SendChatRoomMessage);
    table.OnReadWithOptionalLogin(Message::GetChatRoomAsync, [](Visitor& who, int room) {
        return std::optional(ChatRooms(who.Db).Read(who.ID, room));
    });
    table.On(Message::ChatRoomTimeoutAsync, ChatRoomTimeout);
    // Each reply tells a client which messages of the global room, and of its player's clan's room, are newer than
    // the last it knows of, for the rooms whose last message it says.
    core.ExtrasDown.emplace_back([&core](const HandleMessageContext& context, std::optional<PlayerIDType> signedIn,
                                         MessageExtrasDown& extras, bool) {
        const std::optional<std::int64_t> global = context.ExtrasUp.HighestKnownGlobalChatRoomMessageID;
        const std::optional<std::int64_t> clan =
            signedIn ? context.ExtrasUp.HighestKnownClanChatRoomMessageID : std::nullopt;
        if (!global && !clan) {
            return;
        }
        core.Db.ReadLatest([&](Transaction& db) {
            ChatRooms rooms(db);
            if (global) {
                extras.UnreadGlobalChatOpt = rooms.NewerThan(ChatRoomMessage::GlobalChatRoomID, *global);
            }
            if (clan) {
                const std::optional<Account> account = Accounts(db).Find(*signedIn);
                if (account && account->Player.ClanID) {
                    extras.UnreadClanChatOpt = rooms.NewerThan(account->Player.ClanID->GetValue(), *clan);
                }
            }
        });
    });
    core.Sockets.Allow("ChatRoom_",
                       [](Transaction& db, std::optional<PlayerIDType> player, const std::string& channel) {
                           const std::optional<int> room = SocketHub::ChannelNumber(channel, "ChatRoom_");
                           if (!room || !ChatRooms(db).MayRead(player, *room)) {
                               return std::optional(ErrorTypes::PermissionDenied);
                           }
                           return std::optional<ErrorTypes>();
                       });
}

}  // namespace quorvel::server
