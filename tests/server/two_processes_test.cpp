#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include "shared/protocol/messaging/message_extras.hpp"
#include "shared/protocol/requests/chat_room_requests.hpp"
#include "shared/protocol/requests/connection_requests.hpp"
#include "shared/protocol/requests/forum_requests.hpp"
#include "shared/protocol/requests/pushed_messages.hpp"
#include "shared/protocol/requests/sign_in_requests.hpp"
#include "tests/support/game_server/server_process.hpp"
#include "tests/support/game_server/test_database.hpp"
#include "tests/support/game_server/wire_client.hpp"
#include "tests/support/paths.hpp"

// Two server processes on one database, as two of a farm: a push that one makes reaches the sockets that either
// holds, once.

namespace quorvel::test {
namespace {

constexpr int kHelpForum = 11;

struct Player {
    std::string Email;
    std::string Token;

    Auth Login() const { return EncodedAuth(Email, Token); }
    std::string Cookie() const { return Email + "|" + Token; }
};

Player SignUp(PostClient& client, const std::string& email, const std::string& name) {
    auto reply = client.Ask(Message::SignUpAsync, email, std::optional<std::string>(), name, GameColor{3},
                            std::string("correct horse"), std::optional<std::string>(), Platform::Tests,
                            std::optional<std::string>(), std::optional<std::string>(), std::optional<Bytes>());
    return {email, reply.Require().AuthToken};
}

/// What the pushes that reach the socket within `wait` say, each as its type and its text: a chat line's text, or a
/// notice's subject.
std::vector<std::string> Pushed(SocketClient& socket, std::chrono::milliseconds wait) {
    std::vector<std::string> said;
    while (const std::optional<Bytes> pushed = socket.NextPush(wait)) {
        OpenedFrame frame(*pushed);
        MessageExtrasUp extras;
        frame.Reader.Bare(extras);
        if (frame.Header.Type == MessageType::ChatRoomNewMessage) {
            said.push_back("chat " +
                           std::get<0>(Message::HandleChatRoomNewMessage.ReadArguments(frame.Reader)).value().Message);
        } else if (frame.Header.Type == MessageType::GenericDown) {
            const auto json =
                nlohmann::json::parse(std::get<0>(Message::HandleGenericDown.ReadArguments(frame.Reader)));
            said.push_back(json.contains("Subject") ? "notice " + json.at("Subject").get<std::string>()
                                                    : json.at("command").get<std::string>());
        }
    }
    return said;
}

TEST(TwoProcesses, ChatAndNoticesReachTheSocketsOfBothOnce) {
    if (!OnPostgres()) {
        GTEST_SKIP() << "two processes share a database only on PostgreSQL";
    }
    const TempDir data;
    ServerProcess first(data.Path(), {"--no-rate-limits", "--instance", "quorvel-1"});
    ServerProcess second(data.Path(), {"--no-rate-limits", "--instance", "quorvel-2"});
    PostClient toFirst(first.Port());
    PostClient toSecond(second.Port());
    for (PostClient* client : {&toFirst, &toSecond}) {
        EXPECT_EQ(client->Get("/health").Status, 200);
    }

    const Player ann = SignUp(toFirst, "ann@example.org", "Ann");
    const Player bob = SignUp(toSecond, "bob@example.org", "Bob");
    SocketClient annOnSecond(second.Port(), ann.Cookie());
    SocketClient bobOnFirst(first.Port(), bob.Cookie());
    for (SocketClient* socket : {&annOnSecond, &bobOnFirst}) {
        ASSERT_TRUE(socket->Ask(Message::SubscribeAsync, std::vector<std::string>{"ChatRoom_0"}).Value->empty());
    }

    // Each says something on the process that holds the other's socket, and then on their own.
    for (const auto& [who, client, text] : {std::tuple(&ann, &toFirst, "one"), std::tuple(&bob, &toSecond, "two"),
                                            std::tuple(&ann, &toSecond, "three"), std::tuple(&bob, &toFirst, "four")}) {
        ASSERT_FALSE(client->Ask(Message::SendChatRoomMessageAsync, who->Login(), 0, std::string(text)).Error);
    }
    // A notice goes to a player's sockets wherever they are held: Ann watches her thread, and Bob replies.
    const auto thread = toSecond.Ask(Message::CreateForumThreadAsync, ann.Login(), kHelpForum, std::string("Openings"),
                                     std::string("First"));
    ASSERT_FALSE(thread.Error);
    ASSERT_FALSE(toSecond.Ask(Message::WatchForumThreadAsync, ann.Login(), thread.Value, true).Error);
    ASSERT_FALSE(toFirst.Ask(Message::CreatePostAsync, bob.Login(), thread.Value, std::string("Second")).Error);

    const std::vector<std::string> chat = {"chat one", "chat two", "chat three", "chat four"};
    std::vector<std::string> toAnn = chat;
    toAnn.emplace_back("notice Bob replied to the thread Openings");
    // What comes through the other process comes a moment later than what was made beside the socket, but once.
    EXPECT_THAT(Pushed(annOnSecond, std::chrono::seconds(2)), testing::UnorderedElementsAreArray(toAnn));
    EXPECT_THAT(Pushed(bobOnFirst, std::chrono::milliseconds(500)), testing::UnorderedElementsAreArray(chat));
}

TEST(TwoProcesses, AProcessSetsTheLoadBalancersCookieToItsOwnName) {
    const TempDir data;
    ServerProcess server(data.Path(), {"--instance", "quorvel-3"});
    PostClient client(server.Port());
    const PostClient::Answer answer =
        client.Post(RequestFrame(Message::SignInAsync, 2, Auth(EncodedAuth("nobody@example.org", "x")), false, false,
                                 false, Platform::Tests, std::optional<PlayerIDType>()));
    EXPECT_THAT(answer.SetCookie, testing::StartsWith("AWSELB=quorvel-3;"));
    EXPECT_EQ(client.Get("/health").Status, 200);
}

}  // namespace
}  // namespace quorvel::test
