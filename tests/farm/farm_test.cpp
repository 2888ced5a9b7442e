#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>

#include <gmock/gmock.h>

#include "shared/protocol/messaging/message_extras.hpp"
#include "shared/protocol/requests/chat_room_requests.hpp"
#include "shared/protocol/requests/connection_requests.hpp"
#include "shared/protocol/requests/pushed_messages.hpp"
#include "shared/protocol/requests/sign_in_requests.hpp"
#include "tests/support/game_server/wire_client.hpp"
#include "tests/support/paths.hpp"

// Three server processes and their database, each in a network namespace of its own, behind HAProxy
// (tools/scripts/farm). Players chat through the balancer while one process is killed and, later, another is cut
// off from the database: every line that the server acknowledged is kept, no socket hears a line twice, a socket
// that stays open hears every line said while it is, and every player is served again within seconds.

namespace quorvel::test {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPlayers = 6;
constexpr int kRounds = 12;
constexpr int kKillAfter = 3;
constexpr int kCutAfter = 7;
constexpr int kRoom = 0;
/// A player whose server went away is served by another within this, from its first try: the balancer's
/// checks need two seconds to see a process gone, and a process cut off from the database some five to see it.
constexpr auto kServedAgainWithin = std::chrono::seconds(15);
/// A process that can no longer hear the others closes its sockets within some seconds, and their clients read
/// afresh what they show: a socket open for that long after a line was acknowledged heard it.
constexpr auto kHeardWithin = std::chrono::seconds(8);

std::string RunCommand(const std::string& command) {
    std::string output;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) {
        throw std::runtime_error("popen failed");
    }
    std::array<char, 512> chunk{};
    while (std::fgets(chunk.data(), chunk.size(), pipe)) {
        output += chunk.data();
    }
    if (pclose(pipe) != 0) {
        throw std::runtime_error(command + " failed: " + output);
    }
    return output;
}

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

    void Do(const std::string& what, int server) {
        RunCommand(fmt::format("{} {} {} {}", Script(), what, _folder.string(), server));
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
    Player(int port, int number) : _port(port), _from(fmt::format("127.0.0.{}", 11 + number)), _number(number) {}
    ~Player() { StopListening(); }

    void SignUp() {
        const std::string email = fmt::format("p{}@example.org", _number);
        Reply<SignUpReturn> reply = ReadReply<SignUpReturn>(
            Post(RequestFrame(Message::SignUpAsync, 2, email, std::optional<std::string>(),
                              fmt::format("Player{}", _number), GameColor{3}, std::string("correct horse"),
                              std::optional<std::string>(), Platform::Tests, std::optional<std::string>(),
                              std::optional<std::string>(), std::optional<Bytes>()))
                .value());
        _login = EncodedAuth(email, reply.Require().AuthToken);
        _cookie = email + "|" + reply.Require().AuthToken;
    }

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
        std::vector<std::pair<Clock::time_point, Clock::time_point>> Open;
    };
    Heard Hearing() {
        const std::scoped_lock lock(_mutex);
        return _heard;
    }

    const std::string& BalancerCookie() const { return _balancerCookie; }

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
            const PostClient::Answer answer = _poster->Post(frame, _balancerCookie);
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
                const auto refused = socket.Ask(Message::SubscribeAsync, std::vector<std::string>{"ChatRoom_0"});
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
                    if (frame.Header.Type != MessageType::ChatRoomNewMessage) {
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

    int _port;
    std::string _from;
    int _number;
    Auth _login;
    std::string _cookie;
    std::string _balancerCookie;
    std::unique_ptr<PostClient> _poster;
    std::thread _listener;
    std::atomic<bool> _stop = false;
    std::mutex _mutex;
    Heard _heard;
};

TEST(Farm, PlayersChatThroughAKillAndACutAndLoseNothingAcknowledged) {
    if (const int can = std::system(fmt::format("{} can >/dev/null 2>&1", Farm::Script()).c_str()); can != 0) {
        GTEST_SKIP() << "No farm can be made here: " << RunCommand(Farm::Script() + " can || true");
    }
    const TempDir folder;
    Farm farm(folder.Path());
    std::vector<std::unique_ptr<Player>> players;
    for (int n = 0; n < kPlayers; ++n) {
        players.push_back(std::make_unique<Player>(farm.Port, n));
        players.back()->SignUp();
        players.back()->Listen();
    }
    // Every socket is open before the first line.
    const auto until = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < until && std::ranges::any_of(players, [](auto& p) { return p->Hearing().Open.empty(); })) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }

    std::vector<Player::Said> acknowledged;
    Clock::duration longestUnserved{};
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
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    farm.Do("mend", 3);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    for (auto& player : players) {
        player->StopListening();
    }

    EXPECT_LE(longestUnserved, kServedAgainWithin)
        << std::chrono::duration_cast<std::chrono::milliseconds>(longestUnserved).count() << " ms";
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
                  << players[n]->Hearing().Open.size() << " sockets\n";
    }
    std::cout << "Acknowledged " << acknowledged.size() << " lines; longest unserved "
              << std::chrono::duration_cast<std::chrono::milliseconds>(longestUnserved).count() << " ms\n";
}

}  // namespace
}  // namespace quorvel::test
