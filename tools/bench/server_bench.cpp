// quorvel-server under a crowd: 500 signed-in sockets on loopback send their requests together, round after round.
// Each figure stands beside the floor, an empty Socket.IO round trip through the same sockets, in rounds taken in turn.
// The crowd's sockets are spread over a few client threads, as the players' own machines would send them: with one
// thread, the floor was that thread's own queue.

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <ctime>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>

#include <benchmark/benchmark.h>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <sys/resource.h>

#include "server/game_server.hpp"
#include "server/net/server_core.hpp"
#include "server/net/socket_hub.hpp"
#include "shared/foundation/bytes/bytes.hpp"
#include "shared/foundation/time/date_time.hpp"
#include "shared/protocol/requests/account_requests.hpp"
#include "shared/protocol/requests/connection_requests.hpp"
#include "shared/protocol/requests/friend_requests.hpp"
#include "shared/protocol/requests/profile_requests.hpp"
#include "shared/protocol/requests/sign_in_requests.hpp"
#include "tests/support/game_server/wire_client.hpp"
#include "tests/support/paths.hpp"
#include "tools/bench/crowd_wire.hpp"

namespace quorvel {
namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using bench::Frame;
using bench::Percentile;
using Clock = std::chrono::steady_clock;

constexpr int kSockets = 500;
constexpr int kHashingSockets = 40;
constexpr int kRounds = 30;
/// The threads that run the crowd's sockets, each socket on one of them.
constexpr int kClientThreads = 4;

/// One signed-in player's socket, read without pause.
struct Member {
    explicit Member(net::io_context& context) : Context(context), Socket(context) {}

    net::io_context& Context;

    websocket::stream<beast::tcp_stream> Socket;
    beast::flat_buffer Buffer;
    Clock::time_point Sent;
    std::deque<std::string> Outbox;
    bool Waiting = false;
    Auth Login;
    PlayerIDType ID;
};

/// The server, its players and their sockets, made once for every benchmark of the run.
class Crowd {
public:
    static Crowd& Get() {
        static Crowd crowd;
        return crowd;
    }

    /// Every one of the first `count` members sends what `packet` gives it at once; the latencies of the answers.
    std::vector<double> Round(int count, const std::function<std::string(Member&, std::int32_t number)>& packet) {
        {
            const std::scoped_lock lock(_mutex);
            _left = count;
            _latencies.clear();
        }
        for (int i = 0; i < count; ++i) {
            Member& member = *_members[i];
            net::post(member.Context, [this, &member, text = packet(member, ++_number)] {
                member.Waiting = true;
                member.Sent = Clock::now();
                bench::Send(member, text);
            });
        }
        std::unique_lock lock(_mutex);
        _done.wait(lock, [&] { return _left == 0; });
        return _latencies;
    }

    server::ServerCore& Core() { return _server->Core(); }

private:
    Crowd() {
        rlimit files{};
        getrlimit(RLIMIT_NOFILE, &files);
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);

        server::ServerOptions options;
        options.DataDir = _data.Path();
        // The whole crowd comes from this machine's one address, and makes its accounts faster than players.
        options.ConnectionsPerAddress = 1'000'000;
        options.Limits = server::RateLimits::Off();
        options.HandshakesPerAddress = 1'000'000;
        // Each of its sockets sends as fast as it is answered, faster than a player's.
        options.SocketFramesPerSecond = 1e9;
        options.SocketFrameBurst = 1e9;
        _server = std::make_unique<server::GameServer>(options);
        _server->Start();
        const int port = _server->Port();
        const server::Origin origin{"bench", nullptr};
        for (int i = 0; i < kSockets; ++i) {
            const Bytes made = *Core().Answer(
                test::RequestFrame(Message::CreateSilentAccountAsync, i + 2,
                                   std::optional<std::string>(fmt::format("Member {}", i)),
                                   std::optional<GameColor>(GameColor{i % 24}), Platform::Tests,
                                   std::optional<std::string>(), std::optional<std::string>(), std::optional<Bytes>()),
                origin);
            const auto reply = test::ReadReply<std::optional<SignUpReturn>>(made);
            if (reply.Error || !reply.Value) {
                throw std::runtime_error(fmt::format("The crowd's account {} was refused: {}", i,
                                                     reply.Error ? reply.Error->what() : "no account"));
            }
            const SignUpReturn account = *reply.Value;
            auto& member = _members.emplace_back(std::make_unique<Member>(_contexts[i % kClientThreads]));
            member->ID = account.PlayerInstance->ID;
            member->Login = EncodedAuth::CreateSilent(member->ID, account.AuthToken);
            Connect(*member, port, fmt::format("Silent_{}|{}", member->ID, account.AuthToken));
        }
        // Each context has one thread, so that no two handlers of one socket ever meet.
        for (net::io_context& context : _contexts) {
            _threads.emplace_back([&context] { context.run(); });
        }
    }

    ~Crowd() {
        for (net::io_context& context : _contexts) {
            context.stop();
        }
        for (std::thread& thread : _threads) {
            thread.join();
        }
    }

    void Connect(Member& member, int port, const std::string& cookie) {
        test::PostClient handshake(port);
        const auto answer = handshake.Get("/socket.io/1/?t=1");
        const std::string text(answer.Body.begin(), answer.Body.end());
        beast::get_lowest_layer(member.Socket)
            .connect(net::ip::tcp::endpoint(net::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)));
        // A player's request goes out as it is made, as the client's socket sends it, not behind the last one's
        // acknowledgement.
        beast::get_lowest_layer(member.Socket).socket().set_option(net::ip::tcp::no_delay(true));
        member.Socket.set_option(websocket::stream_base::decorator(
            [cookie](websocket::request_type& request) { request.set("Cookie", "AuthToken=" + cookie); }));
        member.Socket.handshake(fmt::format("127.0.0.1:{}", port),
                                "/socket.io/1/websocket/" + text.substr(0, text.find(':')));
        member.Socket.text(true);
        Read(member);
    }

    void Read(Member& member) {
        member.Socket.async_read(member.Buffer, [this, &member](beast::error_code error, std::size_t) {
            if (error) {
                return;
            }
            const std::string message = beast::buffers_to_string(member.Buffer.data());
            member.Buffer.consume(member.Buffer.size());
            const auto packets = test::SocketPackets(message);
            const bool data = std::ranges::any_of(packets, [](std::string_view p) { return p.starts_with("3:::"); });
            if (data && std::exchange(member.Waiting, false)) {
                const double ms = std::chrono::duration<double, std::milli>(Clock::now() - member.Sent).count();
                const std::scoped_lock lock(_mutex);
                _latencies.push_back(ms);
                if (--_left == 0) {
                    _done.notify_all();
                }
            }
            Read(member);
        });
    }

    test::TempDir _data;
    std::unique_ptr<server::GameServer> _server;
    std::array<net::io_context, kClientThreads> _contexts;
    std::vector<std::unique_ptr<Member>> _members;
    std::vector<std::thread> _threads;
    std::mutex _mutex;
    std::condition_variable _done;
    int _left = 0;
    std::vector<double> _latencies;
    std::int32_t _number = 1000;
};

std::string FloorPacket(Member&, std::int32_t number) {
    return fmt::format("3:::F00D{:04X}", number & 0xFFFF);
}

/// Rounds of `count` requests at once, with the figures as counters. Each round of the request is paired with a
/// round of the floor through the same sockets, the two taken in turn, so that both meet the same moment of a shared
/// machine; the floor's figures are those of its own rounds in this benchmark. The first pair warms up the sockets
/// and the server's connections and statements, and is reported apart.
void Measure(benchmark::State& state, int count, const std::function<std::string(Member&, std::int32_t)>& packet,
             bool isFloor = false) {
    Crowd& crowd = Crowd::Get();
    const auto timed = [&](const std::function<std::string(Member&, std::int32_t)>& what, std::vector<double>& into) {
        const auto started = Clock::now();
        const std::vector<double> latencies = crowd.Round(count, what);
        into.insert(into.end(), latencies.begin(), latencies.end());
        return std::chrono::duration<double>(Clock::now() - started).count();
    };
    std::vector<double> first;
    std::vector<double> firstFloor;
    if (!isFloor) {
        timed(FloorPacket, firstFloor);
    }
    timed(packet, first);
    std::vector<double> all;
    std::vector<double> floor;
    double seconds = 0;
    bool floorFirst = true;
    for (auto _ : state) {
        if (!isFloor && floorFirst) {
            timed(FloorPacket, floor);
        }
        const double took = timed(packet, all);
        if (!isFloor && !floorFirst) {
            timed(FloorPacket, floor);
        }
        floorFirst = !floorFirst;
        state.SetIterationTime(took);
        seconds += took;
    }
    const double p99 = Percentile(all, 0.99);
    state.counters["p50_ms"] = Percentile(all, 0.5);
    state.counters["p99_ms"] = p99;
    state.counters["per_second"] = static_cast<double>(all.size()) / seconds;
    state.counters["first_p99_ms"] = Percentile(first, 0.99);
    if (!isFloor) {
        const double floorP99 = Percentile(floor, 0.99);
        state.counters["floor_p99_ms"] = floorP99;
        state.counters["p99_floors"] = p99 / floorP99;
    }
}

void ServerFloor(benchmark::State& state) {
    Measure(state, kSockets, FloorPacket, true);
}

void ServerGetServerTime(benchmark::State& state) {
    Measure(state, kSockets, [](Member&, std::int32_t number) {
        return Frame(test::RequestFrame(Message::GetServerTimeAsync, number));
    });
}

void ServerSignInByToken(benchmark::State& state) {
    Measure(state, kSockets, [](Member& member, std::int32_t number) {
        return Frame(test::RequestFrame(Message::SignInAsync, number, member.Login, false, true, true, Platform::Tests,
                                        std::optional<PlayerIDType>()));
    });
}

void ServerChangeTimezone(benchmark::State& state) {
    Measure(state, kSockets, [](Member& member, std::int32_t number) {
        return Frame(test::RequestFrame(Message::ChangeTimezoneAsync, number, member.Login, number % 600));
    });
}

void ServerPlayerSearch(benchmark::State& state) {
    Measure(state, kSockets, [](Member& member, std::int32_t number) {
        return Frame(test::RequestFrame(Message::PlayerSearchAsync, number, member.Login,
                                        fmt::format("Member {}", number % 50)));
    });
}

void ServerFullProfile(benchmark::State& state) {
    Measure(state, kSockets, [](Member& member, std::int32_t number) {
        return Frame(test::RequestFrame(Message::GetFullProfileAsync, number, member.Login, member.ID));
    });
}

void ServerGetFriends(benchmark::State& state) {
    Measure(state, kSockets, [](Member& member, std::int32_t number) {
        return Frame(test::RequestFrame(Message::GetFriendsAsync, number, member.Login));
    });
}

/// Reported apart: a password is hashed on purpose slowly, a few at a time.
void ServerHashingSignUp(benchmark::State& state) {
    Measure(state, kHashingSockets, [](Member&, std::int32_t number) {
        return Frame(test::RequestFrame(
            Message::SignUpAsync, number, fmt::format("bench{}@example.org", number), std::optional<std::string>(),
            std::string("Bench"), GameColor{1}, std::string("a bench password"), std::optional<std::string>(),
            Platform::Tests, std::optional<std::string>(), std::optional<std::string>(), std::optional<Bytes>()));
    });
}

/// One more handshake while so many wait for their sockets: the same cost however many wait, where it once walked
/// them all, so that connecting N sockets cost N squared.
void ServerHandshakeAmongWaiting(benchmark::State& state) {
    server::SocketHub hub(std::chrono::minutes(1), std::numeric_limits<int>::max());
    for (std::int64_t i = 0; i < state.range(0); ++i) {
        hub.Handshake("127.0.0.1");
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(hub.Handshake("127.0.0.1"));
    }
}
BENCHMARK(ServerHandshakeAmongWaiting)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

/// A moment of 2026 in milliseconds, a second apart on each thread so that they do not meet.
std::int64_t DecodedMoment(const benchmark::State& state) {
    return 1'767'225'600'000 + state.thread_index() * 1'000;
}

/// Dates read as local time, on so many threads at once, as a stored game or a request decodes them: each asks for
/// the device's offset five times, which each thread keeps for the hours it has asked about.
void DecodeDates(benchmark::State& state) {
    std::int64_t ms = DecodedMoment(state);
    for (auto _ : state) {
        benchmark::DoNotOptimize(SharedUtility::DateFromMillisecondsSinceEpoch(ms, true));
        ms += 1'000;
    }
    state.SetItemsProcessed(state.iterations());
}

/// Beside it, the five offsets of each date asked of the C library, as every date once asked: under its one lock of
/// the whole process.
void DecodeDatesAskingTheLibrary(benchmark::State& state) {
    constexpr std::time_t kDay = 86'400;
    std::int64_t ms = DecodedMoment(state);
    for (auto _ : state) {
        const std::time_t at = ms / 1'000;
        for (const std::time_t moment : {at, at - kDay, at + kDay, at - 3'600, at - 3'600}) {
            std::tm local{};
            benchmark::DoNotOptimize(localtime_r(&moment, &local));
        }
        ms += 1'000;
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(DecodeDatesAskingTheLibrary)->ThreadRange(1, 8)->UseRealTime();
BENCHMARK(DecodeDates)->ThreadRange(1, 8)->UseRealTime();

#define SERVER_BENCHMARK(name, rounds) \
    BENCHMARK(name)->Iterations(rounds)->UseManualTime()->Unit(benchmark::kMillisecond)

SERVER_BENCHMARK(ServerFloor, kRounds);
SERVER_BENCHMARK(ServerGetServerTime, kRounds);
SERVER_BENCHMARK(ServerSignInByToken, kRounds);
SERVER_BENCHMARK(ServerChangeTimezone, kRounds);
SERVER_BENCHMARK(ServerPlayerSearch, kRounds);
SERVER_BENCHMARK(ServerFullProfile, kRounds);
SERVER_BENCHMARK(ServerGetFriends, kRounds);
SERVER_BENCHMARK(ServerHashingSignUp, 3);

}  // namespace
}  // namespace quorvel
