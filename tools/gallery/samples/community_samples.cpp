#include "client/screens/community/chat/chat_room.hpp"
#include "engine/controls/button.hpp"
#include "shared/protocol/requests/chat_room_requests.hpp"
#include "tests/support/client/test_client.hpp"
#include "tests/support/model/builders.hpp"
#include "tools/gallery/sample.hpp"

namespace quorvel::gallery {
namespace {

using test::Driver;
using test::Pid;
using test::TestClient;

ChatRoomMessage Said(std::int64_t id, int from, std::string name, int color, std::string text) {
    return {.ChatRoomID = ChatRoomMessage::GlobalChatRoomID,
            .Date = DateTime::Utc({2026, 3, 14, 20, 0}) + TimeSpan::FromMinutes(static_cast<double>(id) * 3),
            .FromPlayerID = Pid(from),
            .FromPlayerInfo =
                PlayerInfo2{.Name = std::move(name), .Level = 10 + from, .ColorOpt = GameColor::FromIndex(color)},
            .ID = id,
            .Message = std::move(text)};
}

GetChatRoomReturn GlobalRoom() {
    GetChatRoomReturn room;
    room.Messages = {
        Said(101, 2, "Björn Järvinen", 3, "Anyone up for a 3v3 on the big continent map tonight?"),
        Said(102, 3, "美咲", 7, "よろしく！ I can play after 21:00."),
        Said(103, 4, "Oleg", 12,
             "Rules of the ladder are here: https://quorvel.example/forum/ladder-rules, read them first"),
        Said(104, 2, "Björn Järvinen", 3, "<b>bold</b> claims need </noparse>[url]proof[/url]"),
        Said(105, 1, "Ada", 1, "Count me in. Invite me when the game is up."),
    };
    ChatRoomMessage notice{.ChatRoomID = 0,
                           .Date = DateTime::Utc({2026, 3, 14, 20, 30}),
                           .ID = 106,
                           .Message = "Created open game Continents 3v3",
                           .Type = ChatRoomMessageType::SystemEvent};
    room.Messages.push_back(notice);
    return room;
}

const Sample kChatRoom("community/chat-room", [](Driver& ui) {
    auto& client = ui.Keep<TestClient>(ui);
    client.SignInAs(1, "Ada");
    ChatRoom::OpenIfClosed(client.Stack());
    client.Server.Take(Message::GetChatRoomAsync).Answer(std::optional(GlobalRoom()));
    client.Settle();
});

const Sample kChatRoomNoClan("community/chat-room-clan", [](Driver& ui) {
    auto& client = ui.Keep<TestClient>(ui);
    client.SignInAs(1, "Ada");
    ChatRoom::OpenIfClosed(client.Stack());
    client.Server.Take(Message::GetChatRoomAsync).Answer(std::optional(GlobalRoom()));
    client.Settle();
    ui.Click(ChatRoom::Of(client.Stack())->ClanChatTab);
    client.Settle();
});

}  // namespace
}  // namespace quorvel::gallery
