#include <atomic>
#include <future>
#include <map>
#include <mutex>
#include <optional>

#include <boost/asio/post.hpp>
#include <gmock/gmock.h>

#include "server/net/socket_hub.hpp"
#include "server/net/socket_packets.hpp"
#include "shared/foundation/bytes/bytes.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/web/links.hpp"
#include "shared/protocol/requests/connection_requests.hpp"
#include "shared/protocol/requests/friend_requests.hpp"
#include "shared/protocol/requests/profile_requests.hpp"
#include "shared/protocol/requests/pushed_messages.hpp"
#include "shared/protocol/requests/sign_in_requests.hpp"
#include "tests/server/server_fixture.hpp"
#include "tests/support/game_server/test_database.hpp"

namespace quorvel::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::Pair;

class Sockets : public ServerTest {
protected:
    /// Channels "Open." are anyone's; "Mine.<id>" only the player's own.
    void AllowTestChannels() {
        Core().Sockets.Allow("Open.", [](server::Transaction&, std::optional<PlayerIDType>, const std::string&) {
            return std::optional<ErrorTypes>();
        });
        Core().Sockets.Allow("Mine.", [](server::Transaction&, std::optional<PlayerIDType> player,
                                         const std::string& channel) {
            return player && channel == fmt::format("Mine.{}", *player) ? std::nullopt
                                                                        : std::optional(ErrorTypes::PermissionDenied);
        });
    }
};

// A frame travels in hexadecimal: read in either case, whole bytes only, and written in capitals.
TEST(SocketFrames, AreReadFromHexadecimalOfEitherCaseAndWrittenInCapitals) {
    const std::vector<std::pair<std::string_view, std::optional<Bytes>>> cases{
        {"", Bytes{}},
        {"00ff7A", Bytes{0x00, 0xFF, 0x7A}},
        {"DeadBEEF", Bytes{0xDE, 0xAD, 0xBE, 0xEF}},
        {"abc", std::nullopt},
        {"0g", std::nullopt},
        {"0G", std::nullopt},
        {"1 ", std::nullopt},
        {"0x12", std::nullopt},
        {std::string_view("\0\0", 2), std::nullopt},
        {"\xC3\xA9", std::nullopt},
    };
    for (const auto& [text, bytes] : cases) {
        EXPECT_EQ(server::SocketPackets::FrameOfHex(text), bytes) << text;
    }
    std::string text = "3:::";
    server::SocketPackets::AppendHex(text, Bytes{0x00, 0x0F, 0xA5, 0xFF});
    EXPECT_EQ(text, "3:::000FA5FF");
}

TEST_F(Sockets, SaysHelloAndAnswersFramesAndHeartbeats) {
    const Account ann = MakeAccount("ann@example.org");
    SocketClient socket(Port(), ann.Cookie());
    EXPECT_EQ(socket.Receive(), "1::");
    EXPECT_FALSE(socket.Ask(Message::GetServerTimeAsync).Error);
    const auto heartbeat = socket.AskHeartbeat(7);
    EXPECT_THAT(heartbeat.Channels, IsEmpty());
    EXPECT_EQ(heartbeat.PlayerID, ann.ID.GetValue());
    // An unreadable frame and a packet of another kind leave the socket as it was.
    socket.Send("3:::0102");
    socket.Send("3:::not hex at all");
    socket.Send("5:::{\"name\":\"x\"}");
    EXPECT_FALSE(socket.Ask(Message::GetServerTimeAsync).Error);
}

TEST_F(Sockets, FramesSentAfterAWriteAreAnsweredAfterItAndSeeIt) {
    const Account ann = MakeAccount("ann@example.org");
    SocketClient socket(Port(), ann.Cookie());
    EXPECT_EQ(socket.Receive(), "1::");
    // Sent together: the write waits for its commit, and the read behind it for the write.
    const auto tagline = [](int n) { return fmt::format("Tagline {}", n); };
    for (int n = 1; n <= 5; ++n) {
        socket.SendFrame(RequestFrame(Message::StoreProfileDataAsync, 2 * n, ann.Login(), std::optional<std::string>(),
                                      std::optional(tagline(n)), std::optional<std::string>(), true, true));
        socket.SendFrame(RequestFrame(Message::GetProfileAsync, 2 * n + 1, ann.ID));
    }
    for (int n = 1; n <= 5; ++n) {
        const Bytes stored = SharedUtility::HexStringToByteArray(socket.ReceiveData().value());
        EXPECT_EQ(OpenReply(stored).Header.Number, 2 * n);
        EXPECT_FALSE(ReadReply<void>(stored).Error);
        const Bytes read = SharedUtility::HexStringToByteArray(socket.ReceiveData().value());
        ASSERT_EQ(OpenReply(read).Header.Number, 2 * n + 1);
        EXPECT_EQ(ReadReply<std::optional<Profile>>(read).Value->Tagline, tagline(n));
    }
}

TEST_F(Sockets, WritesSentOneAfterAnotherAreAnsweredInTheirOrderEachOnItsOwnAndTheReadAfterSeesThemAll) {
    const Account ann = MakeAccount("ann@example.org");
    SocketClient socket(Port(), ann.Cookie());
    EXPECT_EQ(socket.Receive(), "1::");
    // Queued for the commit together: their answers come back from it in any order, and go out in the frames'.
    constexpr int kWrites = 24;
    constexpr int kRefused = 9;
    const auto tagline = [](int n) { return n == kRefused ? std::string(101, 'x') : fmt::format("Tagline {}", n); };
    for (int n = 1; n <= kWrites; ++n) {
        socket.SendFrame(RequestFrame(Message::StoreProfileDataAsync, n, ann.Login(), std::optional<std::string>(),
                                      std::optional(tagline(n)), std::optional<std::string>(), true, true));
    }
    socket.SendFrame(RequestFrame(Message::GetProfileAsync, kWrites + 1, ann.ID));
    for (int n = 1; n <= kWrites; ++n) {
        const Bytes stored = SharedUtility::HexStringToByteArray(socket.ReceiveData().value());
        ASSERT_EQ(OpenReply(stored).Header.Number, n);
        const auto reply = ReadReply<void>(stored);
        EXPECT_EQ(reply.Error.has_value(), n == kRefused) << n;
    }
    const Bytes read = SharedUtility::HexStringToByteArray(socket.ReceiveData().value());
    ASSERT_EQ(OpenReply(read).Header.Number, kWrites + 1);
    EXPECT_EQ(ReadReply<std::optional<Profile>>(read).Value->Tagline, tagline(kWrites));
}

TEST_F(Sockets, SignsInByTokenAndByPasswordSentTogether) {
    const Account ann = MakeAccount("ann@example.org");
    SocketClient socket(Port(), ann.Cookie());
    EXPECT_EQ(socket.Receive(), "1::");
    // A token is checked beside the other frames; a password, and a wrong one, are checked where passwords are hashed.
    const std::vector<Auth> logins{EncodedAuth(ann.Email, ann.Password), ann.Login(),
                                   EncodedAuth(ann.Email, "a wrong password"), EncodedAuth("bob@example.org", "x")};
    for (std::size_t n = 0; n < logins.size(); ++n) {
        socket.SendFrame(RequestFrame(Message::SignInAsync, static_cast<std::int32_t>(10 + n), logins[n], false, true,
                                      true, Platform::Tests, std::optional<PlayerIDType>()));
    }
    std::map<std::int32_t, std::optional<SignInReturn>> replies;
    while (replies.size() < logins.size()) {
        const Bytes frame = SharedUtility::HexStringToByteArray(socket.ReceiveData().value());
        const auto reply = ReadReply<std::optional<SignInReturn>>(frame);
        ASSERT_FALSE(reply.Error);
        replies[OpenReply(frame).Header.Number] = reply.Value;
    }
    ASSERT_TRUE(replies[10]);
    EXPECT_EQ(replies[10]->PlayerInstance->ID, ann.ID);
    EXPECT_NE(replies[10]->Token, ann.Token) << "a password earns a token of its own";
    ASSERT_TRUE(replies[11]);
    EXPECT_EQ(replies[11]->PlayerInstance->ID, ann.ID);
    EXPECT_EQ(replies[11]->Token, ann.Token);
    EXPECT_FALSE(replies[12]);
    EXPECT_FALSE(replies[13]);
    EXPECT_FALSE(socket.Ask(Message::GetServerTimeAsync).Error);
}

// A friends list and a full profile that the process keeps are answered on the socket's own thread, with every
// worker busy; what is not kept, and a login that no longer signs anyone in, wait for a worker and are answered as
// before. One socket may carry the logins of several players, each signed in as its own.
TEST_F(Sockets, AKeptReadWaitsForNoWorkerAndEachLoginOnASocketSignsInItsOwnPlayer) {
    const Account ann = MakeAccount("ann@example.org", "Ann");
    const Account bob = MakeAccount("bob@example.org", "Bob");
    const Auth phone = OtherDevice(ann);
    ASSERT_FALSE(Client->Ask(Message::AddToInviteListAsync, ann.Login(), bob.ID).Error);
    // Bob's, so that Ann's sign-out below leaves it open.
    SocketClient socket(Port(), bob.Cookie());
    EXPECT_EQ(socket.Receive(), "1::");
    const auto friendsOf = [&](const Auth& login) {
        std::vector<std::string> names;
        auto reply = socket.Ask(Message::GetFriendsAsync, login);
        for (const PlayerInfo& info : reply.Require().Players) {
            names.push_back(info.Name);
        }
        return names;
    };
    const auto profileName = [&](const Auth& login, const Account& of) {
        return socket.Ask(Message::GetFullProfileAsync, login, of.ID).Require().NameOpt.value_or("");
    };
    // Read once each, on the workers, and kept.
    EXPECT_THAT(friendsOf(ann.Login()), ElementsAre("Bob"));
    EXPECT_THAT(friendsOf(phone), ElementsAre("Bob"));
    EXPECT_THAT(friendsOf(bob.Login()), IsEmpty());
    EXPECT_EQ(profileName(ann.Login(), ann), "Ann");

    // Every worker waits until the guard goes, which it does however the test ends.
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    class Release {
    public:
        explicit Release(std::promise<void>& promise) : _promise(promise) {}
        Release(const Release&) = delete;
        Release& operator=(const Release&) = delete;
        ~Release() { _promise.set_value(); }

    private:
        std::promise<void>& _promise;
    };
    std::optional<Release> busy;
    busy.emplace(release);
    for (int worker = 0; worker < 64; ++worker) {
        boost::asio::post(Core().Workers, [released] { released.wait(); });
    }
    // The logins alternate on the one socket, each read kept.
    for (int round = 0; round < 2; ++round) {
        EXPECT_THAT(friendsOf(ann.Login()), ElementsAre("Bob"));
        EXPECT_THAT(friendsOf(bob.Login()), IsEmpty());
        EXPECT_THAT(friendsOf(phone), ElementsAre("Bob"));
    }
    EXPECT_EQ(profileName(ann.Login(), ann), "Ann");
    // Bob's profile is not kept: it waits for a worker.
    socket.SendFrame(RequestFrame(Message::GetFullProfileAsync, 900, bob.Login(), bob.ID));
    EXPECT_EQ(socket.ReceiveData(std::chrono::milliseconds(300)), std::nullopt);
    busy.reset();
    const Bytes reply = SharedUtility::HexStringToByteArray(socket.ReceiveData().value());
    ASSERT_EQ(OpenReply(reply).Header.Number, 900);
    EXPECT_EQ(ReadReply<std::optional<FullProfileData>>(reply).Value.value().NameOpt, "Bob");

    // A token signed out is refused at once, although the socket remembers its login.
    ASSERT_FALSE(Client->Ask(Message::SignOutAsync, phone, false).Error);
    EXPECT_EQ(socket.Ask(Message::GetFriendsAsync, phone).Error.value().ErrorType, ErrorTypes::AuthFailed);
    EXPECT_THAT(friendsOf(ann.Login()), ElementsAre("Bob"));
}

TEST_F(Sockets, AnUnknownSessionIsRefusedAsSocketIODoes) {
    SocketClient socket(Port(), std::nullopt, "no-such-session");
    EXPECT_EQ(socket.Receive(), "7:::1+0");
    EXPECT_EQ(socket.Receive(), std::nullopt);
}

TEST_F(Sockets, GrantsAndRefusesEachChannelOnItsOwnAndPushesToThoseWhoHear) {
    AllowTestChannels();
    const Account ann = MakeAccount("ann@example.org");
    SocketClient socket(Port(), ann.Cookie());
    const auto reply =
        socket.Ask(Message::SubscribeAsync,
                   std::vector<std::string>{"Open.1", fmt::format("Mine.{}", ann.ID), "Mine.1", "Unknown.2"});
    EXPECT_THAT(*reply.Value, ElementsAre(Pair("Mine.1", ErrorTypes::PermissionDenied),
                                          Pair("Unknown.2", ErrorTypes::PermissionDenied)));
    EXPECT_THAT(socket.AskHeartbeat(1).Channels, ElementsAre("Open.1", fmt::format("Mine.{}", ann.ID)));

    SocketClient anonymous(Port());
    EXPECT_THAT(*anonymous.Ask(Message::SubscribeAsync, std::vector<std::string>{"Open.1", "Mine.1"}).Value,
                ElementsAre(Pair("Mine.1", ErrorTypes::PermissionDenied)));
    EXPECT_EQ(anonymous.AskHeartbeat(2).PlayerID, -600);

    Core().Sockets.Push("Open.1", Message::HandlePing.Frame("hello"));
    for (SocketClient* listener : {&socket, &anonymous}) {
        const auto pushed = listener->ReceiveData();
        ASSERT_TRUE(pushed);
        EXPECT_EQ(SharedUtility::HexStringToByteArray(*pushed), Message::HandlePing.Frame("hello"));
    }

    EXPECT_FALSE(socket.Ask(Message::UnsubscribeAsync, std::vector<std::string>{"Open.1"}).Error);
    EXPECT_THAT(socket.AskHeartbeat(3).Channels, ElementsAre(fmt::format("Mine.{}", ann.ID)));
}

TEST_F(Sockets, ADeviceReportsADroppedSocketAndHearsWhatThisProcessKnowsOfItsSession) {
    AllowTestChannels();
    const Account ann = MakeAccount("ann@example.org");
    SocketClient socket(Port(), ann.Cookie());
    ASSERT_FALSE(socket.Ask(Message::SubscribeAsync, std::vector<std::string>{"Open.1"}).Error);
    const auto report = [&](const std::string& query) {
        const PostClient::Answer answer = Client->Get("/WsInfo" + query);
        return std::pair(answer.Status, std::string(AsText(answer.Body)));
    };
    const auto [status, said] = report("?ReportSocketDisconnect=" + UrlEncode(socket.Session()) + "|" + "Rq7Tz");
    EXPECT_EQ(status, 200);
    EXPECT_EQ(said, "ReportSocketDisconnectSuccess socket open, hearing 1 channels: Open.1");

    EXPECT_THAT(report("?ReportSocketDisconnect=no-such-session%7CRq8").second,
                testing::AllOf(testing::StartsWith("ReportSocketDisconnectSuccess"), testing::HasSubstr("unknown")));
    for (const std::string& unreadable : {std::string(), std::string("?ReportSocketDisconnect=no-bar"),
                                          "?ReportSocketDisconnect=" + std::string(300, 'a') + "|1"}) {
        EXPECT_EQ(report(unreadable).first, 400) << unreadable;
    }
}

TEST_F(Sockets, ThePlayersOwnSocketLogNamesTypesAndNoContent) {
    const Account ann = MakeAccount("ann@example.org");
    SocketClient socket(Port(), ann.Cookie());
    EXPECT_FALSE(socket.Ask(Message::GetServerTimeAsync).Error);
    const auto log = socket.Ask(Message::GetSocketLogAsync, ann.Login());
    ASSERT_TRUE(log.Value);
    const std::string text = fmt::format("{}", fmt::join(*log.Value, "\n"));
    EXPECT_THAT(text, testing::HasSubstr("received GetServerTime"));
    EXPECT_THAT(text, testing::HasSubstr("sent GetServerTime"));
    EXPECT_THAT(text, testing::Not(testing::HasSubstr(ann.Token)));
    EXPECT_TRUE(Client->Ask(Message::GetSocketLogAsync, ann.Login()).Is(ErrorTypes::SocketOnly));
}

TEST_F(Sockets, SubscribingByPostIsRefused) {
    EXPECT_TRUE(Client->Ask(Message::SubscribeAsync, std::vector<std::string>{"Open.1"}).Is(ErrorTypes::SocketOnly));
}

// A write that meets another process's on its first try, as PostgreSQL reports it (SQLSTATE 40001), is tried again
// and answered once, and the socket and the server go on as before.
TEST_F(Sockets, AWriteThatMeetsAnothersIsTriedAgainAndAnsweredOnce) {
    if (!OnPostgres()) {
        GTEST_SKIP() << "Only PostgreSQL's commits meet another process's";
    }
    // One for a guest and one for a signed-in player, whose login the commit reads ahead of its writes.
    constexpr Request<std::int32_t(std::int32_t)> kCrowded{static_cast<MessageType>(9998)};
    constexpr Request<std::int32_t(Auth, std::int32_t)> kCrowdedSignedIn{static_cast<MessageType>(9997)};
    // Each value fails on its first try, by a statement prepared or by a script as the value is odd or even.
    std::mutex mutex;
    std::map<std::int32_t, int> tries;
    const auto meet = [&](server::Transaction& db, std::int32_t value) {
        bool first = false;
        {
            const std::scoped_lock lock(mutex);
            first = tries[value]++ == 0;
        }
        if (first) {
            constexpr std::string_view kMeets = "DO $$ BEGIN RAISE EXCEPTION 'x' USING ERRCODE = '40001'; END $$";
            if (value % 2 == 1) {
                db.Execute(kMeets);
            } else {
                db.Script(kMeets);
            }
        }
        return value + 1;
    };
    Core().Handlers.On(kCrowded, [&](server::Guest& guest, std::int32_t value) { return meet(guest.Db, value); });
    Core().Handlers.On(kCrowdedSignedIn, [&](server::Caller& who, std::int32_t value) { return meet(who.Db, value); });
    const Account ann = MakeAccount("ann@example.org");
    SocketClient socket(Port(), ann.Cookie());
    EXPECT_EQ(socket.Receive(), "1::");
    for (std::int32_t n = 1; n <= 5; ++n) {
        const auto answer = socket.Ask(kCrowded, n);
        EXPECT_FALSE(answer.Error) << n;
        EXPECT_EQ(answer.Value, n + 1);
    }
    EXPECT_EQ(tries, (std::map<std::int32_t, int>{{1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}}));
    // Sent together, so that they share commits, each of which one of them fails.
    constexpr std::int32_t kTogether = 12;
    for (std::int32_t n = 1; n <= kTogether; ++n) {
        if (n % 3 == 0) {
            socket.SendFrame(RequestFrame(kCrowdedSignedIn, n, ann.Login(), 100 + n));
        } else {
            socket.SendFrame(RequestFrame(kCrowded, n, 100 + n));
        }
    }
    for (std::int32_t n = 1; n <= kTogether; ++n) {
        const Bytes frame = SharedUtility::HexStringToByteArray(socket.ReceiveData().value());
        ASSERT_EQ(OpenReply(frame).Header.Number, n);
        const auto reply = ReadReply<std::int32_t>(frame);
        EXPECT_FALSE(reply.Error) << n;
        EXPECT_EQ(reply.Value, 101 + n);
    }
    EXPECT_FALSE(socket.Ask(Message::GetServerTimeAsync).Error);
    EXPECT_FALSE(Client->Ask(Message::GetServerTimeAsync).Error);
}

TEST_F(Sockets, ACookieWithABadTokenOpensASocketForNobody) {
    const Account ann = MakeAccount("ann@example.org");
    SocketClient socket(Port(), ann.Email + "|" + std::string(64, 'a'));
    EXPECT_EQ(socket.AskHeartbeat(1).PlayerID, -600);
}

}  // namespace
}  // namespace quorvel::test
