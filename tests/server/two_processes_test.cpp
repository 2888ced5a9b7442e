#include <thread>

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include "shared/foundation/messages/pushed_message_types.hpp"
#include "shared/protocol/messaging/message_extras.hpp"
#include "shared/protocol/requests/chat_room_requests.hpp"
#include "shared/protocol/requests/connection_requests.hpp"
#include "shared/protocol/requests/forum_requests.hpp"
#include "shared/protocol/requests/pushed_messages.hpp"
#include "shared/protocol/requests/sign_in_requests.hpp"
#include "tests/server/server_fixture.hpp"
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
        if (frame.Header.Type == MessageTypes::ChatRoomNewMessage) {
            said.push_back("chat " +
                           std::get<0>(Message::HandleChatRoomNewMessage.ReadArguments(frame.Reader)).value().Message);
        } else if (frame.Header.Type == MessageTypes::GenericDown) {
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

/// The versions of the frames that the server pushes to the socket within `wait`, with what each says.
std::vector<std::pair<std::uint16_t, std::string>> PushedWithVersions(SocketClient& socket,
                                                                      std::chrono::milliseconds wait) {
    std::vector<std::pair<std::uint16_t, std::string>> pushed;
    while (const std::optional<Bytes> frame = socket.NextPush(wait)) {
        OpenedFrame opened(*frame);
        pushed.emplace_back(opened.Header.Version, std::string());
        MessageExtrasUp extras;
        opened.Reader.Bare(extras);
        if (opened.Header.Type == MessageTypes::ChatRoomNewMessage) {
            pushed.back().second =
                "chat " + std::get<0>(Message::HandleChatRoomNewMessage.ReadArguments(opened.Reader)).value().Message;
        } else if (opened.Header.Type == MessageTypes::GenericDown) {
            pushed.back().second = "notice";
        }
    }
    return pushed;
}

// While a farm is upgraded one process at a time, its devices speak two versions: each hears every push at its own,
// whichever process made it and whichever holds its socket; a socket that is pushed to before its device has sent
// anything hears it at once, at the oldest version that the farm reads.
TEST(TwoProcesses, EveryDeviceHearsEveryPushAtItsOwnVersion) {
    if (!OnPostgres()) {
        GTEST_SKIP() << "two processes share a database only on PostgreSQL";
    }
    constexpr std::uint16_t kOld = Serializer::CurrentVersion;
    constexpr std::uint16_t kNew = kOld + 1;
    const TempDir data;
    ServerProcess older(data.Path(), {"--no-rate-limits", "--instance", "quorvel-1"});
    ServerProcess newer(data.Path(),
                        {"--no-rate-limits", "--instance", "quorvel-2", "--records-version", std::to_string(kNew)},
                        BuildDir() / "bin/quorvel-server-next");
    PostClient toOlder(older.Port());
    PostClient toNewer(newer.Port());
    const Player ann = SignUp(toOlder, "ann@example.org", "Ann");
    const Player bob = SignUp(toNewer, "bob@example.org", "Bob");
    const Player cat = SignUp(toNewer, "cat@example.org", "Cat");

    // Ann's device is of the old version on the old process, Bob's of the old one on the new process, and Cat's of
    // the new one on the new process.
    SocketClient annOld(older.Port(), ann.Cookie());
    SocketClient bobOld(newer.Port(), bob.Cookie());
    SocketClient catNew(newer.Port(), cat.Cookie());
    catNew.Speak(kNew);
    // Cat watches a thread that Bob answers before her socket has said anything.
    const auto thread = toNewer.Ask(Message::CreateForumThreadAsync, cat.Login(), kHelpForum, std::string("Openings"),
                                    std::string("First"));
    ASSERT_FALSE(thread.Error);
    ASSERT_FALSE(toNewer.Ask(Message::WatchForumThreadAsync, cat.Login(), thread.Value, true).Error);
    ASSERT_FALSE(toOlder.Ask(Message::CreatePostAsync, bob.Login(), thread.Value, std::string("Second")).Error);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    for (SocketClient* socket : {&annOld, &bobOld, &catNew}) {
        const auto subscribed = socket->Ask(Message::SubscribeAsync, std::vector<std::string>{"ChatRoom_0"});
        ASSERT_FALSE(subscribed.Error) << subscribed.Error->what();
        ASSERT_TRUE(subscribed.Value->empty());
    }
    ASSERT_FALSE(toOlder.Ask(Message::SendChatRoomMessageAsync, ann.Login(), 0, std::string("by the old")).Error);
    ASSERT_FALSE(toNewer.Ask(Message::SendChatRoomMessageAsync, bob.Login(), 0, std::string("by the new")).Error);

    using Heard = std::pair<std::uint16_t, std::string>;
    const std::vector<Heard> chatAt = {{0, "chat by the old"}, {0, "chat by the new"}};
    const auto at = [](std::uint16_t version, std::vector<Heard> heard) {
        for (Heard& each : heard) {
            each.first = version;
        }
        return heard;
    };
    EXPECT_THAT(PushedWithVersions(annOld, std::chrono::seconds(2)),
                testing::UnorderedElementsAreArray(at(kOld, chatAt)));
    EXPECT_THAT(PushedWithVersions(bobOld, std::chrono::milliseconds(500)),
                testing::UnorderedElementsAreArray(at(kOld, chatAt)));
    // The notice came before her device said its version: it was framed at the oldest that the farm reads.
    std::vector<Heard> toCat = at(kNew, chatAt);
    toCat.emplace_back(kOld, "notice");
    EXPECT_THAT(PushedWithVersions(catNew, std::chrono::milliseconds(500)), testing::UnorderedElementsAreArray(toCat));
}

/// A server in this process, whose commits a test can have meet another server's writes, beside another process on
/// the same database.
class RetriedCommits : public ServerTest {
protected:
    void SetUp() override {
        if (!OnPostgres()) {
            GTEST_SKIP() << "a commit meets another server's writes only on PostgreSQL";
        }
        // One chat line from each player, which a line paid for at each try of its commit would overspend; and no
        // job of the server's own, whose commit might be the one that meets another.
        Settings.Limits.Chat = {.Burst = 1, .Every = std::chrono::hours(1)};
        Settings.GameTimerInterval = std::chrono::milliseconds(0);
        Restart();
    }
};

// A commit that meets another server's writes is undone and run again: the write is answered once, kept once, and
// each socket that hears it, on this process and on the other, is told once, whether it came by a post, which waits
// for its commit, or by a socket, which is answered once its commit is over.
TEST_F(RetriedCommits, AWriteTriedAgainIsAnsweredKeptAndPushedOnceOnEveryProcess) {
    const Account ann = MakeAccount("ann@example.org", "Ann");
    const Account bob = MakeAccount("bob@example.org", "Bob");
    ServerProcess other(Data.Path(), {"--no-rate-limits", "--instance", "quorvel-2"});
    SocketClient annHere(Port(), ann.Cookie());
    SocketClient bobHere(Port(), bob.Cookie());
    SocketClient annThere(other.Port(), ann.Cookie());
    for (SocketClient* socket : {&annHere, &annThere}) {
        ASSERT_TRUE(socket->Ask(Message::SubscribeAsync, std::vector<std::string>{"ChatRoom_0"}).Value->empty());
    }
    const auto kept = [&](const std::string& text) {
        return Core().Db.Read([&](server::Transaction& db) {
            return *db.Integer("SELECT COUNT(*) FROM chat_room_messages WHERE message = ?", {text});
        });
    };

    for (const std::string text : {"by post", "by socket"}) {
        Core().Db.Drain();
        Core().Db.MeetAnotherAtNextCommit();
        const auto said = text == "by post" ? Client->Ask(Message::SendChatRoomMessageAsync, ann.Login(), 0, text)
                                            : bobHere.Ask(Message::SendChatRoomMessageAsync, bob.Login(), 0, text);
        ASSERT_FALSE(said.Error) << said.Error->what();
        EXPECT_FALSE(Core().Db.WillMeetAnother()) << text << ": no commit was tried again";
        EXPECT_EQ(kept(text), 1) << text;
    }
    EXPECT_THAT(Pushed(annHere, std::chrono::milliseconds(500)),
                testing::ElementsAre("chat by post", "chat by socket"));
    EXPECT_THAT(Pushed(annThere, std::chrono::seconds(2)), testing::ElementsAre("chat by post", "chat by socket"));
    EXPECT_THAT(Pushed(bobHere, std::chrono::milliseconds(100)), testing::IsEmpty());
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
