#include <csignal>
#include <fstream>
#include <thread>

#include <fcntl.h>
#include <gmock/gmock.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/protocol/requests/connection_requests.hpp"
#include "shared/protocol/requests/pushed_messages.hpp"
#include "tests/server/server_fixture.hpp"
#include "tests/support/waiting.hpp"

namespace quorvel::test {
namespace {

using namespace std::chrono_literals;

/// socket_peer/peer.js under node: a Socket.IO 0.9 client that the server did not write.
class Peer {
public:
    Peer(int port, const std::filesystem::path& output) : _output(output) {
        const auto folder = SourceDir() / "tests/server/socket_peer";
        Assert::Fatal(exists(folder / "node_modules"), "Run tools/scripts/install-socket-peer first");
        int input[2];
        Assert::Fatal(pipe(input) == 0, "No pipe");
        std::string program = "node", script = folder / "peer.js", portText = std::to_string(port);
        char* const arguments[] = {program.data(), script.data(), portText.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
        posix_spawn_file_actions_addclose(&actions, input[1]);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int error = posix_spawnp(&_pid, "node", &actions, nullptr, arguments, environ);
        posix_spawn_file_actions_destroy(&actions);
        close(input[0]);
        _input = input[1];
        Assert::Fatal(error == 0, "Could not start node");
    }

    ~Peer() {
        Tell("quit");
        close(_input);
        kill(_pid, SIGKILL);
        waitpid(_pid, nullptr, 0);
    }

    void Tell(const std::string& line) {
        const std::string text = line + "\n";
        [[maybe_unused]] const auto written = write(_input, text.data(), text.size());
    }

    std::vector<std::string> Lines() const {
        std::ifstream file(_output);
        std::vector<std::string> lines;
        for (std::string line; std::getline(file, line);) {
            lines.push_back(line);
        }
        return lines;
    }

    /// Waits for a line that starts so, after the ones already taken, and takes it.
    std::optional<std::string> Await(const std::string& start, std::chrono::milliseconds wait = 10s) {
        std::optional<std::string> found;
        WaitUntil(
            [&] {
                const auto lines = Lines();
                for (std::size_t i = _taken; i < lines.size(); ++i) {
                    if (lines[i].starts_with(start)) {
                        _taken = i + 1;
                        found = lines[i].substr(start.size());
                        return true;
                    }
                }
                return false;
            },
            wait);
        return found;
    }

private:
    std::filesystem::path _output;
    pid_t _pid = 0;
    int _input = -1;
    std::size_t _taken = 0;
};

class SocketPeer : public ServerTest {
protected:
    SocketPeer() {
        Settings.HeartbeatInterval = 200ms;
        Settings.HeartbeatTimeout = 1000ms;
        Restart();
        Core().Sockets.Allow("Open.", [](server::Transaction&, std::optional<PlayerIDType>, const std::string&) {
            return std::optional<ErrorTypes>();
        });
    }

    template <class Result, class... Args>
    Reply<Result> Ask(Peer& peer, std::int32_t number, const Request<Result(Args...)>& request, const Args&... args) {
        peer.Tell("send " + SharedUtility::ByteArrayToHexString(RequestFrame(request, number, args...)));
        const auto message = peer.Await("message ");
        if (!message) {
            throw std::runtime_error("No reply reached the peer");
        }
        const Bytes frame = SharedUtility::HexStringToByteArray(*message);
        EXPECT_EQ(OpenReply(frame).Header.Number, number);
        return ReadReply<Result>(frame);
    }
};

TEST_F(SocketPeer, ShakesHandsTradesMessagesBothWaysKeepsTheBeatAndComesBackAfterARestart) {
    Peer peer(Port(), Data.Path() / "peer.txt");
    ASSERT_TRUE(peer.Await("connect"));
    EXPECT_FALSE(Ask(peer, 2, Message::GetServerTimeAsync).Error);

    peer.Tell("send F00D0700");
    const auto heartbeat = peer.Await("message D00F0700");
    ASSERT_TRUE(heartbeat);

    const auto subscribed = Ask(peer, 3, Message::SubscribeAsync, std::vector<std::string>{"Open.1", "Closed.1"});
    EXPECT_THAT(*subscribed.Value, testing::ElementsAre(testing::Pair("Closed.1", ErrorTypes::PermissionDenied)));
    Core().Sockets.Push("Open.1", Message::HandlePing.Frame("pushed"));
    EXPECT_EQ(peer.Await("message "), SharedUtility::ByteArrayToHexString(Message::HandlePing.Frame("pushed")));

    // A burst may travel as one frame of several packets, which the client takes apart in order.
    for (int i = 0; i < 200; ++i) {
        Core().Sockets.Push("Open.1", Message::HandlePing.Frame(fmt::format("burst {}", i)));
    }
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(peer.Await("message "),
                  SharedUtility::ByteArrayToHexString(Message::HandlePing.Frame(fmt::format("burst {}", i))));
    }

    // Well past both sides' time-outs, the heartbeats have kept the socket open.
    std::this_thread::sleep_for(3s);
    EXPECT_FALSE(peer.Await("disconnect", 0ms));
    EXPECT_EQ(Core().Sockets.SocketCount(), 1);

    RestartOnSamePort();
    ASSERT_TRUE(peer.Await("disconnect"));
    ASSERT_TRUE(peer.Await("reconnect"));
    EXPECT_FALSE(Ask(peer, 4, Message::GetServerTimeAsync).Error);
}

}  // namespace
}  // namespace quorvel::test
