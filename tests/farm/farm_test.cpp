#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <ranges>
#include <thread>

#include <gmock/gmock.h>

#include "server/quickmatch/quickmatch_service.hpp"
#include "server/store/store.hpp"
#include "server/templates/template_store.hpp"
#include "shared/ai/bot_factory.hpp"
#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/errors/server_refusals.hpp"
#include "shared/foundation/messages/pushed_message_types.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/protocol/messaging/message_extras.hpp"
#include "shared/protocol/requests/account_requests.hpp"
#include "shared/protocol/requests/chat_room_requests.hpp"
#include "shared/protocol/requests/connection_requests.hpp"
#include "shared/protocol/requests/game_action_requests.hpp"
#include "shared/protocol/requests/game_requests.hpp"
#include "shared/protocol/requests/lobby_requests.hpp"
#include "shared/protocol/requests/pushed_messages.hpp"
#include "shared/protocol/requests/quickmatch_requests.hpp"
#include "shared/protocol/requests/sign_in_requests.hpp"
#include "shared/protocol/requests/turn_requests.hpp"
#include "tests/support/game_server/grid_games.hpp"
#include "tests/support/game_server/server_process.hpp"
#include "tests/support/game_server/wire_client.hpp"
#include "tests/support/paths.hpp"

// Three server processes and their database, each in a network namespace of its own, behind HAProxy
// (tools/scripts/farm). Players chat, play games in pairs and are matched into real-time games through the balancer
// while one process is killed and, later, another is cut off from the database: every line and turn that the server
// acknowledged is kept, no socket hears a line twice, a socket that stays open hears every line said while it is, and
// every player is served again within seconds. And the farm is upgraded one process at a time to a release that
// reads a newer version of the stored records, under the same load, with nothing lost.

namespace quorvel::test {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPlayers = 6;
constexpr int kRounds = 12;
constexpr int kKillAfter = 3;
constexpr int kCutAfter = 7;
constexpr int kRoom = 0;
/// Large enough that no bot wins the game within the rounds.
constexpr int kGridTerritories = 60;
/// A player whose server went away is served by another within this, from its first try: the balancer's
/// checks need two seconds to see a process gone, and a process cut off from the database some five to see it.
constexpr auto kServedAgainWithin = std::chrono::seconds(15);
/// A process that can no longer hear the others closes its sockets within some seconds, and their clients read
/// afresh what they show: a socket open for that long after a line was acknowledged heard it.
constexpr auto kHeardWithin = std::chrono::seconds(8);

/// The farm of tools/scripts/farm, taken down at the end.
class Farm {
public:
    explicit Farm(const std::filesystem::path& folder) : _folder(folder) {
        RunCommand(fmt::format("QUORVEL_SERVER={} {} up {} 3 --no-rate-limits",
                               (BuildDir() / "bin/quorvel-server").string(), Script(), folder.string()));
        Port = std::stoi(RunCommand(fmt::format("{} port {}", Script(), folder.string())));
    }
    ~Farm() {
        try {
            RunCommand(fmt::format("{} down {}", Script(), _folder.string()));
        } catch (const std::exception&) {
        }
    }
    Farm(const Farm&) = delete;
    Farm& operator=(const Farm&) = delete;

    /// Puts a real-time 1v1 on the grid map in the quick-match pool, as the operator defines one.
    void DefineQuickmatch(PlayerIDType owner) {
        server::Store store(server::StoreLocation::Postgres(
            RunCommand(fmt::format("{} database {}", Script(), _folder.string())).substr(0, std::string::npos)));
        store.Write([&](server::Transaction& db) {
            GameTemplate rules = GridTemplateRules();
            rules.RealTimeGame = true;
            rules.DirectBootTime = rules.AutoBootTime = TimeSpan::FromMinutes(5);
            rules.InvitedPlayers = {{.InviteString = PlayerInvite::OpenSeat}, {.InviteString = PlayerInvite::OpenSeat}};
            rules.FixSlots();
            rules.ID = GameTemplate::NonAssignedTemplateID;
            rules.TemplateName = "Grid 1v1";
            rules.TemplateOwner = owner;
            server::QuickmatchService::DefineFixed(db, server::Templates(db).Create(rules), 2, 1, 1);
        });
    }

    /// When each job's lease runs out, by the wall clock's milliseconds.
    std::map<std::string, std::int64_t> Leases() {
        server::Store store(
            server::StoreLocation::Postgres(RunCommand(fmt::format("{} database {}", Script(), _folder.string()))));
        return store.Read([](server::Transaction& db) {
            std::map<std::string, std::int64_t> leases;
            server::Rows rows = db.Query("SELECT name, expires FROM leases");
            while (rows.executeStep()) {
                leases.emplace(rows.getColumn(0).getString(), rows.getColumn(1).getInt64());
            }
            return leases;
        });
    }

    void Do(const std::string& what, int server) {
        RunCommand(fmt::format("{} {} {} {}", Script(), what, _folder.string(), server));
    }

    /// Stops the server as an operator does and starts it again with these options besides the farm's, as the
    /// program given, or the farm's own.
    void Restart(int server, const std::string& options, const std::filesystem::path& program = {}) {
        RunCommand(fmt::format("{}{} restart {} {} {}",
                               program.empty() ? std::string() : fmt::format("QUORVEL_SERVER={} ", program.string()),
                               Script(), _folder.string(), server, options));
    }

    /// Runs a statement on the database, as an operator's tool would.
    void Execute(const std::string& sql, const std::vector<server::SqlValue>& values = {}) {
        server::Store store(
            server::StoreLocation::Postgres(RunCommand(fmt::format("{} database {}", Script(), _folder.string()))));
        store.Write([&](server::Transaction& db) { db.Execute(sql, values); });
    }

    /// The single number that a query of the database gives.
    std::int64_t Number(const std::string& sql) {
        server::Store store(
            server::StoreLocation::Postgres(RunCommand(fmt::format("{} database {}", Script(), _folder.string()))));
        return store.Read([&](server::Transaction& db) { return db.Integer(sql).value_or(-1); });
    }

    static std::string Script() { return (SourceDir() / "tools/scripts/farm").string(); }
    int Port = 0;

private:
    std::filesystem::path _folder;
};

/// One player: posts through the balancer with the cookie that its first answer set, as the game does, and hears
/// the room on a socket of its own, which it opens again whenever it closes.
class Player {
public:
    /// `speaks` is the protocol version of the player's device, which its every frame names.
    Player(int port, int number, std::uint16_t speaks = Serializer::CurrentVersion)
        : _port(port), _from(fmt::format("127.0.0.{}", 11 + number)), _number(number), _speaks(speaks) {}
    /// Another device of the same player, signed in as it is, from an address of its own.
    Player(const Player& device, int number, std::uint16_t speaks) : Player(device._port, number, speaks) {
        ID = device.ID;
        Game = device.Game;
        _login = device._login;
        _cookie = device._cookie;
    }
    ~Player() {
        StopListening();
        StopAsking();
    }

    void SignUp() {
        const std::string email = fmt::format("p{}@example.org", _number);
        Reply<SignUpReturn> reply = ReadReply<SignUpReturn>(
            Post(RequestFrame(Message::SignUpAsync, 2, email, std::optional<std::string>(),
                              fmt::format("Player{}", _number), GameColor{3}, std::string("correct horse"),
                              std::optional<std::string>(), Platform::Tests, std::optional<std::string>(),
                              std::optional<std::string>(), std::optional<Bytes>()))
                .value());
        _login = EncodedAuth(email, reply.Require().AuthToken);
        ID = reply.Require().PlayerInstance.value().ID;
        _cookie = email + "|" + reply.Require().AuthToken;
    }

    /// Changes the account's time zone, which writes its record, and signs in again, which reads it back: the zone
    /// read, or nothing when either was not answered.
    std::optional<int> MoveTimezone(int zone) {
        const std::optional<Bytes> changed = Post(RequestFrame(Message::ChangeTimezoneAsync, 6, _login, zone));
        if (!changed || ReadReply<void>(*changed).Error) {
            return std::nullopt;
        }
        const std::optional<Bytes> signedIn = Post(RequestFrame(Message::SignInAsync, 7, _login, false, false, false,
                                                                Platform::Tests, std::optional<PlayerIDType>()));
        if (!signedIn) {
            return std::nullopt;
        }
        const Reply<std::optional<SignInReturn>> reply = ReadReply<std::optional<SignInReturn>>(*signedIn);
        if (reply.Error || !reply.Value || !reply.Value->PlayerInstance) {
            return std::nullopt;
        }
        return reply.Value->PlayerInstance->Timezone;
    }

    /// Makes a game of this player and the other on the grid map, which the other accepts, so that it starts.
    void Host(Player& other) {
        const std::vector<PlayerInvite> invites{{.InviteString = fmt::format("{}", ID.GetValue())},
                                                {.InviteString = fmt::format("{}", other.ID.GetValue())}};
        Reply<std::optional<CreateGameReturn>> made = ReadReply<std::optional<CreateGameReturn>>(
            Post(RequestFrame(Message::CreateGameAsync, 4, _login, invites, 0, GridRules())).value());
        Game = other.Game = made.Require().GameID;
        ReadReply<bool>(
            other
                .Post(RequestFrame(Message::AcceptGameAsync, 5, other._login, *Game, std::optional<GameColor>(), false))
                .value())
            .Require();
    }

    /// Commits the player's orders for the turn until the server acknowledges them, or until the turn has been
    /// played without an answer to them: whether they were acknowledged.
    bool Commit(int turn) {
        const auto since = Clock::now();
        for (int attempt = 0;; ++attempt) {
            const std::optional<OrderList> orders = BotOrders();
            const std::optional<Bytes> answer = orders ? Post(RequestFrame(Message::SendOrdersAsync, 6 + attempt,
                                                                           _login, *Game, *orders, turn, false, false))
                                                       : std::nullopt;
            if (answer && !ReadReply<bool>(*answer).Error) {
                return true;
            }
            if (GameOver || TurnsPlayed().value_or(0) >= turn) {
                return false;
            }
            if (Clock::now() - since > std::chrono::seconds(60)) {
                throw std::runtime_error(fmt::format("{} could not commit turn {} for a minute", _from, turn));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    }

    /// What a bot would order for the player, from what the player sees; nothing when the balancer or the server
    /// failed to say.
    std::optional<OrderList> BotOrders() {
        const std::optional<Bytes> details = Post(RequestFrame(Message::GetGameDetailsAsync, 8, _login, *Game));
        const std::optional<Bytes> settings = Post(RequestFrame(Message::GetGameSettingsAsync, 9, *Game));
        const std::optional<Bytes> latest =
            Post(RequestFrame(Message::GetLatestGameInfoAuthenticatedAsync, 10, _login, *Game));
        if (!details || !settings || !latest) {
            return std::nullopt;
        }
        Reply<std::optional<GameZk>> game = ReadReply<std::optional<GameZk>>(*details);
        Reply<std::optional<GameSettings>> rules = ReadReply<std::optional<GameSettings>>(*settings);
        Reply<std::optional<LatestGameInfo>> standing = ReadReply<std::optional<LatestGameInfo>>(*latest);
        if (game.Error || rules.Error || standing.Error) {
            return std::nullopt;
        }
        GameZk zk = game.Require();
        if (zk.State != GameState::Playing) {
            GameOver = true;
            return std::nullopt;
        }
        zk.LinkSettings(std::make_shared<const GameSettings>(rules.Require()));
        zk.LinkMap(_map);
        return BotFactory::MakerOf(Bot::Prod2_0)()->GetOrders(
            BotFactory::CreateView(ID, zk, standing.Require(), nullptr));
    }

    std::optional<int> TurnsPlayed() {
        const std::optional<Bytes> answer =
            Post(RequestFrame(Message::GetLatestGameInfoAuthenticatedAsync, 7, _login, *Game));
        if (!answer) {
            return std::nullopt;
        }
        Reply<std::optional<LatestGameInfo>> latest = ReadReply<std::optional<LatestGameInfo>>(*answer);
        return latest.Error ? std::nullopt : std::optional(latest.Require().TurnNumber);
    }

    /// Asks until `ask` gives an answer, for a minute at most.
    template <class Ask>
    auto Until(std::string_view what, Ask ask) {
        const auto since = Clock::now();
        for (;;) {
            if (auto answer = ask()) {
                return *answer;
            }
            if (Clock::now() - since > std::chrono::seconds(60)) {
                throw std::runtime_error(fmt::format("{} could not {} for a minute", _from, what));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    }

    /// Asks for a real-time game until the server answers: the game, or the request that waits for one.
    QuickmatchRTRequestReturn Queue() {
        return Until("ask for a match", [&]() -> std::optional<QuickmatchRTRequestReturn> {
            const std::optional<Bytes> answer = Post(RequestFrame(Message::QuickmatchRTRequestAsync, 11, _login));
            if (!answer) {
                return std::nullopt;
            }
            Reply<std::optional<QuickmatchRTRequestReturn>> reply =
                ReadReply<std::optional<QuickmatchRTRequestReturn>>(*answer);
            return reply.Error ? std::nullopt : std::optional(reply.Require());
        });
    }
    /// The game that the waiting request was matched into, once the server answers.
    std::optional<GameIDType> Matched(int request) {
        return Until("ask after a match", [&]() -> std::optional<std::optional<GameIDType>> {
            const std::optional<Bytes> answer =
                Post(RequestFrame(Message::QuickmatchRTStillWaitingAsync, 12, _login, request));
            if (!answer) {
                return std::nullopt;
            }
            Reply<std::optional<GameIDType>> reply = ReadReply<std::optional<GameIDType>>(*answer);
            return reply.Error ? std::nullopt : std::optional(reply.Value);
        });
    }

    /// Gives the game up, so that the player may be matched again.
    void Surrender(GameIDType game) {
        Until("surrender", [&]() -> std::optional<bool> {
            const std::optional<Bytes> answer =
                Post(RequestFrame(Message::SurrenderAsync, 13, _login, game, true, false));
            return answer && !ReadReply<void>(*answer).Error ? std::optional(true) : std::nullopt;
        });
    }

    PlayerIDType ID;
    std::optional<GameIDType> Game;
    /// Whether the game has ended, when someone won it.
    bool GameOver = false;

    void Listen() {
        _listener = std::thread([this] { Listening(); });
    }
    void StopListening() {
        _stop = true;
        if (_listener.joinable()) {
            _listener.join();
        }
    }

    struct Said {
        std::string Text;
        Clock::time_point Sent;
        Clock::time_point Answered;
    };
    /// Says a line until the server acknowledges one, each try a line of its own; the line acknowledged, and how
    /// long the player went unserved.
    std::pair<Said, Clock::duration> Say(const std::string& line) {
        std::optional<Clock::time_point> firstFailure;
        for (int attempt = 0;; ++attempt) {
            const std::string text = fmt::format("{} try {}", line, attempt);
            const auto sent = Clock::now();
            const std::optional<Bytes> answer =
                Post(RequestFrame(Message::SendChatRoomMessageAsync, 3 + attempt, _login, kRoom, text));
            if (answer && !ReadReply<std::int64_t>(*answer).Error) {
                const auto answered = Clock::now();
                return {{text, sent, answered}, answered - firstFailure.value_or(sent)};
            }
            if (!firstFailure) {
                firstFailure = sent;
            }
            if (Clock::now() - *firstFailure > std::chrono::seconds(60)) {
                throw std::runtime_error(fmt::format("{} was not served again for a minute", _from));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    }

    /// What the player's sockets heard, and when each was open and subscribed.
    struct Heard {
        std::map<std::string, int> Lines;
        int GameUpdates = 0;
        std::vector<std::pair<Clock::time_point, Clock::time_point>> Open;
        /// The pushes by the version of their frames.
        std::map<std::uint16_t, int> Versions;
    };
    Heard Hearing() {
        const std::scoped_lock lock(_mutex);
        return _heard;
    }

    const std::string& BalancerCookie() const { return _balancerCookie; }

    /// Keeps a request of the player's under way at every moment, pinned to its process by the balancer's cookie as
    /// the player's own are, each answered before the next goes: the game's latest turn and the server's time, in
    /// turn, on a connection of their own.
    void KeepAsking() {
        _asker = std::thread([this] {
            auto client = std::make_unique<PostClient>(_port, _from);
            client->GiveUpAfter(std::chrono::seconds(5));
            for (std::int32_t number = 100; !_stopAsking; ++number) {
                const Bytes frame =
                    number % 2 == 0 ? RequestFrame(Message::GetLatestGameInfoAuthenticatedAsync, number, _login, *Game)
                                    : RequestFrame(Message::GetServerTimeAsync, number);
                std::optional<std::string> failed;
                try {
                    const PostClient::Answer answer = client->Post(AtVersion(frame, _speaks), _balancerCookie);
                    if (answer.Status != 200) {
                        failed = fmt::format("HTTP {}", answer.Status);
                    } else if (const auto error = ReadReply<void>(answer.Body).Error) {
                        failed = error->what();
                    }
                } catch (const std::exception& error) {
                    failed = error.what();
                    client = std::make_unique<PostClient>(_port, _from);
                    client->GiveUpAfter(std::chrono::seconds(5));
                }
                const std::scoped_lock lock(_mutex);
                ++_asked;
                if (failed) {
                    _unanswered.push_back(*failed);
                }
            }
        });
    }
    void StopAsking() {
        _stopAsking = true;
        if (_asker.joinable()) {
            _asker.join();
        }
    }
    /// How many of those were asked, and what went wrong with those that were not answered.
    std::pair<int, std::vector<std::string>> Asked() {
        const std::scoped_lock lock(_mutex);
        return {_asked, _unanswered};
    }

    /// Signs in once: nothing when the server answered it, else what went wrong.
    std::optional<std::string> SignInOnce() {
        const std::optional<Bytes> answer = Post(RequestFrame(Message::SignInAsync, 7, _login, false, false, false,
                                                              Platform::Tests, std::optional<PlayerIDType>()));
        if (!answer) {
            return "no answer";
        }
        const Reply<std::optional<SignInReturn>> reply = ReadReply<std::optional<SignInReturn>>(*answer);
        return reply.Error ? std::optional<std::string>(reply.Error->ExtraInfo.value_or(reply.Error->what()))
                           : std::nullopt;
    }

    std::vector<std::string> History() {
        const std::optional<Bytes> answer = Post(RequestFrame(Message::GetChatRoomAsync, 99, _login, kRoom));
        auto reply = ReadReply<std::optional<GetChatRoomReturn>>(answer.value());
        std::vector<std::string> texts;
        for (const ChatRoomMessage& message : reply.Require().Messages) {
            texts.push_back(message.Message);
        }
        return texts;
    }

private:
    /// The answer's frame, or nothing when the balancer or the server failed or took too long.
    std::optional<Bytes> Post(const Bytes& frame) {
        try {
            if (!_poster) {
                _poster = std::make_unique<PostClient>(_port, _from);
                _poster->GiveUpAfter(std::chrono::seconds(5));
            }
            const PostClient::Answer answer = _poster->Post(AtVersion(frame, _speaks), _balancerCookie);
            if (_balancerCookie.empty() && answer.SetCookie.starts_with("AWSELB=")) {
                _balancerCookie = answer.SetCookie.substr(0, answer.SetCookie.find(';'));
            }
            if (answer.Status == 200) {
                return answer.Body;
            }
        } catch (const std::exception&) {
            _poster.reset();
        }
        return std::nullopt;
    }

    void Listening() {
        while (!_stop) {
            try {
                SocketClient socket(_port, _cookie, std::nullopt, _from, std::chrono::seconds(5));
                socket.Speak(_speaks);
                const auto refused = socket.Ask(Message::SubscribeAsync,
                                                std::vector<std::string>{"ChatRoom_0", fmt::format("Game.{}", *Game)});
                if (!refused.Value || !refused.Value->empty()) {
                    throw std::runtime_error("The room was refused");
                }
                const auto opened = Clock::now();
                std::size_t interval = 0;
                {
                    const std::scoped_lock lock(_mutex);
                    interval = _heard.Open.size();
                    _heard.Open.emplace_back(opened, Clock::time_point::max());
                }
                while (!_stop && !socket.Closed()) {
                    const std::optional<Bytes> pushed = socket.NextPush(std::chrono::milliseconds(100));
                    if (!pushed) {
                        continue;
                    }
                    OpenedFrame frame(*pushed);
                    {
                        const std::scoped_lock lock(_mutex);
                        ++_heard.Versions[frame.Header.Version];
                    }
                    if (frame.Header.Type == MessageTypes::GameUpdated) {
                        const std::scoped_lock lock(_mutex);
                        ++_heard.GameUpdates;
                    }
                    if (frame.Header.Type != MessageTypes::ChatRoomNewMessage) {
                        continue;
                    }
                    MessageExtrasUp extras;
                    frame.Reader.Bare(extras);
                    const std::string text =
                        std::get<0>(Message::HandleChatRoomNewMessage.ReadArguments(frame.Reader)).value().Message;
                    const std::scoped_lock lock(_mutex);
                    ++_heard.Lines[text];
                }
                const std::scoped_lock lock(_mutex);
                _heard.Open[interval].second = _stop ? Clock::time_point::max() : Clock::now();
            } catch (const std::exception&) {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
            }
        }
    }

    std::shared_ptr<const MapDetails> _map = std::make_shared<const MapDetails>(GridMap(kGridTerritories));
    int _port;
    std::string _from;
    int _number;
    std::uint16_t _speaks;
    Auth _login;
    std::string _cookie;
    std::string _balancerCookie;
    std::unique_ptr<PostClient> _poster;
    std::thread _listener;
    std::atomic<bool> _stop = false;
    std::mutex _mutex;
    Heard _heard;
    std::thread _asker;
    std::atomic<bool> _stopAsking = false;
    int _asked = 0;
    std::vector<std::string> _unanswered;
};

TEST(Farm, PlayersChatAndPlayThroughAKillAndACutAndLoseNothingAcknowledged) {
    if (const int can = std::system(fmt::format("{} can >/dev/null 2>&1", Farm::Script()).c_str()); can != 0) {
        GTEST_SKIP() << "No farm can be made here: " << RunCommand(Farm::Script() + " can || true");
    }
    const TempDir folder;
    Farm farm(folder.Path());
    for (int server = 1; server <= 3; ++server) {
        WriteMap(folder.Path() / fmt::format("s{}", server) / "files", GridMap(kGridTerritories));
    }
    std::vector<std::unique_ptr<Player>> players;
    for (int n = 0; n < kPlayers; ++n) {
        players.push_back(std::make_unique<Player>(farm.Port, n));
        players.back()->SignUp();
    }
    farm.DefineQuickmatch(players[0]->ID);
    // Each pair plays a game of its own.
    for (int n = 0; n < kPlayers; n += 2) {
        players[n]->Host(*players[n + 1]);
    }
    for (auto& player : players) {
        player->Listen();
    }
    // Every socket is open before the first line.
    const auto until = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < until && std::ranges::any_of(players, [](auto& p) { return p->Hearing().Open.empty(); })) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }

    std::vector<Player::Said> acknowledged;
    Clock::duration longestUnserved{};
    // The turns of each pair's game that both of its players' orders were acknowledged for.
    std::vector<int> turnsAcknowledged(kPlayers / 2, 0);
    int matches = 0;
    for (int round = 0; round < kRounds; ++round) {
        if (round == kKillAfter) {
            farm.Do("kill", 2);
        }
        if (round == kCutAfter) {
            farm.Do("cut", 3);
        }
        for (int n = 0; n < kPlayers; ++n) {
            const auto [said, unserved] = players[n]->Say(fmt::format("round {} player {}", round, n));
            acknowledged.push_back(said);
            longestUnserved = std::max(longestUnserved, unserved);
        }
        // Right after the kill and the cut, each pair asks to be matched, one after the other, and the two are put
        // into one game.
        if (round == kKillAfter || round == kCutAfter) {
            for (int pair = 0; pair < kPlayers / 2; ++pair) {
                const QuickmatchRTRequestReturn first = players[2 * pair]->Queue();
                const QuickmatchRTRequestReturn second = players[2 * pair + 1]->Queue();
                ASSERT_TRUE(first.RequestID && !first.GameID) << "pair " << pair << " in round " << round;
                ASSERT_TRUE(second.GameID) << "pair " << pair << " in round " << round;
                EXPECT_EQ(players[2 * pair]->Matched(*first.RequestID), second.GameID) << "pair " << pair;
                players[2 * pair]->Surrender(*second.GameID);
                ++matches;
            }
        }
        for (int n = 0; n < kPlayers; ++n) {
            const int zone = 60 * round + n;
            EXPECT_EQ(players[n]->MoveTimezone(zone), zone) << "player " << n << "'s account in round " << round;
        }
        for (int pair = 0; pair < kPlayers / 2; ++pair) {
            const int turn = round + 1;
            if (players[2 * pair]->GameOver || players[2 * pair + 1]->GameOver) {
                continue;
            }
            const bool first = players[2 * pair]->Commit(turn);
            if (players[2 * pair + 1]->Commit(turn) && first) {
                turnsAcknowledged[pair] = turn;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    farm.Do("mend", 3);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    for (auto& player : players) {
        player->StopListening();
    }

    EXPECT_LE(longestUnserved, kServedAgainWithin)
        << std::chrono::duration_cast<std::chrono::milliseconds>(longestUnserved).count() << " ms";
    for (int pair = 0; pair < kPlayers / 2; ++pair) {
        EXPECT_GE(players[2 * pair]->TurnsPlayed().value_or(-1), turnsAcknowledged[pair]) << "game of pair " << pair;
        EXPECT_GT(turnsAcknowledged[pair], kKillAfter) << "game of pair " << pair;
    }
    const std::vector<std::string> history = players[0]->History();
    for (const Player::Said& said : acknowledged) {
        EXPECT_THAT(history, testing::Contains(said.Text)) << "acknowledged but lost";
    }
    for (int n = 0; n < kPlayers; ++n) {
        const Player::Heard heard = players[n]->Hearing();
        for (const auto& [text, times] : heard.Lines) {
            EXPECT_EQ(times, 1) << "player " << n << " heard " << text << " " << times << " times";
        }
        // A line said while a socket was open, and acknowledged well before it closed, reached it.
        for (const Player::Said& said : acknowledged) {
            const bool whileOpen = std::ranges::any_of(heard.Open, [&](const auto& open) {
                return open.first <= said.Sent && said.Answered + kHeardWithin < open.second;
            });
            if (whileOpen) {
                EXPECT_TRUE(heard.Lines.contains(said.Text)) << "player " << n << " missed " << said.Text;
            }
        }
        EXPECT_EQ(heard.Open.back().second, Clock::time_point::max()) << "player " << n << " ends without a socket";
    }
    for (int n = 0; n < kPlayers; ++n) {
        std::cout << "Player " << n << " posted with " << players[n]->BalancerCookie() << " and opened "
                  << players[n]->Hearing().Open.size() << " sockets, which heard " << players[n]->Hearing().GameUpdates
                  << " changes of its game\n";
    }
    std::cout << "Acknowledged " << acknowledged.size() << " lines and " << turnsAcknowledged[0] << ", "
              << turnsAcknowledged[1] << " and " << turnsAcknowledged[2] << " turns, " << matches
              << " matches made; longest unserved "
              << std::chrono::duration_cast<std::chrono::milliseconds>(longestUnserved).count() << " ms\n";
}

/// What the servers of the farm wrote to their logs since `from`, which holds each log's length then.
std::string LoggedSince(const std::filesystem::path& folder, std::vector<std::uintmax_t>& from) {
    std::string logged;
    for (int server = 1; server <= 3; ++server) {
        const auto log = folder / fmt::format("s{}.log", server);
        std::ifstream file(log, std::ios::binary);
        file.seekg(static_cast<std::streamoff>(from.at(static_cast<std::size_t>(server - 1))));
        logged.append(std::istreambuf_iterator<char>(file), {});
        from.at(static_cast<std::size_t>(server - 1)) = std::filesystem::file_size(log);
    }
    return logged;
}

// PostgreSQL stops and starts again, twice: every process serves again within seconds, and the jobs that one of them
// runs at a time (the games' timers, every second, first among them) run again on new connections rather than failing
// on the ones that the database dropped. The second time the players' sockets are open: they open again while the
// database is away and once it is back, and the pushes between the processes reach them again.
TEST(Farm, ServesAndRunsItsJobsAgainAfterTheDatabaseRestarts) {
    if (const int can = std::system(fmt::format("{} can >/dev/null 2>&1", Farm::Script()).c_str()); can != 0) {
        GTEST_SKIP() << "No farm can be made here: " << RunCommand(Farm::Script() + " can || true");
    }
    const TempDir folder;
    Farm farm(folder.Path());
    for (int server = 1; server <= 3; ++server) {
        WriteMap(folder.Path() / fmt::format("s{}", server) / "files", GridMap(kGridTerritories));
    }
    // Four players in two games, whom the balancer deals out to the three processes in turn.
    std::vector<std::unique_ptr<Player>> players;
    for (int n = 0; n < 4; ++n) {
        players.push_back(std::make_unique<Player>(farm.Port, n));
        players.back()->SignUp();
    }
    players[0]->Host(*players[1]);
    players[2]->Host(*players[3]);
    std::vector<std::uintmax_t> lengths(3, 0);
    // A new player each time, whose address may not be taken by a try that was kept and not answered.
    int next = static_cast<int>(players.size());
    const auto restartTheDatabase = [&] {
        farm.Do("restart-database", 5);
        const auto restarted = Clock::now();
        std::string refused;
        for (bool served = false; !served;) {
            ASSERT_LT(Clock::now() - restarted, kServedAgainWithin)
                << "nobody was served after the restart: " << refused;
            try {
                Player(farm.Port, next++).SignUp();
                served = true;
            } catch (const std::exception& error) {
                refused = error.what();
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            }
        }
        // Each dropped connection fails the one use that meets it; what comes after is served. A job runs while its
        // lease is renewed, every second: a process that could no longer renew one would leave the job to nobody.
        std::this_thread::sleep_for(std::chrono::seconds(3));
        LoggedSince(folder.Path(), lengths);
        const std::map<std::string, std::int64_t> leased = farm.Leases();
        std::this_thread::sleep_for(std::chrono::seconds(4));
        const std::map<std::string, std::int64_t> renewed = farm.Leases();
        EXPECT_FALSE(leased.empty());
        for (const auto& [job, expires] : leased) {
            EXPECT_GT(renewed.at(job), expires) << job << " is no longer renewed";
        }
        const std::string logged = LoggedSince(folder.Path(), lengths);
        EXPECT_THAT(logged, testing::Not(testing::HasSubstr("failed"))) << logged;
    };

    // The games' timers come due as the database is back: the process that holds their lease reads and writes the
    // games on the connections that it pooled before the restart, which the database dropped. Nothing else uses
    // them first: the players are quiet.
    farm.Execute("UPDATE game_wakes SET wake = ?", {(TimeZk::Now() + TimeSpan::FromSeconds(8)).Ticks()});
    restartTheDatabase();
    if (testing::Test::HasFatalFailure()) {
        return;
    }

    // The pushes go between the processes: a line said reaches every player's socket, whichever process holds it. A
    // socket that a restart closed opens again by itself, so lines are said until each has heard one of them.
    for (auto& player : players) {
        player->Listen();
    }
    const auto everyoneHearsALine = [&](const std::string& what) {
        std::vector<std::string> said;
        const auto heardOne = [&](Player& player) {
            const Player::Heard heard = player.Hearing();
            return std::ranges::any_of(said, [&](const std::string& line) { return heard.Lines.contains(line); });
        };
        for (const auto since = Clock::now();
             !std::ranges::all_of(players, [&](const auto& player) { return heardOne(*player); });) {
            ASSERT_LT(Clock::now() - since, kServedAgainWithin) << "the pushes did not reach every player " << what;
            said.push_back(
                players[said.size() % players.size()]->Say(fmt::format("{} {}", what, said.size())).first.Text);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
    };
    for (const auto& step : std::vector<std::function<void()>>{
             [&] { everyoneHearsALine("before"); }, restartTheDatabase, [&] { everyoneHearsALine("after"); }}) {
        step();
        if (testing::Test::HasFatalFailure()) {
            return;
        }
    }
    for (auto& player : players) {
        player->StopListening();
    }
    const std::string logged = LoggedSince(folder.Path(), lengths);
    EXPECT_THAT(logged, testing::Not(testing::HasSubstr("failed"))) << logged;
}

// A release that adds a field to a stored account and a stored game goes onto the farm one process at a time, as
// docs/operating.md upgrades one (out of the balancer, SIGTERM, the new build, back in), while players whose devices
// are of the older version chat, play and keep a request under way at every moment, so that some are in flight at
// each restart: every request of every device is answered, every push reaches every device at its own version, and
// until the last process of the old release stops every process writes the records as the old one reads them. The
// new processes are such a release: this build with one field more in an account's and a game's records
// (tests/farm/next_server), speaking one version more than this build (`--records-version`). Once they have written
// alone, devices of their version join; then one process goes back to the old build, which refuses each newer record
// that a request meets with a ticket in its log, never reading it short.
TEST(Farm, UpgradedOneProcessAtATimeUnderLoadAnswersEveryDeviceAtItsVersionAndGoingBackIsRefusedWithATicket) {
    if (const int can = std::system(fmt::format("{} can >/dev/null 2>&1", Farm::Script()).c_str()); can != 0) {
        GTEST_SKIP() << "No farm can be made here: " << RunCommand(Farm::Script() + " can || true");
    }
    constexpr std::uint16_t kOld = Serializer::CurrentVersion;
    constexpr std::uint16_t kNew = kOld + 1;
    constexpr int kUpgradeRounds = 9;
    const TempDir folder;
    Farm farm(folder.Path());
    for (int server = 1; server <= 3; ++server) {
        WriteMap(folder.Path() / fmt::format("s{}", server) / "files", GridMap(kGridTerritories));
    }
    std::vector<std::unique_ptr<Player>> players;
    for (int n = 0; n < kPlayers; ++n) {
        players.push_back(std::make_unique<Player>(farm.Port, n));
        players.back()->SignUp();
    }
    for (int n = 0; n < kPlayers; n += 2) {
        players[n]->Host(*players[n + 1]);
    }
    for (auto& player : players) {
        player->Listen();
        player->KeepAsking();
    }
    // A device of the new version for each of some players, once every process is new.
    std::vector<std::unique_ptr<Player>> newDevices;

    // The newest version of any record that the processes wrote.
    const auto newest = [&] {
        return farm.Number(
            "SELECT max(v) FROM (SELECT max(version) AS v FROM accounts UNION ALL SELECT max(version) FROM games "
            "UNION ALL SELECT max(version) FROM game_turns) AS versions");
    };
    std::vector<Player::Said> acknowledged;
    std::vector<int> turnsAcknowledged(kPlayers / 2, 0);
    for (int round = 0; round < kUpgradeRounds; ++round) {
        // Servers 1, 2 and 3 are upgraded in rounds 1, 3 and 5, one after another, while the round's requests go.
        std::thread upgrade;
        if (round % 2 == 1 && round <= 5) {
            upgrade = std::thread([&farm, server = round / 2 + 1, next = kNew] {
                farm.Restart(server, fmt::format("--records-version {}", next), BuildDir() / "bin/quorvel-server-next");
            });
        }
        for (int n = 0; n < kPlayers; ++n) {
            acknowledged.push_back(players[n]->Say(fmt::format("round {} player {}", round, n)).first);
        }
        for (int n = 0; n < kPlayers; ++n) {
            const int zone = 60 * round + n;
            EXPECT_EQ(players[n]->MoveTimezone(zone), zone) << "player " << n << "'s account in round " << round;
        }
        for (int pair = 0; pair < kPlayers / 2; ++pair) {
            const int turn = round + 1;
            const bool first = players[2 * pair]->Commit(turn);
            if (players[2 * pair + 1]->Commit(turn) && first) {
                turnsAcknowledged[pair] = turn;
            }
        }
        if (upgrade.joinable()) {
            upgrade.join();
        }
        if (round < 5) {
            EXPECT_EQ(newest(), kOld) << "a record of the new version was written while an old process ran, in "
                                      << "round " << round;
        }
        if (round == 5) {
            for (int n = 0; n < kPlayers / 2; ++n) {
                newDevices.push_back(std::make_unique<Player>(*players[n], 20 + n, kNew));
                newDevices.back()->Listen();
                newDevices.back()->KeepAsking();
            }
        }
    }
    for (auto& player : players) {
        player->StopAsking();
    }
    for (auto& device : newDevices) {
        device->StopAsking();
    }

    EXPECT_EQ(newest(), kNew) << "the farm went on writing the old version once every process was new";
    EXPECT_EQ(farm.Number(fmt::format("SELECT count(*) FROM accounts WHERE version = {}", kNew)), kPlayers)
        << "every account was written again once every process was new";
    EXPECT_EQ(farm.Number(fmt::format("SELECT count(*) FROM games WHERE version = {}", kNew)), kPlayers / 2)
        << "every game was written again once every process was new";
    // Each holds the field that the new release added, the name a second time after the first.
    EXPECT_EQ(
        farm.Number(fmt::format(
            "SELECT count(*) FROM (SELECT record, convert_to(name, 'UTF8') AS n FROM accounts WHERE version = {}) "
            "AS a WHERE position(n IN substring(record FROM position(n IN record) + length(n))) > 0",
            kNew)),
        kPlayers)
        << "the accounts were written without the new field";
    EXPECT_EQ(farm.Number("SELECT min(reads) FROM record_readers"), kNew);
    for (int pair = 0; pair < kPlayers / 2; ++pair) {
        EXPECT_GT(turnsAcknowledged[pair], 5) << "game of pair " << pair;
        EXPECT_GE(players[2 * pair]->TurnsPlayed().value_or(-1), turnsAcknowledged[pair]) << "game of pair " << pair;
    }
    const std::vector<std::string> history = players[0]->History();
    for (const Player::Said& said : acknowledged) {
        EXPECT_THAT(history, testing::Contains(said.Text)) << "acknowledged but lost";
    }
    // Every request was answered, those under way at each restart included.
    for (int n = 0; n < kPlayers; ++n) {
        const auto [asked, unanswered] = players[n]->Asked();
        EXPECT_GT(asked, 0);
        EXPECT_THAT(unanswered, testing::IsEmpty()) << "player " << n << " asked " << asked << " times";
    }
    // And every request of the devices of the new version, once every process is new.
    for (std::size_t n = 0; n < newDevices.size(); ++n) {
        const auto [asked, unanswered] = newDevices[n]->Asked();
        EXPECT_GT(asked, 0);
        EXPECT_THAT(unanswered, testing::IsEmpty()) << "new device " << n << " asked " << asked << " times";
    }
    std::vector<std::uintmax_t> lengths(3, 0);
    EXPECT_THAT(LoggedSince(folder.Path(), lengths), testing::Not(testing::HasSubstr("Ticket "))) << "a request failed";

    // Going back: the first process is started again as the old build, beside two new ones, which write the old
    // version again; it refuses the records that the new ones wrote alone, and says so with a ticket.
    farm.Restart(1, "", BuildDir() / "bin/quorvel-server");
    // The process that starts in its place writes its log anew.
    lengths.at(0) = 0;
    // Until the balancer's checks see it up again, its players are served by the others.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    std::vector<std::string> refusals;
    for (int n = 0; n < kPlayers; ++n) {
        const bool ofTheOld = players[n]->BalancerCookie() == "AWSELB=quorvel-1";
        if (const std::optional<std::string> failed = players[n]->SignInOnce()) {
            EXPECT_TRUE(ofTheOld) << "player " << n << " of " << players[n]->BalancerCookie() << ": " << *failed;
            const std::optional<std::string> words = ServerRefusals::ForThePlayer(*failed);
            ASSERT_TRUE(words) << *failed;
            refusals.push_back(words->substr(words->size() - 9, 8));
        } else {
            EXPECT_FALSE(ofTheOld) << "player " << n << " signed in on the old process with a newer account";
            acknowledged.push_back(players[n]->Say(fmt::format("back, player {}", n)).first);
        }
    }
    EXPECT_FALSE(refusals.empty()) << "no player of the old process met a newer record";
    const std::string logged = LoggedSince(folder.Path(), lengths);
    for (const std::string& ticket : refusals) {
        EXPECT_THAT(logged,
                    testing::ContainsRegex(fmt::format("Ticket {}: SignIn from .* failed: .*A record of version "
                                                       "{} is stored",
                                                       ticket, kNew)))
            << logged;
    }
    std::this_thread::sleep_for(std::chrono::seconds(2));
    for (auto& player : players) {
        player->StopListening();
    }
    for (auto& device : newDevices) {
        device->StopListening();
    }

    // Every push reached every device at its own version, through the upgrade and back.
    for (int n = 0; n < kPlayers; ++n) {
        const Player::Heard heard = players[n]->Hearing();
        EXPECT_THAT(heard.Versions, testing::ElementsAre(testing::Key(kOld))) << "player " << n;
    }
    for (std::size_t n = 0; n < newDevices.size(); ++n) {
        const Player::Heard heard = newDevices[n]->Hearing();
        EXPECT_THAT(heard.Versions, testing::ElementsAre(testing::Key(kNew))) << "new device " << n;
        EXPECT_FALSE(heard.Lines.empty()) << "new device " << n;
    }
    for (const Player::Said& said : acknowledged) {
        if (said.Text.starts_with("back")) {
            for (std::size_t n = 0; n < newDevices.size(); ++n) {
                EXPECT_TRUE(newDevices[n]->Hearing().Lines.contains(said.Text))
                    << "new device " << n << " missed " << said.Text;
            }
        }
    }
    std::cout << "Refused " << refusals.size() << " sign-ins after going back; pushes heard by version:";
    for (const auto& device : players) {
        for (const auto& [version, count] : device->Hearing().Versions) {
            std::cout << " " << count << " at " << version;
        }
    }
    for (const auto& device : newDevices) {
        for (const auto& [version, count] : device->Hearing().Versions) {
            std::cout << " " << count << " at " << version;
        }
    }
    std::cout << "\n";
}

}  // namespace
}  // namespace quorvel::test
