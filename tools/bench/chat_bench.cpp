// quorvel-server's chat rooms under a crowd: 500 signed-in sockets, fifty in each of ten rooms, all post at once, round
// after round, and every other socket of the room hears each message pushed. What counts is the time from a post
// leaving its socket to the push reaching each of the other sockets of its room.

#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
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

#include "server/accounts/accounts.hpp"
#include "server/game_server.hpp"
#include "server/net/server_core.hpp"
#include "shared/foundation/bytes/bytes.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/protocol/requests/account_requests.hpp"
#include "shared/protocol/requests/chat_room_requests.hpp"
#include "shared/protocol/requests/connection_requests.hpp"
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
constexpr int kRooms = 10;
constexpr int kRounds = 10;
/// The talkers' sockets are shared among this many threads, each running its own, so that reading 25,000 pushes a
/// round does not queue behind one thread of the bench.
constexpr int kClientThreads = 4;
/// Marks a bench message in the pushed frame: the sender's number and the round follow it.
constexpr std::string_view kMark = "~bench:";

struct Talker {
    explicit Talker(net::io_context& context) : Socket(context) {}

    websocket::stream<beast::tcp_stream> Socket;
    beast::flat_buffer Buffer;
    std::deque<std::string> Outbox;
    Auth Login;
    int Index = 0;
    int Room = 0;
};

/// The server, its talkers and their sockets, made once for the run.
class Room {
public:
    static Room& Get() {
        static Room room;
        return room;
    }

    struct Figures {
        std::vector<double> Latencies, Answers;
        double Seconds = 0;
    };

    /// Every talker posts once, all at once or one after another over `spread`; done once each post has reached every
    /// other talker of its room, or after a minute.
    Figures Round(std::chrono::microseconds spread) {
        const int round = ++_round;
        {
            const std::scoped_lock lock(_mutex);
            _latencies.clear();
            _answers.clear();
            _left = kSockets * (kSockets / kRooms - 1);
        }
        const auto started = Clock::now();
        for (int i = 0; i < kSockets; ++i) {
            std::this_thread::sleep_until(started + spread * i / kSockets);
            Talker& talker = *_talkers[i];
            const std::string text = fmt::format("Hello room, this is {}{}:{}~", i, kMark, round);
            const std::string frame =
                "3:::" + SharedUtility::ByteArrayToHexString(test::RequestFrame(
                             Message::SendChatRoomMessageAsync, ++_number, talker.Login, talker.Room, text));
            _sent[i] = Clock::now().time_since_epoch().count();
            net::post(talker.Socket.get_executor(), [this, &talker, frame] { bench::Send(talker, frame); });
        }
        std::unique_lock lock(_mutex);
        _done.wait_for(lock, std::chrono::minutes(1), [&] { return _left == 0; });
        return {_latencies, _answers, std::chrono::duration<double>(Clock::now() - started).count()};
    }

private:
    Room() : _sent(kSockets) {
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
        const server::Origin origin{"bench", nullptr};
        for (int i = 0; i < kSockets; ++i) {
            const Bytes made = *_server->Core().Answer(
                test::RequestFrame(Message::CreateSilentAccountAsync, i + 2,
                                   std::optional<std::string>(fmt::format("Talker {}", i)),
                                   std::optional<GameColor>(GameColor{i % 24}), Platform::Tests,
                                   std::optional<std::string>(), std::optional<std::string>(), std::optional<Bytes>()),
                origin);
            const SignUpReturn account = *test::ReadReply<std::optional<SignUpReturn>>(made).Value;
            auto& talker = _talkers.emplace_back(std::make_unique<Talker>(_contexts[i % kClientThreads]));
            const PlayerIDType id = account.PlayerInstance->ID;
            talker->Login = EncodedAuth::CreateSilent(id, account.AuthToken);
            // Room 0 is everyone's; the others are clans' rooms, which only their members hear.
            talker->Index = i;
            talker->Room = i % kRooms;
            if (talker->Room != 0) {
                _server->Core().Db.Write([&](server::Transaction& db) {
                    server::Accounts accounts(db);
                    server::Account stored = accounts.Get(id);
                    stored.Player.ClanID = ClanIDType(talker->Room);
                    accounts.Save(stored);
                });
            }
            Connect(*talker, fmt::format("Silent_{}|{}", id, account.AuthToken));
        }
        for (net::io_context& context : _contexts) {
            _threads.emplace_back([&context] { context.run(); });
        }
        std::unique_lock lock(_mutex);
        _done.wait(lock, [&] { return _subscribed == kSockets; });
    }

    ~Room() {
        for (net::io_context& context : _contexts) {
            context.stop();
        }
        for (std::thread& thread : _threads) {
            thread.join();
        }
    }

    void Connect(Talker& talker, const std::string& cookie) {
        const int port = _server->Port();
        test::PostClient handshake(port);
        const auto answer = handshake.Get("/socket.io/1/?t=1");
        const std::string text(answer.Body.begin(), answer.Body.end());
        beast::get_lowest_layer(talker.Socket)
            .connect(net::ip::tcp::endpoint(net::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)));
        talker.Socket.set_option(websocket::stream_base::decorator(
            [cookie](websocket::request_type& request) { request.set("Cookie", "AuthToken=" + cookie); }));
        talker.Socket.handshake(fmt::format("127.0.0.1:{}", port),
                                "/socket.io/1/websocket/" + text.substr(0, text.find(':')));
        talker.Socket.text(true);
        bench::Send(talker, "3:::" + SharedUtility::ByteArrayToHexString(test::RequestFrame(
                                         Message::SubscribeAsync, ++_number,
                                         std::vector<std::string>{fmt::format("ChatRoom_{}", talker.Room)})));
        Read(talker, std::make_shared<bool>(false));
    }

    /// The first data frame is the answer to the subscription; after it, the pushes of bench messages count.
    void Read(Talker& talker, std::shared_ptr<bool> subscribed) {
        talker.Socket.async_read(talker.Buffer, [this, &talker, subscribed](beast::error_code error, std::size_t) {
            if (error) {
                return;
            }
            // A push has arrived once its message is read off the socket: what this thread does with it after that
            // is the bench's own work, and would otherwise count against the packets read after it.
            const Clock::time_point read = Clock::now();
            const std::string_view message(static_cast<const char*>(talker.Buffer.data().data()), talker.Buffer.size());
            Heard heard;
            for (const std::string_view text : test::SocketPackets(message)) {
                if (!text.starts_with("3:::")) {
                    continue;
                }
                if (!*subscribed) {
                    *subscribed = true;
                    const std::scoped_lock lock(_mutex);
                    if (++_subscribed == kSockets) {
                        _done.notify_all();
                    }
                } else {
                    Hear(talker, text.substr(4), read, heard);
                }
            }
            talker.Buffer.consume(talker.Buffer.size());
            Count(heard);
            Read(talker, subscribed);
        });
    }

    /// What one message read off a socket held.
    struct Heard {
        std::vector<double> Latencies, Answers;
    };

    /// Reads the sender of a push from its frame in hexadecimal, decoding only the digits before the mark.
    void Hear(const Talker& talker, std::string_view hex, Clock::time_point read, Heard& heard) const {
        std::size_t mark = hex.find(_hexMark);
        while (mark != std::string_view::npos && mark % 2 != 0) {
            mark = hex.find(_hexMark, mark + 1);
        }
        if (mark == std::string_view::npos) {
            // The answer to the talker's own post, once it is committed.
            const Clock::time_point sent{Clock::duration(_sent[talker.Index].load())};
            heard.Answers.push_back(std::chrono::duration<double, std::milli>(read - sent).count());
            return;
        }
        int sender = 0;
        int scale = 1;
        std::size_t at = mark;
        for (; at >= 2; at -= 2) {
            const int digit = SharedUtility::GetHexVal(hex[at - 2]) * 16 + SharedUtility::GetHexVal(hex[at - 1]) - '0';
            if (digit < 0 || digit > 9) {
                break;
            }
            sender += digit * scale;
            scale *= 10;
        }
        if (at == mark || sender >= kSockets || _talkers[sender].get() == &talker) {
            return;
        }
        const Clock::time_point sent{Clock::duration(_sent[sender].load())};
        heard.Latencies.push_back(std::chrono::duration<double, std::milli>(read - sent).count());
    }

    void Count(const Heard& heard) {
        if (heard.Latencies.empty() && heard.Answers.empty()) {
            return;
        }
        const std::scoped_lock lock(_mutex);
        _latencies.insert(_latencies.end(), heard.Latencies.begin(), heard.Latencies.end());
        _answers.insert(_answers.end(), heard.Answers.begin(), heard.Answers.end());
        _left -= static_cast<int>(heard.Latencies.size());
        if (_left == 0) {
            _done.notify_all();
        }
    }

    test::TempDir _data;
    std::unique_ptr<server::GameServer> _server;
    std::array<net::io_context, kClientThreads> _contexts;
    std::vector<std::unique_ptr<Talker>> _talkers;
    /// When each talker's post of the round left, read on the sockets' thread.
    std::vector<std::atomic<Clock::rep>> _sent;
    std::vector<std::thread> _threads;
    std::mutex _mutex;
    std::condition_variable _done;
    int _left = 0;
    int _subscribed = 0;
    std::vector<double> _latencies, _answers;
    std::atomic<std::int32_t> _number = 1000;
    const std::string _hexMark = SharedUtility::ByteArrayToHexString(Bytes(kMark.begin(), kMark.end()));
    int _round = 0;
};

void Measure(benchmark::State& state, std::chrono::microseconds spread) {
    Room& room = Room::Get();
    std::vector<double> all, answers;
    double seconds = 0;
    for (auto _ : state) {
        const Room::Figures figures = room.Round(spread);
        state.SetIterationTime(figures.Seconds);
        seconds += figures.Seconds;
        all.insert(all.end(), figures.Latencies.begin(), figures.Latencies.end());
        answers.insert(answers.end(), figures.Answers.begin(), figures.Answers.end());
    }
    const double expected = static_cast<double>(state.iterations()) * kSockets * (kSockets / kRooms - 1);
    state.counters["delivered_per_second"] = static_cast<double>(all.size()) / seconds;
    state.counters["lost"] = expected - static_cast<double>(all.size());
    state.counters["p50_ms"] = Percentile(all, 0.5);
    state.counters["p99_ms"] = Percentile(all, 0.99);
    state.counters["answer_p99_ms"] = Percentile(answers, 0.99);
}

/// The worst case: every talker at the same moment, 24,500 pushes at once.
void ServerChatRoomsBurst(benchmark::State& state) {
    Measure(state, {});
}

/// A busy evening: each talker posts once a second, the posts spread evenly over it.
void ServerChatRoomsSteady(benchmark::State& state) {
    Measure(state, std::chrono::seconds(1));
}

BENCHMARK(ServerChatRoomsBurst)->Iterations(kRounds)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ServerChatRoomsSteady)->Iterations(kRounds)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvel
