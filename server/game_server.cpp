#include "server/game_server.hpp"

#include <algorithm>
#include <chrono>
#include <future>
#include <optional>
#include <thread>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <fcntl.h>

#include "server/net/http_connection.hpp"
#include "server/net/server_core.hpp"

namespace quorvel::server {
namespace {

namespace net = boost::asio;
using tcp = net::ip::tcp;

/// Answering happens on the workers; these write every socket's pushes, which a burst in a busy room makes many. So
/// many at most, and one for each core on fewer cores, where each would wait for one.
constexpr int kMostNetworkThreads = 8;

/// A program that the server's host starts must not hold its sockets open.
void KeepFromChildren(int handle) {
    fcntl(handle, F_SETFD, fcntl(handle, F_GETFD) | FD_CLOEXEC);
}

}  // namespace

struct GameServer::Network {
    const int ThreadCount = std::clamp(UsableCores(), 2, kMostNetworkThreads);
    net::io_context Context{ThreadCount};
    tcp::acceptor Acceptor{net::make_strand(Context)};
    /// Waits before the next accept after one failed, on the acceptor's strand.
    net::steady_timer Retry{Acceptor.get_executor()};
    std::chrono::milliseconds Backoff{0};
    /// The port that the acceptor was bound to, which stays known once the acceptor is closed.
    int BoundPort = 0;
    std::vector<std::thread> Threads;
    ServerCore* Core = nullptr;

    void Accept() {
        Acceptor.async_accept(net::make_strand(Context), [this](boost::system::error_code error, tcp::socket socket) {
            if (error == net::error::operation_aborted) {
                return;
            }
            if (error) {
                return AcceptLater(error);
            }
            Backoff = std::chrono::milliseconds(0);
            KeepFromChildren(socket.native_handle());
            // Replies and pushes are small and each is written whole: none should wait for the peer to
            // acknowledge the one before it.
            boost::system::error_code ignored;
            socket.set_option(tcp::no_delay(true), ignored);
            std::make_shared<HttpConnection>(*Core, std::move(socket))->Start();
            Accept();
        });
    }

    /// An accept fails when the process or the system has no descriptor or memory left for the connection, which
    /// still waits: accepting again at once would fail again at once, and spin. The wait doubles up to a second,
    /// while connections that end make room.
    void AcceptLater(const boost::system::error_code& error) {
        constexpr std::chrono::milliseconds kFirstBackoff{5};
        constexpr std::chrono::milliseconds kLongestBackoff{1000};
        if (Backoff.count() == 0) {
            Core->LogWarning("Connections wait, since one could not be accepted: {}", error.message());
        }
        Backoff = std::clamp(2 * Backoff, kFirstBackoff, kLongestBackoff);
        Retry.expires_after(Backoff);
        Retry.async_wait([this](boost::system::error_code waited) {
            if (!waited) {
                Accept();
            }
        });
    }
};

GameServer::GameServer(ServerOptions options)
    : _core(std::make_unique<ServerCore>(std::move(options))), _network(std::make_unique<Network>()) {
    _network->Core = _core.get();
    AddHandlers(*_core);
}

GameServer::~GameServer() {
    Stop();
}

void GameServer::Start() {
    const tcp::endpoint endpoint(net::ip::make_address(_core->Options.Listen),
                                 static_cast<unsigned short>(_core->Options.Port));
    tcp::acceptor& acceptor = _network->Acceptor;
    acceptor.open(endpoint.protocol());
    KeepFromChildren(acceptor.native_handle());
    acceptor.set_option(net::socket_base::reuse_address(true));
    acceptor.bind(endpoint);
    acceptor.listen(net::socket_base::max_listen_connections);
    _network->BoundPort = acceptor.local_endpoint().port();
    _network->Accept();
    for (int i = 0; i < _network->ThreadCount; ++i) {
        _network->Threads.emplace_back([this] { _network->Context.run(); });
    }
}

void GameServer::Finish() {
    // A request that a slow commit holds has this much longer than the grace, and is then dropped with the rest.
    constexpr std::chrono::seconds kLongestAnswer{20};
    constexpr std::chrono::milliseconds kLookEvery{20};
    const auto began = std::chrono::steady_clock::now();
    _core->BeginStopping();
    const auto closePort = [this] {
        std::promise<void> closed;
        net::post(_network->Acceptor.get_executor(), [this, &closed] {
            boost::system::error_code ignored;
            _network->Acceptor.close(ignored);
            _network->Retry.cancel();
            closed.set_value();
        });
        closed.get_future().wait();
    };
    // Behind a balancer the port stays open until its checks, which fail once everything begun is answered, have
    // seen the process stop: a connection that the system had taken for the port and the process not yet accepted
    // would be reset as the port closed, after the balancer sent its request, which it then sends nowhere else.
    // Until then what comes is answered 503, begun in nothing, which the balancer sends to another process. Without
    // a balancer the port closes at once.
    const auto grace = _core->Options.TrustedProxies.empty() ? std::chrono::milliseconds(0) : _core->Options.StopGrace;
    bool portOpen = true;
    if (grace.count() == 0) {
        closePort();
        portOpen = false;
    }
    _core->Sockets.FinishAll();
    std::optional<std::chrono::steady_clock::time_point> answered;
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        // What comes after the stop is answered at once and begins nothing, so a moment with nothing under way
        // is one with everything begun answered.
        const bool underway = _core->RequestsUnderway.load() > 0 || _core->Sockets.SocketCount() > 0;
        if (!underway && !answered) {
            answered = now;
            _core->AnsweredWhatItBegan();
        }
        if (portOpen && answered && now - *answered >= grace) {
            closePort();
            portOpen = false;
        }
        if (!portOpen && !underway) {
            break;
        }
        if (now - began >= grace + kLongestAnswer) {
            _core->Log("Stopped with {} requests and {} sockets still under way", _core->RequestsUnderway.load(),
                       _core->Sockets.SocketCount());
            break;
        }
        std::this_thread::sleep_for(kLookEvery);
    }
}

int GameServer::Port() const {
    return _network->BoundPort;
}

void GameServer::Stop() {
    if (_network->Threads.empty()) {
        return;
    }
    // The timers first, while the network still carries what their last runs push: a timer that ran after the
    // drain below would write to a store whose owner takes the server for stopped.
    _core->Background.clear();
    _network->Context.stop();
    for (std::thread& thread : _network->Threads) {
        thread.join();
    }
    _network->Threads.clear();
    _core->Workers.join();
    _core->Turns.join();
    _core->Hashers.join();
    _core->Db.Drain();
}

}  // namespace quorvel::server
