#include <array>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <gmock/gmock.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/game_server/client_socket.hpp"
#include "tests/support/game_server/server_process.hpp"
#include "tests/support/paths.hpp"
#include "tests/support/waiting.hpp"

// What the benchmarks and the tests that start servers rely on: a crowd's sockets connect again right after another
// crowd's, and every server started is gone however the process that started it ends.

namespace quorvel::test {
namespace {

namespace net = boost::asio;
using tcp = net::ip::tcp;

/// Whether this process may make a network of its own, which needs root.
bool CanMakeANetwork() {
    const pid_t child = fork();
    if (child == 0) {
        _exit(unshare(CLONE_NEWNET) == 0 ? 0 : 1);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

/// In the child of a death test: this process in a network of its own, its loopback up, with only `ports` ports to
/// connect from, as a machine has after a crowd of thousands has just closed its sockets.
void InANetworkOfFewPorts(int ports) {
    if (unshare(CLONE_NEWNET) != 0) {
        throw std::runtime_error("unshare");
    }
    const int control = socket(AF_INET, SOCK_DGRAM, 0);
    ifreq loopback{};
    std::strncpy(loopback.ifr_name, "lo", IFNAMSIZ - 1);
    loopback.ifr_flags = IFF_UP;
    if (ioctl(control, SIOCSIFFLAGS, &loopback) != 0) {
        throw std::runtime_error("the loopback did not come up");
    }
    close(control);
    std::ofstream("/proc/sys/net/ipv4/ip_local_port_range") << "40000 " << 40000 + ports - 1;
}

/// A connection from 127.0.0.1 to `to`, opened as the crowd's are.
tcp::socket Connect(net::io_context& context, tcp::acceptor& to) {
    tcp::socket socket(context);
    OpenFrom(socket, "127.0.0.1");
    socket.connect(to.local_endpoint());
    return socket;
}

TEST(ClientPorts, ACrowdConnectsAgainRightAfterAnotherHasClosedEveryPortAndBesideOneHeldOnAnotherServer) {
    if (!CanMakeANetwork()) {
        GTEST_SKIP() << "needs a network of its own (root)";
    }
    constexpr int kPorts = 16;
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            try {
                InANetworkOfFewPorts(kPorts);
                net::io_context context;
                tcp::acceptor first(context, tcp::endpoint(net::ip::make_address("127.0.0.1"), 39'000));
                tcp::acceptor second(context, tcp::endpoint(net::ip::make_address("127.0.0.1"), 39'001));
                // The last run's crowd, each socket closed by its client, which keeps its port for a minute.
                for (int i = 0; i < kPorts; ++i) {
                    tcp::socket client = Connect(context, first);
                    tcp::socket served = first.accept();
                    client.close();
                    served.close();
                }
                // A closed connection's port is taken again on the loopback once a second has gone by.
                std::this_thread::sleep_for(std::chrono::milliseconds(2'100));
                std::vector<tcp::socket> held;
                for (tcp::acceptor* server : {&first, &second}) {
                    for (int i = 0; i < kPorts; ++i) {
                        held.push_back(Connect(context, *server));
                        held.push_back(server->accept());
                    }
                }
            } catch (const std::exception& error) {
                std::fprintf(stderr, "%s\n", error.what());
                std::_Exit(1);
            }
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "");
}

/// Whether the process has ended and been reaped, within a few seconds: a server that a script started in the
/// background is reaped by the system once the script is gone.
bool Ends(pid_t pid) {
    return WaitUntil([&] { return !std::filesystem::exists(fmt::format("/proc/{}/stat", pid)); },
                     std::chrono::seconds(5));
}

/// Sends this process the signal and goes on as a run would, until it ends.
[[noreturn]] void AwaitTheEnd(int signal) {
    std::raise(signal);
    for (;;) {
        pause();
    }
}

struct Ending {
    const char* Name;
    std::function<void()> End;
    std::function<bool(int)> Status;
};

const std::array<Ending, 4> kEndings{{
    {"Interrupt", [] { AwaitTheEnd(SIGINT); }, testing::KilledBySignal(SIGINT)},
    {"Termination", [] { AwaitTheEnd(SIGTERM); }, testing::KilledBySignal(SIGTERM)},
    {"ExceptionThatNothingCaught", [] { std::thread([] { throw std::runtime_error("The run failed"); }).join(); },
     testing::KilledBySignal(SIGABRT)},
    {"Exit", [] { std::exit(3); }, testing::ExitedWithCode(3)},
}};

/// Where the process that a test starts writes what the test reads after it: the test's folder, named to the child
/// through its environment, since the child runs the test again from its start in a program of its own.
constexpr const char* kFolderOfTheTest = "QUORVEL_TEST_SERVER_PROCESSES_FOLDER";

class ServerProcesses : public testing::TestWithParam<std::size_t> {};

// The process that starts the servers is a program of its own, as a benchmark's run is: a child forked from this one
// would share its threads' state, and its exit would run the ends of whatever this program had started before.
TEST_P(ServerProcesses, AreEndedAndReapedHoweverTheProcessThatStartedThemEnds) {
    const Ending& ending = kEndings.at(GetParam());
    const TempDir own;
    const char* named = std::getenv(kFolderOfTheTest);
    const std::filesystem::path folder = named != nullptr ? std::filesystem::path(named) : own.Path();
    const std::filesystem::path pids = folder / "pids";
    // A program that starts the server in the background and does not hand it its own process, as a script that
    // places a server on some cores may.
    const std::filesystem::path script = folder / "server.sh";
    if (named == nullptr) {
        std::ofstream(script) << fmt::format("#!/bin/sh\n{} \"$@\" &\necho $! > \"$0.pid\"\nwait\n",
                                             (BuildDir() / "bin/quorvel-server").string());
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        setenv(kFolderOfTheTest, folder.c_str(), 1);
    }
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The servers' folders are the test's, since the child that starts them ends without tidying.
    EXPECT_EXIT(
        {
            ServerProcess server(folder / "one");
            ServerProcess scripted(folder / "other", {}, script);
            std::ifstream started(script.string() + ".pid");
            pid_t behind = 0;
            started >> behind;
            std::ofstream(pids) << server.Pid() << " " << scripted.Pid() << " " << behind << "\n";
            ending.End();
        },
        ending.Status, "");
    unsetenv(kFolderOfTheTest);
    std::ifstream written(pids);
    std::array<pid_t, 3> started{};
    written >> started[0] >> started[1] >> started[2];
    for (const pid_t pid : started) {
        ASSERT_GT(pid, 0);
        if (!Ends(pid)) {
            ADD_FAILURE() << pid << " still runs";
            kill(pid, SIGKILL);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Endings, ServerProcesses, testing::Range(std::size_t{0}, kEndings.size()),
                         [](const testing::TestParamInfo<std::size_t>& ending) {
                             return std::string(kEndings.at(ending.param).Name);
                         });

}  // namespace
}  // namespace quorvel::test
