#include <thread>

#include <gmock/gmock.h>
#include <sys/resource.h>

#include "server/net/connection_limits.hpp"
#include "server/net/socket_connection.hpp"
#include "server/net/socket_hub.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_refusals.hpp"
#include "shared/protocol/requests/connection_requests.hpp"
#include "shared/protocol/requests/map_design_requests.hpp"
#include "shared/protocol/requests/pushed_messages.hpp"
#include "tests/server/server_fixture.hpp"
#include "tests/support/game_server/hostile_clients.hpp"
#include "tests/support/waiting.hpp"

// What a stranger's connections and sockets may hold of the server, each bounded and answered with an error.

namespace quorvel::test {
namespace {

using testing::HasSubstr;
using testing::Pair;
using testing::SizeIs;

std::vector<std::string> Channels(const std::string& prefix, int from, int count) {
    std::vector<std::string> channels;
    for (int n = from; n < from + count; ++n) {
        channels.push_back(fmt::format("{}{}", prefix, n));
    }
    return channels;
}

class NetBounds : public ServerTest {
protected:
    void AllowOpenChannels() {
        Core().Sockets.Allow("Open.", [](server::Transaction&, std::optional<PlayerIDType>, const std::string&) {
            return std::optional<ErrorTypes>();
        });
    }
};

TEST_F(NetBounds, ASocketFollowsABoundedNumberOfChannelsAndASignedOutOneFewer) {
    AllowOpenChannels();
    const Account ann = MakeAccount("ann@example.org");
    SocketClient socket(Port(), ann.Cookie());
    // One request may not name more than a socket may follow at all.
    EXPECT_TRUE(socket.Ask(Message::SubscribeAsync, Channels("Open.", 0, 1000)).Is(ErrorTypes::DenialOfService));
    EXPECT_THAT(socket.AskHeartbeat(1).Channels, SizeIs(0));

    // Past its share, each further channel is refused as one that the socket may not hear; what it hears is kept.
    constexpr int kMost = static_cast<int>(server::SocketHub::kMostChannels);
    EXPECT_THAT(*socket.Ask(Message::SubscribeAsync, Channels("Open.", 0, kMost - 2)).Value, SizeIs(0));
    EXPECT_THAT(*socket.Ask(Message::SubscribeAsync, Channels("Open.", kMost - 2, 4)).Value,
                testing::ElementsAre(Pair(fmt::format("Open.{}", kMost), ErrorTypes::PermissionDenied),
                                     Pair(fmt::format("Open.{}", kMost + 1), ErrorTypes::PermissionDenied)));
    EXPECT_THAT(socket.AskHeartbeat(2).Channels, SizeIs(kMost));
    // A channel heard already is still granted, and one given up makes room.
    EXPECT_THAT(*socket.Ask(Message::SubscribeAsync, Channels("Open.", 0, 1)).Value, SizeIs(0));
    EXPECT_FALSE(socket.Ask(Message::UnsubscribeAsync, Channels("Open.", 0, 1)).Error);
    EXPECT_THAT(*socket.Ask(Message::SubscribeAsync, Channels("Open.", kMost, 1)).Value, SizeIs(0));

    SocketClient stranger(Port());
    const auto refused = *stranger.Ask(Message::SubscribeAsync, Channels("Open.", 0, kMost)).Value;
    EXPECT_THAT(refused, SizeIs(kMost - static_cast<int>(server::SocketHub::kMostChannelsSignedOut)));
    EXPECT_THAT(stranger.AskHeartbeat(3).Channels, SizeIs(server::SocketHub::kMostChannelsSignedOut));
}

TEST_F(NetBounds, ASignedOutSocketFollowsOnlyPublicChannelsByTheNamesThatThePushesUse) {
    SocketClient stranger(Port());
    // Each room, timeslot or game has one name, so that a stranger cannot make one channel into a million.
    const auto refused =
        *stranger
             .Ask(Message::SubscribeAsync,
                  std::vector<std::string>{"Timeslot_7", "ChatRoom_0", "Timeslot_abc", "Timeslot_007", "Timeslot_+7",
                                           "ChatRoom_00", "ChatRoom_ 0", "Game.1", "MyGames.1000001", "Tournament_x"})
             .Value;
    std::vector<std::string> names;
    for (const auto& [channel, error] : refused) {
        EXPECT_EQ(error, ErrorTypes::PermissionDenied) << channel;
        names.push_back(channel);
    }
    EXPECT_THAT(names, testing::UnorderedElementsAre("Timeslot_abc", "Timeslot_007", "Timeslot_+7", "ChatRoom_00",
                                                     "ChatRoom_ 0", "Game.1", "MyGames.1000001", "Tournament_x"));
    EXPECT_THAT(stranger.AskHeartbeat(1).Channels, testing::ElementsAre("Timeslot_7", "ChatRoom_0"));
}

TEST_F(NetBounds, HandshakesThatNoSocketTakesUpAreBoundedForEachAddress) {
    for (int n = 0; n < Settings.HandshakesPerAddress; ++n) {
        ASSERT_TRUE(Handshake(Port(), "127.0.0.2")) << n;
    }
    RawConnection refused(Port(), "127.0.0.2");
    const auto answer = refused.Get("/socket.io/1/?t=1", std::chrono::seconds(10));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->Status, 503);
    EXPECT_THAT(answer->Body, HasSubstr("Too many connections from your address"));
    // Another address is served, and a socket that takes up its handshake makes room for another.
    EXPECT_TRUE(Handshake(Port(), "127.0.0.3"));
    SocketClient socket(Port(), std::nullopt, std::nullopt, "127.0.0.3");
    EXPECT_FALSE(socket.Ask(Message::GetServerTimeAsync).Error);
}

TEST(ConnectionLimits, OneNetworkIsOneAddressAndAFullServerStillTakesThePlayersThatItHolds) {
    server::ConnectionLimits limits({.PerAddress = 4, .Total = 16});
    std::vector<server::ConnectionLimits::Slot> held;
    const auto admit = [&](const std::string& from) {
        server::ConnectionLimits::Admission admitted = limits.Admit(from);
        if (admitted.Place) {
            held.push_back(std::move(*admitted.Place));
        }
        return admitted;
    };
    // Addresses of one /64 share its four places; another network, and IPv4 however written, are apart.
    for (int n = 1; n <= 4; ++n) {
        ASSERT_TRUE(admit(fmt::format("2001:db8:0:7::{:x}", n)).Place) << n;
    }
    const auto refused = admit("2001:db8:0:7:ffff::1");
    EXPECT_FALSE(refused.Place);
    EXPECT_FALSE(refused.Full);
    EXPECT_TRUE(admit("2001:db8:0:8::1").Place);
    for (int n = 0; n < 4; ++n) {
        ASSERT_TRUE(admit(n % 2 == 0 ? "192.0.2.1" : "::ffff:192.0.2.1").Place) << n;
    }
    EXPECT_FALSE(admit("::ffff:c000:201").Place);
    EXPECT_TRUE(admit("192.0.2.2").Place);

    // Strangers fill all but the last eighth; then only an address that holds a few connections gets one.
    held.clear();
    for (int n = 0; n < 14; ++n) {
        ASSERT_TRUE(admit(fmt::format("198.51.100.{}", n % 7 + 1)).Place) << n;
    }
    const auto full = admit("203.0.113.1");
    EXPECT_FALSE(full.Place);
    EXPECT_TRUE(full.Full);
    EXPECT_TRUE(admit("198.51.100.1").Place);
    EXPECT_TRUE(admit("198.51.100.2").Place);
    EXPECT_EQ(limits.Connections(), 16);
    EXPECT_TRUE(admit("198.51.100.3").Full);
    // Their places come back to the network that held them.
    held.clear();
    EXPECT_EQ(limits.Connections(), 0);
    EXPECT_TRUE(admit("2001:db8:0:7::1").Place);
}

TEST(ConnectionLimits, BodiesAndRepliesHoldTheirShareOfTheAddressAndOfTheServerUntilTheyGo) {
    server::ConnectionLimits limits({.PerAddress = 4,
                                     .Total = 16,
                                     .BodyBytesPerAddress = 100,
                                     .BodyBytes = 150,
                                     .ReplyBytesPerAddress = 100,
                                     .ReplyBytes = 150});
    std::optional<server::ConnectionLimits::Slot> body = limits.ReserveBody("192.0.2.1", 60);
    ASSERT_TRUE(body);
    EXPECT_TRUE(body->Grow(40));
    EXPECT_FALSE(body->Grow(1));
    EXPECT_EQ(body->Bytes(), 100U);
    EXPECT_FALSE(limits.ReserveBody("192.0.2.1", 1));
    // Replies are counted apart from bodies, against a bound of their own.
    std::optional<server::ConnectionLimits::Slot> reply = limits.ReserveReply("192.0.2.1", 100);
    ASSERT_TRUE(reply);
    EXPECT_FALSE(limits.ReserveReply("192.0.2.1", 1));
    // Another address meets the server's bound of all.
    EXPECT_FALSE(limits.ReserveBody("192.0.2.2", 60));
    std::optional<server::ConnectionLimits::Slot> other = limits.ReserveReply("192.0.2.2", 50);
    ASSERT_TRUE(other);
    EXPECT_FALSE(other->Grow(1));
    // What goes gives its room back.
    body.reset();
    reply.reset();
    EXPECT_TRUE(limits.ReserveBody("192.0.2.2", 100));
    EXPECT_TRUE(other->Grow(50));
}

TEST(SocketHub, HandshakesOfOneNetworkAreCountedTogether) {
    server::SocketHub hub(std::chrono::seconds(60), 3);
    for (int n = 1; n <= 3; ++n) {
        ASSERT_TRUE(hub.Handshake(fmt::format("2001:db8:0:9::{}", n))) << n;
    }
    EXPECT_FALSE(hub.Handshake("2001:db8:0:9:abcd::1"));
    EXPECT_TRUE(hub.Handshake("2001:db8:0:a::1"));
}

TEST_F(NetBounds, ConnectionsFromOneAddressAreBoundedAndTheirPlacesComeBack) {
    // Requests that are never finished, as many as an address may hold.
    std::vector<std::unique_ptr<RawConnection>> held;
    for (int n = 0; n < Settings.ConnectionsPerAddress; ++n) {
        held.push_back(std::make_unique<RawConnection>(Port(), "127.0.0.4"));
        ASSERT_TRUE(held.back()->Send("GET / HT"));
    }
    const auto statusFrom = [&](const std::string& from) {
        RawConnection connection(Port(), from);
        return connection.Get("/socket.io/1/?t=1", std::chrono::seconds(5)).value_or(RawConnection::Response{});
    };
    // Those held count once the server has accepted them, which it does in its own time.
    RawConnection::Response refused;
    for (int tries = 0; tries < 100 && refused.Status != 503; ++tries) {
        refused = statusFrom("127.0.0.4");
    }
    EXPECT_EQ(refused.Status, 503);
    EXPECT_THAT(refused.Body, HasSubstr("Too many connections from your address"));
    EXPECT_EQ(statusFrom("127.0.0.5").Status, 200);
    held.pop_back();
    EXPECT_TRUE(WaitUntil([&] { return statusFrom("127.0.0.4").Status == 200; }))
        << "the place of the connection closed never came back";
}

TEST_F(NetBounds, UploadsDeclaredAndNeverSentHoldLittleAndTheAddressStillUploads) {
    // Twenty posts of twelve megabytes each that send nothing of their bodies, from one address: counted whole as
    // they were declared, two of them held that address's share of the upload memory.
    std::vector<std::unique_ptr<RawConnection>> stalled;
    for (int n = 0; n < 20; ++n) {
        stalled.push_back(std::make_unique<RawConnection>(Port(), "127.0.0.4"));
        ASSERT_TRUE(stalled.back()->Send("POST /Services HTTP/1.1\r\nHost: x\r\nContent-Length: 12000000\r\n\r\n"));
    }
    // Each is being read once the server holds it open.
    ASSERT_TRUE(WaitUntil([&] { return Core().Connections.Connections() >= 20; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));

    RawConnection upload(Port(), "127.0.0.4");
    const std::string body(300'000, 'x');
    ASSERT_TRUE(upload.Send(
        fmt::format("POST /Services HTTP/1.1\r\nHost: x\r\nContent-Length: {}\r\n\r\n{}", body.size(), body)));
    const std::string answer = upload.ReadSome(std::chrono::seconds(10));
    // Read and answered: a body that holds no frame is refused as such, not for want of room.
    EXPECT_THAT(answer, testing::StartsWith("HTTP/1.1 ")) << answer.substr(0, 200);
    EXPECT_THAT(answer, testing::Not(HasSubstr("too many uploads"))) << answer.substr(0, 200);
}

TEST_F(NetBounds, RepliesThatAreNotReadHoldTheirAddresssShareOfMemoryAndNoMore) {
    const Account ann = MakeAccount("ann@example.org");
    const MapFamily family = Client
                                 ->Ask(Message::CreateMapFamilyAsync, ann.Login(), std::string("Big"), std::string(""),
                                       std::string("<svg/>"))
                                 .Require();
    const MapIDType map = Client->Ask(Message::GetMapsInFamilyAsync, ann.Login(), family.ID).Require().at(0).ID;
    const Reply<> uploaded = Client->Ask(Message::UploadVisionAsync, ann.Login(), map, PlainDrawingOfSize(2'900'000));
    ASSERT_FALSE(uploaded.Error) << uploaded.Error->ExtraInfo.value_or("");

    const Bytes frame = RequestFrame(Message::DownloadVisionAsync, 1, ann.Login(), map);
    const std::string request = fmt::format("POST /Services HTTP/1.1\r\nHost: x\r\nContent-Length: {}\r\n\r\n{}",
                                            frame.size(), std::string(frame.begin(), frame.end()));
    const auto status = [](const std::string& answer) { return answer.substr(0, answer.find('\r')); };
    const auto ask = [&](RawConnection& connection) {
        return connection.Send(request) ? connection.ReadSome(std::chrono::seconds(10)) : std::string();
    };
    // Readers of one address that never read past the status: eleven replies of 2.9 megabytes fit in its share
    // of 32 MiB, the twelfth not.
    std::vector<std::unique_ptr<RawConnection>> unread;
    std::string answer;
    for (int n = 0; n < 16; ++n) {
        unread.push_back(std::make_unique<RawConnection>(Port(), "127.0.0.4", 4096));
        answer = ask(*unread.back());
        if (!answer.starts_with("HTTP/1.1 200")) {
            break;
        }
    }
    EXPECT_EQ(unread.size(), 12U);
    EXPECT_EQ(status(answer), "HTTP/1.1 503 Service Unavailable");
    EXPECT_THAT(answer, HasSubstr("Too many replies to your address wait to be read"));
    // Another address is answered, and the address again once its readers go.
    RawConnection other(Port(), "127.0.0.5", 4096);
    EXPECT_EQ(status(ask(other)), "HTTP/1.1 200 OK");
    unread.clear();
    EXPECT_TRUE(WaitUntil([&] {
        RawConnection again(Port(), "127.0.0.4", 4096);
        return status(ask(again)) == "HTTP/1.1 200 OK";
    }));
}

TEST_F(NetBounds, AnUnfinishedRequestIsClosedAtItsDeadlineHoweverSlowlyItsBytesCome) {
    Settings.RequestHeaderTimeout = std::chrono::milliseconds(1000);
    Restart();
    RawConnection slow(Port());
    const auto started = std::chrono::steady_clock::now();
    // A byte every 100 ms would stretch a deadline for each read forever.
    const std::string request =
        "GET /socket.io/1/?t=1 HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Padding: " + std::string(200, 'a');
    bool closed = false;
    for (const char c : request) {
        if (!slow.Send(std::string(1, c)) || slow.ClosesWithin(std::chrono::milliseconds(100))) {
            closed = true;
            break;
        }
    }
    ASSERT_TRUE(closed);
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_GE(took, std::chrono::milliseconds(900));
    EXPECT_LT(took, std::chrono::milliseconds(5000));

    // Well within its time, a header that comes in many pieces keeps the server busy for each: it is closed too.
    Settings.RequestHeaderTimeout = std::chrono::seconds(60);
    Restart();
    RawConnection pieces(Port());
    int sent = 0;
    while (sent < 100 && pieces.Send(std::string(1, request[static_cast<std::size_t>(sent)])) &&
           !pieces.ClosesWithin(std::chrono::milliseconds(20))) {
        ++sent;
    }
    EXPECT_LT(sent, 20);
}

TEST_F(NetBounds, AHeaderThatTricklesIsReadAfterPausesAndStillAnswered) {
    Settings.RequestHeaderTimeout = std::chrono::seconds(10);
    Restart();
    using Clock = std::chrono::steady_clock;
    RawConnection slow(Port());
    const std::string request = "GET /socket.io/1/?t=1 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    // Its first pieces are read as they come; a piece past the first second makes it one that trickles, whose
    // next bytes wait for the end of a pause of a second, however soon they come.
    ASSERT_TRUE(slow.Send(request.substr(0, 10)));
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    ASSERT_TRUE(slow.Send(request.substr(10, 1)));
    const auto paused = Clock::now();
    // Its rest comes well before the pause ends, and still waits for it.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(slow.Send(request.substr(11)));
    std::string answer;
    while (answer.empty() && Clock::now() - paused < std::chrono::seconds(5)) {
        answer = slow.Read(std::chrono::milliseconds(20));
    }
    EXPECT_GE(Clock::now() - paused, std::chrono::milliseconds(800));
    EXPECT_THAT(answer, testing::StartsWith("HTTP/1.1 200"));

    // Once it is whole, the connection's bytes wake the server as they come again: the next request on it is
    // answered at once.
    const std::optional<RawConnection::Response> next = slow.Get("/socket.io/1/?t=2", std::chrono::milliseconds(900));
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(next->Status, 200);
}

TEST_F(NetBounds, AServerOutOfDescriptorsWaitsToAcceptInsteadOfSpinningAndComesBack) {
    Settings.MostConnections = 100'000;
    Settings.ConnectionsPerAddress = 100'000;
    // The descriptors run out for the whole process, so the timed jobs would fail beside the accept loop and log it,
    // and under the sanitizers each virtual call that they check while doing so wants a descriptor of its own: the
    // jobs are left out, and only the accept loop meets the limit.
    Settings.GameTimerInterval = std::chrono::milliseconds(0);
    Restart();
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &before), 0);
    struct Restore {
        rlimit Limit;
        ~Restore() { setrlimit(RLIMIT_NOFILE, &Limit); }
    } restore{before};
    int open = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        (void)entry;
        ++open;
    }
    rlimit lowered = before;
    lowered.rlim_cur = static_cast<rlim_t>(open + 40);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
    // Each connection takes a descriptor here and one in the server, until the server has none left for the last
    // ones, which wait in the listening socket's queue.
    std::vector<std::unique_ptr<RawConnection>> connections;
    for (int n = 0; n < 100; ++n) {
        auto connection = std::make_unique<RawConnection>(Port());
        if (!connection->Send("G")) {
            break;
        }
        connections.push_back(std::move(connection));
    }
    ASSERT_LT(connections.size(), 100U);
    // The accept loop meets the limit in its own time, and nothing outside it shows when: a moment is given it
    // before its time on the processor is measured.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto cpu = [] {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return std::chrono::seconds(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
               std::chrono::microseconds(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
    };
    const auto cpuBefore = cpu();
    // The second over which a loop that spun would be seen.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(cpu() - cpuBefore);
    EXPECT_LT(spent, std::chrono::milliseconds(200)) << "the accept loop spun";
    // Room made: those that waited are accepted, and a new one is answered.
    connections.clear();
    RawConnection late(Port());
    const auto answer = late.Get("/socket.io/1/?t=1", std::chrono::seconds(5));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->Status, 200);
}

TEST_F(NetBounds, ASocketThatNeverReadsIsDroppedAndItsClientComesBack) {
    struct Lines {
        std::mutex Mutex;
        std::vector<std::string> Seen;
    };
    const auto lines = std::make_shared<Lines>();
    Settings.Log = [lines](const std::string& line) {
        const std::scoped_lock lock(lines->Mutex);
        lines->Seen.push_back(line);
    };
    Restart();
    AllowOpenChannels();
    SilentSocket silent(Port(), {"Open.1"}, "127.0.0.6");
    SocketClient reader(Port());
    ASSERT_THAT(*reader.Ask(Message::SubscribeAsync, std::vector<std::string>{"Open.1"}).Value, SizeIs(0));
    EXPECT_EQ(Core().Sockets.SocketCount(), 2);
    // A busy room: far more than a socket may fall behind by.
    const Bytes frame = Message::HandleGenericDown.Frame(std::string(30'000, 'x'));
    const std::size_t pushes = 4 * server::SocketConnection::kMostQueuedBytes / (2 * frame.size());
    std::atomic<std::size_t> heard = 0;
    std::thread drain([&] {
        for (std::size_t n = 0; n < pushes; ++n) {
            ASSERT_TRUE(reader.NextPush()) << n;
            ++heard;
        }
    });
    // As a room is busy: no more at once than a reader that reads takes in a moment.
    for (std::size_t n = 0; n < pushes; ++n) {
        if (!WaitUntil([&] { return n <= heard + 16; })) {
            ADD_FAILURE() << "the reader stopped hearing the room after " << heard << " pushes";
            break;
        }
        Core().Sockets.Push("Open.1", frame);
    }
    drain.join();
    EXPECT_TRUE(WaitUntil([&] { return Core().Sockets.SocketCount() == 1; }))
        << "the socket that never reads was not dropped";
    EXPECT_TRUE(silent.Closed());
    {
        const std::scoped_lock lock(lines->Mutex);
        EXPECT_THAT(lines->Seen, testing::Contains(HasSubstr("Socket from 127.0.0.6 was dropped")));
    }
    // Its client connects again, follows the room again and hears it.
    SocketClient back(Port(), std::nullopt, std::nullopt, "127.0.0.6");
    ASSERT_THAT(*back.Ask(Message::SubscribeAsync, std::vector<std::string>{"Open.1"}).Value, SizeIs(0));
    Core().Sockets.Push("Open.1", Message::HandlePing.Frame("again"));
    EXPECT_EQ(back.NextPush(), Message::HandlePing.Frame("again"));
}

TEST_F(NetBounds, SocketsOfOneAddressThatFallBehindShareItsRoomForReplies) {
    AllowOpenChannels();
    // Nine sockets of one address that never read, and one of another: a socket past 256 KiB of queue holds 4 MiB of
    // its address's 32 MiB, so the ninth to pass it is reset long before its own bound of 4 MiB.
    std::vector<std::unique_ptr<SilentSocket>> silent;
    for (int n = 0; n < 9; ++n) {
        silent.push_back(std::make_unique<SilentSocket>(Port(), std::vector<std::string>{"Open.1"}, "127.0.0.7"));
    }
    SilentSocket apart(Port(), {"Open.1"}, "127.0.0.8");
    const auto closed = [&] { return std::ranges::count_if(silent, [](const auto& s) { return s->Closed(); }); };
    // How much of each socket's replies the system's buffers take before the server queues any is the system's: the
    // frames go a few at a time, all the sockets' queues growing alike, until the first of the address is reset. A
    // frame's text is twice its bytes, so 12 MiB at most go to each, three times what the system's buffers take.
    const Bytes frame = Message::HandleGenericDown.Frame(std::string(30'000, 'x'));
    bool reset = false;
    for (int n = 0; n < 200 && !reset; ++n) {
        Core().Sockets.Push("Open.1", frame);
        reset = WaitUntil([&] { return closed() >= 1; }, std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(reset) << "no socket of the address was reset";
    // The others hold their room, and their queues no longer grow.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(closed(), 1);
    EXPECT_FALSE(apart.Closed());
}

TEST_F(NetBounds, ASocketsFramesPastItsRateAreRefusedFromTheirHeaderAndItMaySendAgainLater) {
    SocketClient socket(Port());
    constexpr int kFrames = 200;
    for (int n = 0; n < kFrames; ++n) {
        socket.SendFrame(RequestFrame(Message::GetServerTimeAsync, 100 + n));
    }
    int answered = 0;
    int refused = 0;
    for (int n = 0; n < kFrames; ++n) {
        const auto data = socket.ReceiveData();
        ASSERT_TRUE(data) << n;
        const Reply<DateTime> reply = ReadReply<DateTime>(SharedUtility::HexStringToByteArray(*data));
        if (!reply.Error) {
            ++answered;
        } else {
            EXPECT_TRUE(reply.Is(ErrorTypes::DenialOfService));
            // In the words that the client shows a player, as for every other limit.
            EXPECT_EQ(ServerRefusals::ForThePlayer(reply.Error->ExtraInfo.value_or("")),
                      "Too many attempts; try again in 1 s");
            ++refused;
        }
    }
    // The burst, and what the rate adds while they are read.
    EXPECT_GE(answered, static_cast<int>(Settings.SocketFrameBurst));
    EXPECT_LT(answered, static_cast<int>(Settings.SocketFrameBurst) + 20);
    EXPECT_EQ(answered + refused, kFrames);
    // Later is the point: the rate gives back room only as time goes by.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(socket.Ask(Message::GetServerTimeAsync).Error);
}

TEST_F(NetBounds, ASocketThatSendsFasterThanItIsAnsweredIsReadOnlyAsItsAnswersGo) {
    Settings.SocketFramesPerSecond = 1e9;
    Settings.SocketFrameBurst = 1e9;
    Restart();
    // Thousands of frames at once are answered, in order, and the next frame after them too.
    SocketClient socket(Port());
    constexpr int kFrames = 5000;
    for (int n = 0; n < kFrames; ++n) {
        socket.SendFrame(RequestFrame(Message::GetServerTimeAsync, 100 + n));
    }
    for (int answered = 0; answered < kFrames; ++answered) {
        const auto data = socket.ReceiveData();
        ASSERT_TRUE(data) << answered;
        const Bytes reply = SharedUtility::HexStringToByteArray(*data);
        ASSERT_EQ(OpenReply(reply).Header.Number, 100 + answered);
        ASSERT_FALSE(ReadReply<DateTime>(reply).Error) << answered;
    }
    EXPECT_FALSE(socket.Ask(Message::GetServerTimeAsync).Error);
}

TEST_F(NetBounds, ASocketsBytesAreReadAtTheOperatorsBoundAndAllAnsweredInOrder) {
    Settings.SocketFramesPerSecond = 1e9;
    Settings.SocketFrameBurst = 1e9;
    Settings.SocketReadBytesPerSecond = 1024;
    Restart();
    SocketClient socket(Port());
    // Some 3.5 KB of small frames: a socket reads its first kilobyte at once, and sometimes a second one as the
    // rate's clock starts, then one more at each tick, so that the last is read two seconds later at the soonest.
    constexpr int kFrames = 50;
    const auto sent = std::chrono::steady_clock::now();
    for (int n = 0; n < kFrames; ++n) {
        socket.SendFrame(RequestFrame(Message::GetServerTimeAsync, 100 + n));
    }
    for (int answered = 0; answered < kFrames; ++answered) {
        const auto data = socket.ReceiveData();
        ASSERT_TRUE(data) << answered;
        ASSERT_EQ(OpenReply(SharedUtility::HexStringToByteArray(*data)).Header.Number, 100 + answered);
    }
    EXPECT_GE(std::chrono::steady_clock::now() - sent, std::chrono::milliseconds(1500));
}

}  // namespace
}  // namespace quorvel::test
