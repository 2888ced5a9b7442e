#include <gmock/gmock.h>

#include "server/accounts/accounts.hpp"
#include "shared/foundation/app/constants.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/messages/pushed_message_types.hpp"
#include "shared/protocol/requests/chat_room_requests.hpp"
#include "shared/protocol/requests/connection_requests.hpp"
#include "shared/protocol/requests/pushed_messages.hpp"
#include "tests/server/server_fixture.hpp"

namespace quorvel::test {
namespace {

using testing::ElementsAre;
using testing::Field;

constexpr int kChatRoomGlobal = ChatRoomMessage::GlobalChatRoomID;

class ChatRooms : public ServerTest {
protected:
    void Change(PlayerIDType id, const std::function<void(Player&)>& change) {
        Core().Db.Write([&](server::Transaction& db) {
            server::Account account = server::Accounts(db).Get(id);
            change(account.Player);
            server::Accounts(db).Save(account);
        });
    }

    std::int64_t Say(const Account& who, int room, const std::string& text) {
        const auto reply = Client->Ask(Message::SendChatRoomMessageAsync, who.Login(), room, text);
        EXPECT_FALSE(reply.Error) << text;
        return reply.Value;
    }

    std::vector<std::string> Texts(const Auth& login, int room) {
        const auto reply = Client->Ask(Message::GetChatRoomAsync, login, room);
        EXPECT_FALSE(reply.Error);
        std::vector<std::string> texts;
        for (const ChatRoomMessage& message : reply.Value.value().Messages) {
            texts.push_back(message.Message);
        }
        return texts;
    }

    /// The next chat message pushed to the socket.
    static ChatRoomMessage NextMessage(SocketClient& socket) {
        const std::optional<Bytes> pushed = socket.NextPush();
        if (!pushed) {
            throw std::runtime_error("No chat message was pushed");
        }
        OpenedFrame frame(*pushed);
        EXPECT_EQ(frame.Header.Type, MessageTypes::ChatRoomNewMessage);
        MessageExtrasUp extras;
        frame.Reader.Bare(extras);
        return std::get<0>(Message::HandleChatRoomNewMessage.ReadArguments(frame.Reader)).value();
    }
};

TEST_F(ChatRooms, MessagesArePushedToEverySubscribedSocketAndKeptAsHistory) {
    const Account ann = MakeAccount("ann@example.org", "Ann");
    const Account bob = MakeAccount("bob@example.org", "Bob");
    SocketClient annSocket(Port(), ann.Cookie());
    SocketClient bobSocket(Port(), bob.Cookie());
    SocketClient guestSocket(Port());
    for (SocketClient* socket : {&annSocket, &bobSocket, &guestSocket}) {
        const auto refused = socket->Ask(Message::SubscribeAsync, std::vector<std::string>{"ChatRoom_0"});
        EXPECT_TRUE(refused.Value->empty());
    }

    const std::int64_t first = Say(ann, kChatRoomGlobal, "  hello <b>all</b>  ");
    const std::int64_t second = Say(bob, kChatRoomGlobal, "hi ann");
    EXPECT_GT(second, first);
    for (SocketClient* socket : {&annSocket, &bobSocket, &guestSocket}) {
        const ChatRoomMessage a = NextMessage(*socket);
        EXPECT_EQ(a.ID, first);
        EXPECT_EQ(a.Message, "hello <b>all</b>");  // trimmed, and otherwise as typed
        EXPECT_EQ(a.FromPlayerID, ann.ID);
        EXPECT_EQ(a.FromPlayerInfo->Name, "Ann");
        EXPECT_EQ(NextMessage(*socket).ID, second);
    }

    // A guest reads the room too, and is no moderator.
    const auto read = Client->Ask(Message::GetChatRoomAsync, Auth(), kChatRoomGlobal);
    EXPECT_THAT(read.Value->Messages,
                ElementsAre(Field(&ChatRoomMessage::ID, first), Field(&ChatRoomMessage::ID, second)));
    EXPECT_FALSE(read.Value->IsModerator);
    EXPECT_EQ(Client->Ask(Message::GetChatRoomAsync, ann.Login(), kChatRoomGlobal).Value->IsModerator, false);
}

TEST_F(ChatRooms, MessagesPostedTogetherReachEverySocketOnceInTheRoomsOrder) {
    // Posts sent at once are committed together and their pushes fanned out together; each socket must still hear
    // every message once, in the order of their ids.
    constexpr int kTalkers = 8;
    constexpr int kPostsEach = 6;
    std::vector<Account> talkers;
    std::vector<std::unique_ptr<SocketClient>> sockets;
    for (int i = 0; i < kTalkers; ++i) {
        talkers.push_back(MakeAccount(fmt::format("t{}@example.org", i), fmt::format("Talker {}", i)));
        sockets.push_back(std::make_unique<SocketClient>(Port(), talkers.back().Cookie()));
        ASSERT_TRUE(
            sockets.back()->Ask(Message::SubscribeAsync, std::vector<std::string>{"ChatRoom_0"}).Value->empty());
    }
    std::int32_t number = 100;
    for (int post = 0; post < kPostsEach; ++post) {
        for (int i = 0; i < kTalkers; ++i) {
            sockets[i]->SendFrame(RequestFrame(Message::SendChatRoomMessageAsync, ++number, talkers[i].Login(),
                                               kChatRoomGlobal, fmt::format("{} says {}", i, post)));
        }
    }
    for (const auto& socket : sockets) {
        std::vector<std::int64_t> ids;
        while (ids.size() < kTalkers * kPostsEach) {
            ids.push_back(NextMessage(*socket).ID);
        }
        EXPECT_TRUE(std::ranges::is_sorted(ids) && std::ranges::adjacent_find(ids) == ids.end())
            << testing::PrintToString(ids);
    }
    EXPECT_EQ(Texts(talkers[0].Login(), kChatRoomGlobal).size(), kTalkers * kPostsEach);
}

TEST_F(ChatRooms, HistoryHoldsTheLatestHundredOldestFirst) {
    // One player says more at once than the chat limit lets through.
    Settings.Limits = server::RateLimits::Off();
    Restart();
    const Account ann = MakeAccount("ann@example.org", "Ann");
    for (int i = 1; i <= Constants::MaxChatRoomMessages + 5; ++i) {
        Say(ann, kChatRoomGlobal, fmt::format("m{}", i));
    }
    const std::vector<std::string> texts = Texts(ann.Login(), kChatRoomGlobal);
    ASSERT_EQ(texts.size(), Constants::MaxChatRoomMessages);
    EXPECT_EQ(texts.front(), "m6");
    EXPECT_EQ(texts.back(), "m105");
}

TEST_F(ChatRooms, AClanRoomIsOnlyItsMembers) {
    const Account ann = MakeAccount("ann@example.org", "Ann");
    const Account bob = MakeAccount("bob@example.org", "Bob");
    Change(ann.ID, [](Player& player) { player.ClanID = ClanIDType(7); });
    Say(ann, 7, "clan only");
    EXPECT_THAT(Texts(ann.Login(), 7), ElementsAre("clan only"));

    EXPECT_TRUE(Client->Ask(Message::GetChatRoomAsync, bob.Login(), 7).Is(ErrorTypes::PermissionDenied));
    EXPECT_TRUE(Client->Ask(Message::GetChatRoomAsync, Auth(), 7).Is(ErrorTypes::PermissionDenied));
    EXPECT_TRUE(Client->Ask(Message::SendChatRoomMessageAsync, bob.Login(), 7, std::string("let me in"))
                    .Is(ErrorTypes::PermissionDenied));
    EXPECT_TRUE(Client->Ask(Message::SendChatRoomMessageAsync, Auth(), kChatRoomGlobal, std::string("anon"))
                    .Is(ErrorTypes::AuthFailed));

    SocketClient bobSocket(Port(), bob.Cookie());
    const auto refused = bobSocket.Ask(Message::SubscribeAsync, std::vector<std::string>{"ChatRoom_7", "ChatRoom_x"});
    EXPECT_EQ(refused.Value->size(), 2U);
    SocketClient annSocket(Port(), ann.Cookie());
    EXPECT_TRUE(annSocket.Ask(Message::SubscribeAsync, std::vector<std::string>{"ChatRoom_7"}).Value->empty());
}

TEST_F(ChatRooms, RefusesEmptyOverlongAndNamelessMessages) {
    const Account ann = MakeAccount("ann@example.org", "Ann");
    const Account nameless = MakeAccount("nobody@example.org", "Nobody");
    Change(nameless.ID, [](Player& player) { player.Name.reset(); });
    EXPECT_TRUE(Client->Ask(Message::SendChatRoomMessageAsync, ann.Login(), kChatRoomGlobal, std::string(" \t "))
                    .Is(ErrorTypes::ArgumentError));
    EXPECT_TRUE(Client->Ask(Message::SendChatRoomMessageAsync, ann.Login(), kChatRoomGlobal, std::string(1001, 'x'))
                    .Is(ErrorTypes::StringTooLong));
    EXPECT_FALSE(
        Client->Ask(Message::SendChatRoomMessageAsync, ann.Login(), kChatRoomGlobal, std::string(1000, 'x')).Error);
    EXPECT_TRUE(Client->Ask(Message::SendChatRoomMessageAsync, nameless.Login(), kChatRoomGlobal, std::string("hi"))
                    .Is(ErrorTypes::CannotChatInChatRoom));
}

TEST_F(ChatRooms, AModeratorTimesAPlayerOutAndTheNoticeNamesThem) {
    const Account mod = MakeAccount("mod@example.org", "Mod");
    const Account bob = MakeAccount("bob@example.org", "Bob");
    Change(mod.ID, [](Player& player) { player.Flags.Set(PlayerFlags::GlobalChatModerator, true); });
    Say(bob, kChatRoomGlobal, "spam");

    EXPECT_TRUE(
        Client->Ask(Message::ChatRoomTimeoutAsync, bob.Login(), kChatRoomGlobal, mod.ID, TimeSpan::FromMinutes(15))
            .Is(ErrorTypes::PermissionDenied));
    EXPECT_TRUE(
        Client->Ask(Message::ChatRoomTimeoutAsync, mod.Login(), kChatRoomGlobal, bob.ID, TimeSpan::FromDays(400))
            .Is(ErrorTypes::ArgumentError));
    SocketClient socket(Port(), mod.Cookie());
    socket.Ask(Message::SubscribeAsync, std::vector<std::string>{"ChatRoom_0"});
    EXPECT_FALSE(
        Client->Ask(Message::ChatRoomTimeoutAsync, mod.Login(), kChatRoomGlobal, bob.ID, TimeSpan::FromMinutes(15))
            .Error);
    const ChatRoomMessage notice = NextMessage(socket);
    EXPECT_EQ(notice.Type, ChatRoomMessageType::PlayerTimedOut);
    EXPECT_EQ(notice.FromPlayerID, bob.ID);

    const auto refused =
        Client->Ask(Message::SendChatRoomMessageAsync, bob.Login(), kChatRoomGlobal, std::string("more"));
    ASSERT_TRUE(refused.Is(ErrorTypes::CannotChatInChatRoom));
    EXPECT_THAT(refused.Error->ExtraInfo.value(), testing::HasSubstr("15 more minutes"));
    const auto read = Client->Ask(Message::GetChatRoomAsync, mod.Login(), kChatRoomGlobal).Value.value();
    EXPECT_TRUE(read.IsModerator.value());
    EXPECT_TRUE(read.TimedOutPlayers.contains(bob.ID));

    // A time-out of nothing lets the player speak again.
    Client->Ask(Message::ChatRoomTimeoutAsync, mod.Login(), kChatRoomGlobal, bob.ID, TimeSpan());
    Say(bob, kChatRoomGlobal, "sorry");
}

TEST_F(ChatRooms, RepliesTellOfGlobalMessagesNewerThanTheClientKnows) {
    const Account ann = MakeAccount("ann@example.org", "Ann");
    const std::int64_t first = Say(ann, kChatRoomGlobal, "one");
    const std::int64_t second = Say(ann, kChatRoomGlobal, "two");

    const auto extrasFor = [&](std::optional<std::int64_t> known) {
        BinaryIO writer = FrameHeader{Message::GetServerTimeAsync.Type, 99}.StartFrame();
        MessageExtrasUp up;
        up.HighestKnownGlobalChatRoomMessageID = known;
        writer.Bare(up);
        const PostClient::Answer answer = Client->Post(writer.TakeBytes());
        OpenedFrame reply(answer.Body);
        return reply.Reader.Read<std::optional<MessageExtrasDown>>();
    };
    EXPECT_FALSE(extrasFor(std::nullopt));
    EXPECT_THAT(extrasFor(first)->UnreadGlobalChatOpt.value(), ElementsAre(second));
    EXPECT_THAT(extrasFor(0)->UnreadGlobalChatOpt.value(), ElementsAre(first, second));
    EXPECT_TRUE(extrasFor(second)->UnreadGlobalChatOpt.value().empty());
}

TEST_F(ChatRooms, RepliesTellASignedInMemberOfTheirClansNewMessagesAndNoOneElse) {
    const Account ann = MakeAccount("ann@example.org", "Ann");
    const Account bob = MakeAccount("bob@example.org", "Bob");
    Change(ann.ID, [](Player& player) { player.ClanID = ClanIDType(7); });
    const std::int64_t first = Say(ann, 7, "one");
    const std::int64_t second = Say(ann, 7, "two");

    // The answer follows the extras whole, whatever they hold.
    const auto ask = [&](const Auth& login, std::optional<std::int64_t> known) {
        BinaryIO writer = FrameHeader{Message::GetChatRoomAsync.Type, 99}.StartFrame();
        MessageExtrasUp up;
        up.HighestKnownClanChatRoomMessageID = known;
        writer.Bare(up);
        writer.Write(login, 7);
        const PostClient::Answer answer = Client->Post(writer.TakeBytes());
        OpenedFrame reply(answer.Body);
        const auto extras = reply.Reader.Read<std::optional<MessageExtrasDown>>();
        const Reply<std::optional<GetChatRoomReturn>> read = ReadReply<std::optional<GetChatRoomReturn>>(answer.Body);
        return std::pair(extras, read);
    };
    const auto [told, read] = ask(ann.Login(), first);
    EXPECT_THAT(told.value().UnreadClanChatOpt.value(), ElementsAre(second));
    EXPECT_EQ(read.Value.value().Messages.size(), 2u);
    EXPECT_FALSE(ask(ann.Login(), std::nullopt).first.value().UnreadClanChatOpt);
    // Neither a player of another clan nor a login that fails is told of the room.
    const auto [other, refused] = ask(bob.Login(), 0);
    EXPECT_FALSE(other && other->UnreadClanChatOpt);
    EXPECT_TRUE(refused.Is(ErrorTypes::PermissionDenied));
    EXPECT_FALSE(ask(Auth(), 0).first);
}

}  // namespace
}  // namespace quorvel::test
