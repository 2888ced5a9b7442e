#include <csignal>
#include <future>
#include <thread>

#include <gmock/gmock.h>

#include "shared/protocol/requests/connection_requests.hpp"
#include "shared/protocol/requests/sign_in_requests.hpp"
#include "tests/support/game_server/server_process.hpp"
#include "tests/support/game_server/wire_client.hpp"
#include "tests/support/paths.hpp"

// A process that is told to stop, as an operator stops one to start a new build in its place: what it has begun is
// answered, nothing new is taken, and its sockets close so that their clients open them on another process.

namespace quorvel::test {
namespace {

constexpr int kSignUps = 4;

Reply<std::optional<SignUpReturn>> SignUpWhileStopping(PostClient& client, int n) {
    return client.Ask(Message::SignUpAsync, fmt::format("s{}@example.org", n), std::optional<std::string>(),
                      fmt::format("Stopper{}", n), GameColor{3}, std::string("correct horse"),
                      std::optional<std::string>(), Platform::Tests, std::optional<std::string>(),
                      std::optional<std::string>(), std::optional<Bytes>());
}

TEST(ServerStop, AProcessToldToStopAnswersWhatItBeganTakesNothingNewAndClosesItsSockets) {
    const TempDir data;
    // Behind a balancer, whose connections it goes on answering for a moment: these come from elsewhere.
    ServerProcess server(data.Path(), {"--no-rate-limits", "--trusted-proxy", "10.99.0.1"});
    // A connection kept alive, as a balancer keeps its own.
    PostClient kept(server.Port());
    ASSERT_FALSE(kept.Ask(Message::GetServerTimeAsync).Error);
    SocketClient socket(server.Port());
    ASSERT_FALSE(socket.Ask(Message::SubscribeAsync, std::vector<std::string>{"ChatRoom_0"}).Error);

    // Sign-ups hash their passwords for a good part of a second, and are under way as the stop comes.
    std::vector<std::unique_ptr<PostClient>> posters;
    std::vector<std::future<Reply<std::optional<SignUpReturn>>>> signUps;
    for (int n = 0; n < kSignUps; ++n) {
        posters.push_back(std::make_unique<PostClient>(server.Port()));
        ASSERT_FALSE(posters.back()->Ask(Message::GetServerTimeAsync).Error);
    }
    for (int n = 0; n < kSignUps; ++n) {
        signUps.push_back(std::async(std::launch::async, [&, n] { return SignUpWhileStopping(*posters[n], n); }));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    ASSERT_EQ(kill(server.Pid(), SIGTERM), 0);

    for (int n = 0; n < kSignUps; ++n) {
        try {
            const Reply<std::optional<SignUpReturn>> reply = signUps[n].get();
            EXPECT_FALSE(reply.Error) << reply.Error->what();
        } catch (const std::exception& error) {
            ADD_FAILURE() << "sign-up " << n << " was not answered: " << error.what();
        }
    }
    // What comes on a connection that was open, or on a new one while the balancer's checks have yet to see the
    // process stop, is answered that the process stops, not begun, for the balancer to send it to another process.
    EXPECT_EQ(kept.Post(RequestFrame(Message::GetServerTimeAsync, 5)).Status, 503);
    EXPECT_EQ(PostClient(server.Port()).Post(RequestFrame(Message::GetServerTimeAsync, 6)).Status, 503)
        << "a new connection's request was begun";
    const auto since = std::chrono::steady_clock::now();
    while (!socket.Closed() && std::chrono::steady_clock::now() - since < std::chrono::seconds(5)) {
        socket.Receive(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(socket.Closed());
    EXPECT_TRUE(server.Stop());
}

}  // namespace
}  // namespace quorvel::test
