// quorvel-server playing 200, 1,000 or 2,000 games of 5 players at once: a headless client for each player on
// loopback, each on its own Socket.IO socket, deploy their income and commit their turns, read the game back when a
// push tells them it changed, chat, and vote to end after the last turn. The server runs as its own program, so that
// its memory is its own. With QUORVEL_BENCH_SERVER_BEFORE naming another build of quorvel-server, each run plays the
// same games on that one too, before and after this one's twice (`PlayEach`), and gives its figures beside these
// under `before_`. QUORVEL_BENCH_SERVER names the program to measure in place of this build's own: a script that
// starts it on fewer cores (`taskset -c 0-1 ...`) measures how the turns grow with the cores, the clients left on
// cores of their own.
//
// Among the crowd, ten games of two players are timed from the last commit of each turn, which the second player
// sends once the first one's commit is answered and heard: to the push of the turn at every seat, and to the moment
// the first player's client holds the new turn to play back (the push, a refresh, and the turn read).
//
// `OnlineGamesAtARate` plays the crowd at an open rate instead, as players who think over each turn: a game's players
// commit their turns at set moments, one turn of the game every `turn_ms`, each player at a moment of its own within
// the first half of it, whatever the server's pace, so that the crowd commits `games` times five every `turn_ms`. A
// player who has not heard the turn before by its moment commits as soon as it has, and how far behind its moment it
// commits tells a server that falls behind the rate (`behind_p99_ms`). The timed games beside them commit again a
// fifth of a second after each of their turns is over, until the crowd has played its turns.
//
// Figures: turns resolved a second; the latency of turn requests (a commit, which resolves the turn when it is the
// last) and of every other request at the 50th and 99th percentile, beside the target of 5 ms for the others' 99th,
// and the others split into reads and the writes that queue for the store's one writer beside the commits;
// and the server's resident memory as the run began, at its peak, and its growth from the second quarter of the run
// to the last. The database's caches fill during the first turns; after them, a server that keeps nothing per
// finished request holds its memory flat. The first turn, in which every player asks at the same moment, is reported
// apart, and so is how late the clients' own threads ran their work, which every latency includes.

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <sys/resource.h>

#include "shared/ai/bot_factory.hpp"
#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/bytes/bytes.hpp"
#include "shared/foundation/codecs/compression_utility.hpp"
#include "shared/foundation/text/regex.hpp"
#include "shared/model/map/grid_map.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/protocol/games/game_details.hpp"
#include "shared/protocol/requests/connection_requests.hpp"
#include "shared/protocol/requests/game_action_requests.hpp"
#include "shared/protocol/requests/game_chat_requests.hpp"
#include "shared/protocol/requests/game_requests.hpp"
#include "shared/protocol/requests/lobby_requests.hpp"
#include "shared/protocol/requests/sign_in_requests.hpp"
#include "shared/protocol/requests/turn_requests.hpp"
#include "tests/support/game_server/server_process.hpp"
#include "tests/support/game_server/wire_client.hpp"
#include "tests/support/paths.hpp"
#include "tools/bench/crowd_wire.hpp"
#include "tools/sim/core/deploy_only_bot.hpp"

namespace quorvel {
namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using bench::Frame;
using bench::Percentile;
using Clock = std::chrono::steady_clock;

constexpr int kPlayersPerGame = 5;
/// The two-player games timed from their last commit.
constexpr int kTimedGames = 10;
constexpr double kTargetPushP99Ms = 50;
constexpr double kTargetPlaybackP99Ms = 150;
constexpr MapIDType kMap{4243};
constexpr double kTargetP99Ms = 5;
/// The page whose row "Online games against the release before" holds the floors: what the release before's server
/// gave on four cores of its own, the crowd on cores of its own. Each run gives its figure over the floor, to be read
/// beside the load of the machine it ran on.
constexpr std::string_view kFloorsPage = "docs/performance.md";
constexpr std::string_view kFloorsRow = "| Online games against the release before";
/// The clients' own threads; each socket keeps to one at a time.
constexpr int kClientThreads = 3;
/// At an open rate, how long a timed game waits after each of its turns before its first seat commits again.
constexpr auto kTimedPause = std::chrono::milliseconds(200);

/// A commit; another request that changes the game (chat, a vote), which waits for the store's writer as a commit
/// does; or a read.
enum class Kind { Turn, Write, Read };

struct Client;

/// A two-player game timed from its last commit. The first seat commits once the last turn's push has reached both
/// seats; the second, once the first seat's commit is answered and its push heard at both seats, so that the next
/// push that each seat hears is the turn's.
struct TimedGame {
    std::array<Client*, 2> Seats{};
    /// The orders that each seat has made and not yet sent.
    std::array<std::optional<OrderList>, 2> Held;
    bool FirstSent = false;
    bool FirstAnswered = false;
    std::array<bool, 2> FirstHeard{};
    std::optional<Clock::time_point> LastCommit;
    std::array<bool, 2> TurnHeard{true, true};
    bool PlaybackReady = true;
    /// At an open rate: when the first seat may commit again, a timer for that moment while one is set, and whether
    /// the game has stopped with the crowd.
    Clock::time_point NextAt;
    std::unique_ptr<net::steady_timer> Pause;
    bool Waiting = false;
    bool Stopped = false;
};

/// One player's client: its socket, and where it stands in its game.
struct Client {
    explicit Client(net::io_context& context) : Socket(net::make_strand(context)), Wait(Socket.get_executor()) {}

    websocket::stream<beast::tcp_stream> Socket;
    /// At an open rate, the moment at which a player of the crowd commits its next turn.
    net::steady_timer Wait;
    /// At an open rate: the player's game among the crowd's, and the moments within a turn that it picks.
    int GameIndex = 0;
    std::minstd_rand Thinking;
    beast::flat_buffer Buffer;
    std::deque<std::string> Outbox;
    Auth Login;
    PlayerIDType ID;
    GameIDType Game;
    bool Chats = false;  ///< One player of each game says something every turn.
    TimedGame* Timed = nullptr;
    int Seat = 0;
    std::shared_ptr<const GameSettings> Settings;
    std::optional<GameZk> Seen;  ///< The game as the last refresh showed it.

    int Turn = 1;  ///< The turn that it commits next.
    bool Started = false;
    bool AwaitingTurn = false;
    bool PushSeen = false;
    bool Done = false;
    /// At an open rate: the turn whose moment the player has picked, and that moment within the turn.
    int PickedFor = 0;
    Clock::duration Moment{};
    std::int32_t Number = 0;  ///< Of the request in flight, or 0.
    Kind InFlight = Kind::Read;
    Clock::time_point Sent;
    std::function<void(const Bytes&)> OnReply;
};

GameStartSettings Rules() {
    GameTemplate rules = BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Default).Template();
    rules.MapID = kMap;
    rules.OverriddenBonuses.clear();
    rules.SinglePlayerLevelData.reset();
    rules.DistributionModeID = DistributionMode::FullDistribution;
    rules.CustomScenario = nullptr;
    rules.FixSlots();
    GameStartSettings settings = GameStartSettings::CreateFromTemplate(rules, true);
    settings.Name = "Bench game";
    settings.AutomaticTerritoryDistribution = true;
    settings.RankedGame = false;
    return settings;
}

/// The server, its players in their games, and the threads that run every client's socket.
class Tables {
public:
    /// `turn`, when given, is the open rate's time between the turns of a crowd's game.
    Tables(int games, int turns, const std::filesystem::path& program = {},
           std::optional<std::chrono::milliseconds> turn = std::nullopt)
        : _games(games), _turns(turns), _turn(turn) {
        rlimit files{};
        getrlimit(RLIMIT_NOFILE, &files);
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);

        MapDetails grid = CreateGridMap({.Territories = 40, .ID = kMap});
        grid.FamilyForClient.emplace();
        _map = std::make_shared<const MapDetails>(grid);
        std::filesystem::create_directories(_data.Path() / "files" / "Maps");
        std::ofstream file(_data.Path() / "files" / "Maps" / fmt::format("{}.map", kMap), std::ios::binary);
        const Bytes packed = CompressionUtility::CompressBytes(SerializeBinaryHelper(grid));
        file.write(reinterpret_cast<const char*>(packed.data()), static_cast<std::streamsize>(packed.size()));
        file.close();
        _server = std::make_unique<test::ServerProcess>(
            _data.Path() / "db",
            // The whole crowd comes from this machine's one address, and its bots play faster than players.
            std::vector<std::string>{"--files", (_data.Path() / "files").string(), "--no-auto-games",
                                     "--connections-per-address", "1000000", "--socket-frames-per-second", "1000000",
                                     "--no-rate-limits"},
            program);
        Seat();
        const auto connecting = Clock::now();
        for (auto& client : _clients) {
            const auto began = Clock::now();
            Connect(*client);
            _connects.push_back(std::chrono::duration<double, std::milli>(Clock::now() - began).count());
        }
        _connectSeconds = std::chrono::duration<double>(Clock::now() - connecting).count();
        for (int i = 0; i < kClientThreads; ++i) {
            _threads.emplace_back([this] { _context.run(); });
        }
    }

    ~Tables() {
        _context.stop();
        for (std::thread& thread : _threads) {
            thread.join();
        }
        for (TimedGame& timed : _timed) {
            timed.Pause.reset();
        }
    }

    struct Figures {
        std::vector<double> Turn, Write, Read;
        /// How late the clients' threads ran a task posted to them: their own share of every figure.
        std::vector<double> ClientLag;
        std::vector<double> FirstTurn;
        /// From the last commit of a timed game's turn to its push at every seat, and to the first seat holding the
        /// turn to play back.
        std::vector<double> PushedToEverySeat, Playback;
        /// At an open rate: how far behind its moment each of the crowd's commits went, and how many of them were
        /// answered from the first moment of the crowd's to the last answer.
        std::vector<double> Behind;
        int CrowdCommits = 0;
        double CrowdSeconds = 0, CrowdDueSeconds = 0;
        int TimedTurns = 0;
        /// Each socket's connection, in the order connected, and all of them.
        std::vector<double> Connects;
        double ConnectSeconds = 0;
        double Seconds = 0;
        int Errors = 0;
        std::string FirstError;
        bool Finished = false;
        double StartMB = 0, PeakMB = 0, SecondQuarterMB = 0, LastQuarterMB = 0;
        /// What the server's threads used over the play, from its first commit to its last answer.
        bench::ProcessTime Server;
    };

    /// Plays every game to its end, sampling the server's memory as it goes.
    Figures Play() {
        Figures figures;
        figures.StartMB = bench::ResidentMegabytes(_server->Pid());
        std::vector<std::pair<double, double>> samples;
        std::atomic<bool> playing = true;
        const bench::ProcessTime serverBefore = bench::TimeOf(_server->Pid());
        const auto started = Clock::now();
        _started = started;
        std::thread sampler([&] {
            while (playing) {
                samples.emplace_back(std::chrono::duration<double>(Clock::now() - started).count(),
                                     bench::ResidentMegabytes(_server->Pid()));
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        });
        for (auto& client : _clients) {
            if (_turn && !client->Timed) {
                // A player opens the game half a turn before its first moment, as players who come when they do.
                client->Wait.expires_at(Due(*client) - *_turn / 2);
                client->Wait.async_wait([this, &client = *client](beast::error_code error) {
                    if (!error) {
                        Refresh(client);
                    }
                });
            } else {
                net::post(client->Socket.get_executor(), [this, &client = *client] { Refresh(client); });
            }
        }
        _lagging = true;
        Tick();
        {
            std::unique_lock lock(_mutex);
            figures.Finished =
                _finished.wait_for(lock, std::chrono::minutes(15), [&] { return _done == std::ssize(_clients); });
        }
        figures.Seconds = std::chrono::duration<double>(Clock::now() - started).count();
        figures.Server = bench::TimeOf(_server->Pid()) - serverBefore;
        playing = false;
        sampler.join();
        _lagging = false;
        const std::scoped_lock lock(_mutex);
        figures.Turn = _latencies[Kind::Turn];
        figures.Write = _latencies[Kind::Write];
        figures.Read = _latencies[Kind::Read];
        figures.ClientLag = _lag;
        figures.FirstTurn = _firstTurn;
        figures.PushedToEverySeat = _pushedToEverySeat;
        figures.Playback = _playback;
        figures.Behind = _behind;
        figures.CrowdCommits = _crowdCommits;
        if (_turn && _crowdCommits > 0) {
            figures.CrowdSeconds = std::chrono::duration<double>(_lastCrowdAnswer - (started + *_turn / 2)).count();
            figures.CrowdDueSeconds = std::chrono::duration<double>(_lastDue - (started + *_turn / 2)).count();
        }
        figures.TimedTurns = _timedTurns;
        figures.Connects = _connects;
        figures.ConnectSeconds = _connectSeconds;
        figures.Errors = _errors;
        figures.FirstError = _firstError;
        const auto average = [&](double from, double to) {
            double sum = 0;
            int count = 0;
            for (const auto& [at, mb] : samples) {
                if (at >= from * figures.Seconds && at <= to * figures.Seconds) {
                    sum += mb;
                    ++count;
                }
            }
            return count > 0 ? sum / count : 0;
        };
        for (const auto& sample : samples) {
            figures.PeakMB = std::max(figures.PeakMB, sample.second);
        }
        figures.SecondQuarterMB = average(0.25, 0.5);
        figures.LastQuarterMB = average(0.75, 1);
        return figures;
    }

private:
    /// Every millisecond a timer on the clients' threads notes how late it fired: a reply that reached a client's
    /// socket while every client thread was busy waited about as long before it was timed.
    void Tick() {
        _tick.expires_after(std::chrono::milliseconds(1));
        _tick.async_wait([this, due = Clock::now() + std::chrono::milliseconds(1)](beast::error_code error) {
            if (error || !_lagging) {
                return;
            }
            const double late = std::chrono::duration<double, std::milli>(Clock::now() - due).count();
            {
                const std::scoped_lock lock(_mutex);
                _lag.push_back(std::max(0.0, late));
            }
            Tick();
        });
    }

    /// Accounts and games are made over the wire too, one after another, before the clock starts.
    void Seat() {
        test::PostClient post(_server->Port());
        for (int i = 0; i < _games * kPlayersPerGame + kTimedGames * 2; ++i) {
            auto made =
                post.Ask(Message::CreateSilentAccountAsync, std::optional<std::string>(fmt::format("Bench {}", i)),
                         std::optional<GameColor>(GameColor{i % 24}), Platform::Tests, std::optional<std::string>(),
                         std::optional<std::string>(), std::optional<Bytes>());
            const SignUpReturn& account = made.Require();
            auto& client = _clients.emplace_back(std::make_unique<Client>(_context));
            client->ID = account.PlayerInstance->ID;
            client->Login = EncodedAuth::CreateSilent(client->ID, account.AuthToken);
            _cookies.push_back(fmt::format("Silent_{}|{}", client->ID, account.AuthToken));
        }
        const GameStartSettings settings = Rules();
        std::size_t next = 0;
        const auto seatGame = [&](int players, TimedGame* timed, int game) {
            std::vector<PlayerInvite> invites;
            for (int seat = 0; seat < players; ++seat) {
                invites.push_back({.InviteString = fmt::format("{}", _clients[next + seat]->ID)});
            }
            Client& host = *_clients[next];
            const GameIDType id = post.Ask(Message::CreateGameAsync, host.Login, invites, 0, settings).Require().GameID;
            const auto rules =
                std::make_shared<const GameSettings>(post.Ask(Message::GetGameSettingsAsync, id).Require());
            for (int seat = 0; seat < players; ++seat) {
                Client& client = *_clients[next + seat];
                client.Game = id;
                client.Chats = seat == 0 && !timed;
                client.Settings = rules;
                client.Timed = timed;
                client.Seat = seat;
                client.GameIndex = game;
                client.Thinking.seed(static_cast<std::uint32_t>(next + seat + 1));
                if (timed) {
                    timed->Seats.at(seat) = &client;
                }
                if (seat > 0) {
                    post.Ask(Message::AcceptGameAsync, client.Login, id, std::optional<GameColor>(), false).Require();
                }
            }
            next += players;
        };
        for (int game = 0; game < _games; ++game) {
            seatGame(kPlayersPerGame, nullptr, game);
        }
        for (TimedGame& timed : _timed) {
            seatGame(2, &timed, 0);
            timed.Pause = std::make_unique<net::steady_timer>(timed.Seats[0]->Socket.get_executor());
        }
    }

    void Connect(Client& client) {
        const int port = _server->Port();
        test::PostClient handshake(port);
        const auto answer = handshake.Get("/socket.io/1/?t=1");
        const std::string text(answer.Body.begin(), answer.Body.end());
        beast::get_lowest_layer(client.Socket)
            .connect(net::ip::tcp::endpoint(net::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)));
        const std::string cookie = _cookies[IndexOf(client)];
        client.Socket.set_option(websocket::stream_base::decorator(
            [cookie](websocket::request_type& request) { request.set("Cookie", "AuthToken=" + cookie); }));
        client.Socket.handshake(fmt::format("127.0.0.1:{}", port),
                                "/socket.io/1/websocket/" + text.substr(0, text.find(':')));
        client.Socket.text(true);
        // Subscribing is done before the clock starts and without it: its reply is read here.
        client.Socket.write(net::buffer(Frame(
            test::RequestFrame(Message::SubscribeAsync, ++_number, std::vector{fmt::format("Game.{}", client.Game)}))));
        for (;;) {
            client.Socket.read(client.Buffer);
            const std::string packet = beast::buffers_to_string(client.Buffer.data());
            client.Buffer.consume(client.Buffer.size());
            if (packet.starts_with("3:::")) {
                break;
            }
        }
        Read(client);
    }

    std::size_t IndexOf(const Client& client) const {
        for (std::size_t i = 0; i < _clients.size(); ++i) {
            if (_clients[i].get() == &client) {
                return i;
            }
        }
        return 0;
    }

    template <class Result, class... Args>
    void Ask(Client& client, Kind kind, const Request<Result(Args...)>& request,
             std::function<void(const Reply<Result>&)> then, const Args&... args) {
        client.Number = ++_number;
        client.InFlight = kind;
        client.Sent = Clock::now();
        client.OnReply = [then = std::move(then)](const Bytes& frame) { then(test::ReadReply<Result>(frame)); };
        bench::Send(client, Frame(test::RequestFrame(request, client.Number, args...)));
    }

    void Read(Client& client) {
        client.Socket.async_read(client.Buffer, [this, &client](beast::error_code error, std::size_t) {
            if (error) {
                return;
            }
            const std::string message = beast::buffers_to_string(client.Buffer.data());
            client.Buffer.consume(client.Buffer.size());
            // Packets that queued on the server's side while it wrote come together in one message.
            for (const std::string_view packet : test::SocketPackets(message)) {
                if (packet.starts_with("3:::")) {
                    Received(client, SharedUtility::HexStringToByteArray(packet.substr(4)));
                } else if (packet.starts_with("2::")) {
                    bench::Send(client, "2::");
                }
            }
            Read(client);
        });
    }

    void Received(Client& client, const Bytes& frame) {
        const FrameHeader header = OpenedFrame(frame).Header;
        if (header.Number == FrameHeader::kOneWayNumber) {
            if (client.Timed) {
                Heard(client);
            }
            client.PushSeen = true;
            if (client.AwaitingTurn && client.Number == 0) {
                Refresh(client);
            }
            return;
        }
        if (header.Number != client.Number) {
            return;
        }
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - client.Sent).count();
        {
            const std::scoped_lock lock(_mutex);
            (client.Turn == 1 && client.InFlight != Kind::Turn ? _firstTurn : _latencies[client.InFlight])
                .push_back(ms);
        }
        client.Number = 0;
        std::exchange(client.OnReply, nullptr)(frame);
    }

    void Failed(const std::string& what = "A request was refused") {
        const std::scoped_lock lock(_mutex);
        if (++_errors == 1) {
            _firstError = what;
        }
    }

    void Finish(Client& client) {
        if (std::exchange(client.Done, true)) {
            return;
        }
        const std::scoped_lock lock(_mutex);
        if (!client.Timed && ++_crowdDone == std::ssize(_clients) - 2 * kTimedGames && _turn) {
            // The timed games stop at the end of the turn under way.
            for (TimedGame& timed : _timed) {
                Advance(timed);
            }
        }
        if (++_done == std::ssize(_clients)) {
            _finished.notify_all();
        }
    }

    /// The whole income, deployed where the rules let it go, as the weakest bot that still plays would.
    OrderList Orders(const Client& client, const LatestGameInfo& latest) const {
        GameZk game = *client.Seen;
        game.LinkSettings(client.Settings);
        game.LinkMap(_map);
        return sim::MakeDeployOnlyBot()->GetOrders(BotFactory::CreateView(client.ID, game, latest, nullptr));
    }

    void Commit(Client& client, const OrderList& orders) {
        client.PushSeen = false;
        Ask<bool>(
            client, Kind::Turn, Message::SendOrdersAsync,
            [this, &client](const Reply<bool>& reply) {
                if (reply.Error) {
                    Failed(fmt::format("The commit of turn {} was refused: {}", client.Turn, reply.Error->what()));
                    Finish(client);
                    return;
                }
                client.AwaitingTurn = true;
                if (!client.Timed) {
                    const std::scoped_lock lock(_mutex);
                    ++_crowdCommits;
                    _lastCrowdAnswer = Clock::now();
                }
                if (client.Timed && client.Seat == 0) {
                    const std::scoped_lock lock(_mutex);
                    client.Timed->FirstAnswered = true;
                    Advance(*client.Timed);
                }
                if (client.PushSeen) {
                    Refresh(client);
                }
            },
            client.Login, client.Game, orders, client.Turn, false, false);
    }

    void Refresh(Client& client) {
        client.PushSeen = false;
        Ask<std::optional<GameDetailsAndChat>>(
            client, Kind::Read, Message::GameRefreshAsync,
            [this, &client](const Reply<std::optional<GameDetailsAndChat>>& reply) {
                if (reply.Error || !reply.Value || !reply.Value->GameDetails) {
                    Failed(fmt::format("A refresh failed: {}", reply.Error ? reply.Error->what() : "no game"));
                    Finish(client);
                    return;
                }
                const GameZk& game = *reply.Value->GameDetails;
                if (!std::exchange(client.Started, true)) {
                    client.Seen = game;
                    Latest(client);
                    return;
                }
                if (game.NumberOfTurns < client.Turn) {
                    if (client.PushSeen) {
                        Refresh(client);
                    }
                    return;
                }
                client.AwaitingTurn = false;
                client.Seen = game;
                if (++client.Turn > TurnsOf(client)) {
                    Vote(client);
                } else {
                    Latest(client);
                }
            },
            client.Login, client.Game, false, true, std::int64_t{-1}, std::int64_t{-1}, false,
            std::optional<Message::PrivateChatViews>());
    }

    void Latest(Client& client) {
        Ask<std::optional<LatestGameInfo>>(
            client, Kind::Read, Message::GetLatestGameInfoAuthenticatedAsync,
            [this, &client](const Reply<std::optional<LatestGameInfo>>& reply) {
                if (reply.Error || !reply.Value) {
                    Failed(fmt::format("Reading the turn failed: {}", reply.Error ? reply.Error->what() : "no game"));
                    Finish(client);
                    return;
                }
                OrderList orders = Orders(client, *reply.Value);
                if (client.Timed) {
                    Hold(client, std::move(orders));
                } else if (_turn) {
                    CommitWhenDue(client, std::move(orders));
                } else {
                    Play(client, std::move(orders));
                }
            },
            client.Login, client.Game);
    }

    /// A player of the crowd's turn: one of each game says something first.
    void Play(Client& client, OrderList orders) {
        if (client.Chats) {
            Chat(client, std::move(orders));
        } else {
            Commit(client, orders);
        }
    }

    /// At an open rate, the moment at which the crowd's player commits its turn: its game's turns are a turn's time
    /// apart, the crowd's games spread evenly over it, and the player picks a moment in the first half of each, so
    /// that the game's turn is over before the next begins.
    Clock::time_point Due(Client& client) {
        const Clock::duration turn = *_turn;
        const Clock::duration phase = turn * client.GameIndex / std::max(1, _games);
        std::uniform_int_distribution<Clock::rep> within(0, (turn / 2).count());
        if (client.Turn > client.PickedFor) {
            client.PickedFor = client.Turn;
            client.Moment = Clock::duration(within(client.Thinking));
        }
        return _started + turn / 2 + phase + turn * (client.Turn - 1) + client.Moment;
    }

    void CommitWhenDue(Client& client, OrderList orders) {
        const Clock::time_point due = Due(client);
        client.Wait.expires_at(due);
        client.Wait.async_wait([this, &client, due, orders = std::move(orders)](beast::error_code error) mutable {
            if (error) {
                return;
            }
            {
                const std::scoped_lock lock(_mutex);
                _behind.push_back(std::chrono::duration<double, std::milli>(Clock::now() - due).count());
                _lastDue = std::max(_lastDue, due);
            }
            Play(client, std::move(orders));
        });
    }

    /// The turns that the player plays: at an open rate the timed games play on until the crowd has played its own.
    int TurnsOf(const Client& client) const { return _turn && client.Timed ? std::numeric_limits<int>::max() : _turns; }

    void Chat(Client& client, OrderList orders) {
        Ask<std::optional<std::vector<GameMessage>>>(
            client, Kind::Write, Message::SendChatAsync,
            [this, &client, orders = std::move(orders)](const Reply<std::optional<std::vector<GameMessage>>>& reply) {
                if (reply.Error) {
                    Failed();
                }
                Commit(client, orders);
            },
            client.Login, client.Game, fmt::format("Turn {} done", client.Turn - 1), NoTeam,
            std::optional<PlayerIDType>(), std::int64_t{-1}, std::int64_t{-1},
            std::optional<Message::PrivateChatViews>());
    }

    void Vote(Client& client) {
        Ask<void>(
            client, Kind::Write, Message::VoteToEndGameAsync,
            [this, &client](const Reply<void>& reply) {
                if (reply.Error) {
                    Failed();
                }
                Finish(client);
            },
            client.Login, client.Game, true);
    }

    /// On the client's strand: a timed game's seat has made its orders, and sends them when its turn comes.
    void Hold(Client& client, OrderList orders) {
        const std::scoped_lock lock(_mutex);
        TimedGame& timed = *client.Timed;
        if (client.Seat == 0 && timed.LastCommit && !timed.PlaybackReady) {
            // The first seat has read the turn that the second seat's commit resolved, which it can now play back.
            timed.PlaybackReady = true;
            _playback.push_back(std::chrono::duration<double, std::milli>(Clock::now() - *timed.LastCommit).count());
        }
        timed.Held.at(client.Seat) = std::move(orders);
        Advance(timed);
    }

    /// On the client's strand: a push reached a seat of a timed game.
    void Heard(Client& client) {
        const std::scoped_lock lock(_mutex);
        TimedGame& timed = *client.Timed;
        const auto seat = static_cast<std::size_t>(client.Seat);
        if (timed.LastCommit) {
            if (!std::exchange(timed.TurnHeard[seat], true) && timed.TurnHeard[0] && timed.TurnHeard[1]) {
                ++_timedTurns;
                timed.NextAt = Clock::now() + kTimedPause;
                _pushedToEverySeat.push_back(
                    std::chrono::duration<double, std::milli>(Clock::now() - *timed.LastCommit).count());
            }
        } else if (timed.FirstSent) {
            timed.FirstHeard[seat] = true;
        }
        Advance(timed);
    }

    /// Under `_mutex`: sends whichever commit of a timed game may go now, on its seat's strand.
    void Advance(TimedGame& timed) {
        const auto send = [this](Client& client, OrderList orders) {
            net::post(client.Socket.get_executor(),
                      [this, &client, orders = std::move(orders)] { Commit(client, orders); });
        };
        const bool turnOver = timed.TurnHeard[0] && timed.TurnHeard[1] && timed.PlaybackReady;
        if (_turn && !timed.FirstSent && turnOver && timed.Held[0] && !timed.Stopped) {
            if (_crowdDone == std::ssize(_clients) - 2 * kTimedGames) {
                // Both seats have read the turn, and vote to end with the crowd.
                if (timed.Held[1]) {
                    timed.Stopped = true;
                    for (Client* seat : timed.Seats) {
                        net::post(seat->Socket.get_executor(), [this, seat] { Vote(*seat); });
                    }
                }
                return;
            }
            if (Clock::now() < timed.NextAt) {
                if (!std::exchange(timed.Waiting, true)) {
                    timed.Pause->expires_at(timed.NextAt);
                    timed.Pause->async_wait([this, &timed](beast::error_code error) {
                        const std::scoped_lock lock(_mutex);
                        timed.Waiting = false;
                        if (!error) {
                            Advance(timed);
                        }
                    });
                }
                return;
            }
        }
        if (!timed.FirstSent && turnOver && timed.Held[0] && !timed.Stopped) {
            timed.FirstSent = true;
            timed.FirstAnswered = false;
            timed.FirstHeard = {};
            timed.LastCommit.reset();
            send(*timed.Seats[0], *std::exchange(timed.Held[0], std::nullopt));
        } else if (timed.FirstSent && !timed.LastCommit && timed.FirstAnswered && timed.FirstHeard[0] &&
                   timed.FirstHeard[1] && timed.Held[1]) {
            timed.LastCommit = Clock::now();
            timed.TurnHeard = {};
            timed.PlaybackReady = timed.Seats[0]->Turn >= TurnsOf(*timed.Seats[0]);
            timed.FirstSent = false;
            send(*timed.Seats[1], *std::exchange(timed.Held[1], std::nullopt));
        }
    }

    const int _games;
    const int _turns;
    const std::optional<std::chrono::milliseconds> _turn;
    Clock::time_point _started;
    std::vector<double> _behind;
    int _crowdCommits = 0;
    Clock::time_point _lastCrowdAnswer;
    Clock::time_point _lastDue;
    int _crowdDone = 0;
    int _timedTurns = 0;
    std::array<TimedGame, kTimedGames> _timed;
    std::vector<double> _pushedToEverySeat;
    std::vector<double> _playback;
    std::vector<double> _connects;
    double _connectSeconds = 0;
    test::TempDir _data;
    std::unique_ptr<test::ServerProcess> _server;
    net::io_context _context;
    std::vector<std::unique_ptr<Client>> _clients;
    std::vector<std::string> _cookies;
    std::vector<std::thread> _threads;
    std::shared_ptr<const MapDetails> _map;
    std::mutex _mutex;
    std::condition_variable _finished;
    int _done = 0;
    int _errors = 0;
    std::string _firstError;
    std::map<Kind, std::vector<double>> _latencies;
    /// The requests but the commits of the first turn, which all the players send at the same moment as the run
    /// starts, before any statement of the server's connections is prepared.
    std::vector<double> _firstTurn;
    std::atomic<std::int32_t> _number = 1000;
    net::steady_timer _tick{_context};
    std::atomic<bool> _lagging = false;
    std::vector<double> _lag;
};

/// The floor that the page's row gives for a counter over it: the number written before the counter's name with no
/// other number between, as in "992 turns a second (`turns_per_second_over_floor`)". Read from the page, so that a
/// floor measured again is written in one place; a row that no longer gives it fails the run, rather than the run
/// dividing by a stale one.
double FloorOnThePage(const std::string& counter) {
    std::ifstream page(test::SourceDir() / kFloorsPage);
    std::string line;
    while (std::getline(page, line)) {
        if (!line.starts_with(kFloorsRow)) {
            continue;
        }
        const Regex floor("([0-9][0-9,]*) [^(|0-9]*\\(`" + Regex::Escape(counter) + "`\\)");
        if (const auto found = floor.Match(line)) {
            std::string digits(found->Group(1));
            std::erase(digits, ',');
            return std::stod(digits);
        }
    }
    throw std::runtime_error(
        fmt::format("{} gives no floor for {} in its row \"{}\"", kFloorsPage, counter, kFloorsRow.substr(2)));
}

/// The same before a run, or nothing once the benchmark is skipped for the page's fault.
std::optional<double> FloorOf(benchmark::State& state, const std::string& counter) {
    try {
        return FloorOnThePage(counter);
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return std::nullopt;
    }
}

/// One server's figures, by the names of their counters.
using Counters = std::map<std::string, double>;

/// What a turn costs the server as a whole, its reads and pushes with it, and how often its threads handed the core on
/// and moved between cores for it: the figures that grow with the cores where the work is handed between them.
void CountServerPerTurn(Counters& counters, const Tables::Figures& figures, double played) {
    counters["server_cpu_ms_per_turn"] = 1000 * figures.Server.CpuSeconds / played;
    counters["server_switches_per_turn"] = figures.Server.Switches / played;
    counters["server_migrations_per_turn"] = figures.Server.Migrations / played;
}

/// The figures of one server's run, and why it failed, or nothing.
std::string Report(Counters& counters, const Tables::Figures& figures, int games, int turns) {
    const auto counter = [&](const std::string& name, double value) { counters[name] = value; };
    const double played = (games + kTimedGames) * turns;
    counter("turns_per_second", played / figures.Seconds);
    CountServerPerTurn(counters, figures, played);
    counter("turn_p50_ms", Percentile(figures.Turn, 0.5));
    counter("turn_p99_ms", Percentile(figures.Turn, 0.99));
    std::vector<double> other = figures.Read;
    other.insert(other.end(), figures.Write.begin(), figures.Write.end());
    counter("other_p50_ms", Percentile(other, 0.5));
    counter("other_p99_ms", Percentile(other, 0.99));
    counter("read_p50_ms", Percentile(figures.Read, 0.5));
    counter("read_p99_ms", Percentile(figures.Read, 0.99));
    counter("write_p50_ms", Percentile(figures.Write, 0.5));
    counter("write_p99_ms", Percentile(figures.Write, 0.99));
    counter("requests", static_cast<double>(figures.Turn.size() + other.size()));
    counter("errors", figures.Errors);
    counter("first_turn_other_p99_ms", Percentile(figures.FirstTurn, 0.99));
    counter("client_lag_p50_ms", Percentile(figures.ClientLag, 0.5));
    counter("client_lag_p99_ms", Percentile(figures.ClientLag, 0.99));
    counter("pushed_p50_ms", Percentile(figures.PushedToEverySeat, 0.5));
    counter("pushed_p99_ms", Percentile(figures.PushedToEverySeat, 0.99));
    counter("playback_p50_ms", Percentile(figures.Playback, 0.5));
    counter("playback_p99_ms", Percentile(figures.Playback, 0.99));
    counter("timed_turns", static_cast<double>(figures.PushedToEverySeat.size()));
    // The first tenth of the sockets beside the last, so that a connection that costs more as more are connected
    // shows.
    const std::size_t tenth = std::max<std::size_t>(1, figures.Connects.size() / 10);
    counter("connect_first_p50_ms",
            Percentile({figures.Connects.begin(), figures.Connects.begin() + static_cast<std::ptrdiff_t>(tenth)}, 0.5));
    counter("connect_last_p50_ms",
            Percentile({figures.Connects.end() - static_cast<std::ptrdiff_t>(tenth), figures.Connects.end()}, 0.5));
    counter("connects_per_second", static_cast<double>(figures.Connects.size()) / figures.ConnectSeconds);
    counter("rss_start_mb", figures.StartMB);
    counter("rss_peak_mb", figures.PeakMB);
    counter("rss_growth_mb", figures.LastQuarterMB - figures.SecondQuarterMB);
    if (!figures.Finished) {
        return "The games did not end within 15 minutes";
    }
    return figures.Errors > 0 ? figures.FirstError : "";
}

/// The figures of an open rate beside those of every run: the crowd's commits a second as they were due and as they
/// were answered, over the same span, and how far behind its moment each went.
std::string ReportRate(Counters& counters, const Tables::Figures& figures, int games, int turns) {
    std::string failure = Report(counters, figures, games, turns);
    const auto counter = [&](const std::string& name, double value) { counters[name] = value; };
    const double played = games * turns + figures.TimedTurns;
    counter("turns_per_second", played / figures.Seconds);
    CountServerPerTurn(counters, figures, played);
    counter("due_commits_per_second", figures.CrowdDueSeconds > 0 ? figures.CrowdCommits / figures.CrowdDueSeconds : 0);
    counter("commits_per_second", figures.CrowdSeconds > 0 ? figures.CrowdCommits / figures.CrowdSeconds : 0);
    counter("behind_p50_ms", Percentile(figures.Behind, 0.5));
    counter("behind_p99_ms", Percentile(figures.Behind, 0.99));
    counter("behind_max_ms", Percentile(figures.Behind, 1));
    return failure;
}

/// What one server and its crowd played: the figures, the seconds that the play took, and why it failed, or nothing.
struct Played {
    Counters Figures;
    double Seconds = 0;
    std::string Failure;
};

/// The games played on this build's server, the one that `QUORVEL_BENCH_SERVER` names or this build's own; with
/// `QUORVEL_BENCH_SERVER_BEFORE`, on both, in the order before, this, this, before, each on a server and a crowd of
/// its own, and each build's figures the means of its two. Others' work shares the machine's cores with a load that
/// grows and falls over minutes, and what the server is given of them sets its pace: played once each, one after
/// the other, the same build twice came out up to twice as fast one time as the other, first or second. In this
/// order a load that moves steadily over the four weighs on both builds alike.
void PlayEach(benchmark::State& state, const std::function<Played(const std::filesystem::path&)>& play) {
    const char* before = std::getenv("QUORVEL_BENCH_SERVER_BEFORE");
    const char* named = std::getenv("QUORVEL_BENCH_SERVER");
    const std::filesystem::path program = named ? named : "";
    std::vector<std::pair<std::string, std::filesystem::path>> order{{"", program}};
    if (before) {
        order = {{"before_", before}, {"", program}, {"", program}, {"before_", before}};
    }
    for (auto _ : state) {
        std::map<std::string, std::vector<Counters>> played;
        double seconds = 0;
        for (const auto& [prefix, server] : order) {
            Played one;
            try {
                one = play(server);
            } catch (const std::exception& error) {
                one.Failure = error.what();
            }
            if (!one.Failure.empty()) {
                state.SkipWithError((prefix + one.Failure).c_str());
                return;
            }
            seconds += prefix.empty() ? one.Seconds : 0;
            played[prefix].push_back(std::move(one.Figures));
        }
        state.SetIterationTime(seconds / static_cast<double>(played[""].size()));
        for (const auto& [prefix, runs] : played) {
            for (const auto& [name, value] : runs.front()) {
                double sum = 0;
                for (const Counters& run : runs) {
                    sum += run.at(name);
                }
                state.counters[prefix + name] = sum / static_cast<double>(runs.size());
            }
        }
        if (before) {
            const double was = state.counters["before_turns_per_second"];
            state.counters["turns_per_second_over_before"] = was > 0 ? state.counters["turns_per_second"] / was : 0;
        }
    }
}

/// `games` five-player games for `turns` turns each. Fewer turns for more games keep each run within minutes.
void OnlineGames(benchmark::State& state) {
    const int games = static_cast<int>(state.range(0));
    const int turns = static_cast<int>(state.range(1));
    const std::optional<double> floor =
        games == 1'000 ? FloorOf(state, "turns_per_second_over_floor") : std::optional(0.0);
    if (!floor) {
        return;
    }
    PlayEach(state, [&](const std::filesystem::path& program) {
        Tables tables(games, turns, program);
        const Tables::Figures figures = tables.Play();
        Played played{.Seconds = figures.Seconds};
        played.Failure = Report(played.Figures, figures, games, turns);
        return played;
    });
    if (*floor > 0) {
        state.counters["turns_per_second_over_floor"] = state.counters["turns_per_second"] / *floor;
    }
    state.counters["other_p99_target_ms"] = kTargetP99Ms;
    state.counters["pushed_p99_target_ms"] = kTargetPushP99Ms;
    state.counters["playback_p99_target_ms"] = kTargetPlaybackP99Ms;
}

/// The crowd of `games` five-player games at an open rate, a turn of each game every `turn_ms`, for `turns` turns;
/// the timed games play beside it until it is over.
void OnlineGamesAtARate(benchmark::State& state) {
    const int games = static_cast<int>(state.range(0));
    const std::chrono::milliseconds turn(state.range(1));
    const int turns = static_cast<int>(state.range(2));
    const bool floored = games == 2'000 && turn == std::chrono::milliseconds(5'000);
    const std::optional<double> floor = floored ? FloorOf(state, "commits_per_second_over_floor") : std::optional(0.0);
    if (!floor) {
        return;
    }
    PlayEach(state, [&](const std::filesystem::path& program) {
        Tables tables(games, turns, program, turn);
        const Tables::Figures figures = tables.Play();
        Played played{.Seconds = figures.Seconds};
        played.Failure = ReportRate(played.Figures, figures, games, turns);
        return played;
    });
    state.counters["offered_commits_per_second"] = games * kPlayersPerGame * 1000.0 / static_cast<double>(turn.count());
    if (*floor > 0) {
        state.counters["commits_per_second_over_floor"] = state.counters["commits_per_second"] / *floor;
    }
    state.counters["pushed_p99_target_ms"] = kTargetPushP99Ms;
    state.counters["playback_p99_target_ms"] = kTargetPlaybackP99Ms;
}

BENCHMARK(OnlineGamesAtARate)
    ->ArgNames({"games", "turn_ms", "turns"})
    // Players who take half a minute over a turn, and ever quicker ones, up to and past what the server keeps up
    // with. Each run plays some minute of turns, the setup beside it.
    ->Args({2'000, 30'000, 3})
    ->Args({2'000, 10'000, 6})
    ->Args({2'000, 7'500, 8})
    ->Args({2'000, 5'000, 10})
    ->Args({2'000, 2'500, 16})
    ->Args({2'000, 1'250, 24})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

BENCHMARK(OnlineGames)
    ->ArgNames({"games", "turns"})
    // The timed two-player games alone, on a server that nothing else keeps busy.
    ->Args({0, 30})
    // The cores' case: turns enough for a play of some ten seconds on four cores, so that runs agree.
    ->Args({200, 90})
    ->Args({1'000, 12})
    ->Args({2'000, 6})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace
}  // namespace quorvel
