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
#include <fcntl.h>
#include <gmock/gmock.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/game_server/client_socket.hpp"
#include "tests/support/game_server/server_process.hpp"
#include "tests/support/paths.hpp"

// What the benchmarks and the tests that start servers rely on: a crowd's sockets connect again right after another
// crowd's.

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
    GTEST_FLAG_SET(death_test_style, "fast");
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

}  // namespace
}  // namespace quorvel::test
