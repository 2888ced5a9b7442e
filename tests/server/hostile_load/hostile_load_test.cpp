#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <functional>
#include <mutex>
#include <random>
#include <thread>

#include <gmock/gmock.h>
#include <sys/resource.h>
#include <unistd.h>

#include "shared/protocol/community/chat_room.hpp"
#include "shared/protocol/requests/chat_room_requests.hpp"
#include "shared/protocol/requests/connection_requests.hpp"
#include "shared/protocol/requests/map_design_requests.hpp"
#include "shared/protocol/requests/notification_requests.hpp"
#include "shared/protocol/requests/profile_requests.hpp"
#include "shared/protocol/requests/sign_in_requests.hpp"
#include "tests/support/game_server/hostile_clients.hpp"
#include "tests/support/game_server/server_process.hpp"
#include "tests/support/game_server/wire_client.hpp"
#include "tests/support/paths.hpp"

// The server under attack, one attack to a row: while it runs, another player's requests keep their 99th
// percentile within twice what it is without it, and the server's memory stays under the bound that
// docs/performance.md gives. Without it is measured twice: on the same server before and after the attack, and side
// by side with the attack on a twin server that nobody attacks, which the same player asks at the same moments. The
// twin meets the machine as the attacked server does, so that work of other programs on a shared machine, which comes
// and goes, raises both alike; what the attack does to the server raises one alone. A row that goes over its bound is
// measured again, up to `kAttempts` in all, and every attempt's figures are printed.

namespace quorvel::test {
namespace {

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;

/// The server's peak resident memory over a whole row, attack and all (docs/performance.md).
constexpr std::size_t kMemoryBoundBytes = 1ULL << 30;
/// Below this, a 99th percentile on loopback is the scheduling of a machine shared with other work, not the
/// server's (from 1 to 9 ms measured without any attack, at loads of 15 to 33 on 15 cores): twice it is the least
/// that a row is held to. Above it, the twin's tail measured beside the attack is the floor.
constexpr Milliseconds kNoiseFloor{5.0};
/// The player's requests in each window, one every `kPace`, and a sign-in by password every `kSignInPace`.
constexpr int kSamples = 400;
constexpr std::chrono::milliseconds kPace{4};
/// Over which the player's requests are spread: 16 sockets at a request every 4 ms send 16 a second each.
constexpr int kVictimSockets = 16;
constexpr std::chrono::milliseconds kSignInPace{250};
/// Sign-ins by password run on so many connections at once, each from an address of its own, so that a window holds
/// some tens of them: a hash takes a few hundred milliseconds on a busy machine, and the 99th percentile of a handful
/// would be its slowest.
constexpr int kSigningInThreads = 4;
/// The player's writes come no faster than this, within the five a second that a player may write (`RateLimits`).
constexpr std::chrono::milliseconds kWritePace{250};
/// An attack runs this long before its window opens.
constexpr std::chrono::milliseconds kRampUp{500};
/// What a request of the player that fails counts as: one that never came back.
constexpr Milliseconds kFailed{60'000};

struct Player {
    std::string Email;
    std::string Password;
    std::string Token;
    PlayerIDType ID;

    Auth Login() const { return EncodedAuth(Email, Token); }
    std::string Cookie() const { return Email + "|" + Token; }
};

Player SignUp(int port, const std::string& email) {
    PostClient client(port);
    const std::string password = "correct horse";
    auto reply = client.Ask(Message::SignUpAsync, email, std::optional<std::string>(), email.substr(0, email.find('@')),
                            GameColor{3}, password, std::optional<std::string>(), Platform::VantorStandalone,
                            std::optional<std::string>(), std::optional<std::string>(), std::optional<Bytes>());
    const SignUpReturn& made = reply.Require();
    return {email, password, made.AuthToken, made.PlayerInstance.value().ID};
}

/// What the attacks may use: the server, the players measured, and accounts of the attacker's own.
struct Target {
    int Port = 0;
    Player Victim;
    Player SigningIn;
    Player Attacker;
    std::vector<Player> Chatters;
    MapIDType AttackersMap{};
};

/// One row: what an attack does on each of its threads until told to stop. What happens besides, in the quiet window
/// and under the attack alike, runs on `Busy` threads: the attack is what is added to it.
using Work = std::function<void(const Target&, int thread, const std::atomic<bool>& stop)>;
struct Attack {
    std::string Name;
    int Threads = 1;
    Work Run;
    int Busy = 0;
    Work Besides;
    /// Given to both servers, the attacked one and its twin.
    std::vector<std::string> Options;
    /// Done once on the attacked server before anything is measured.
    std::function<void(const Target&)> Setup;
    /// Asked while the attack runs, after the player's windows: what another client found refused, or nothing.
    std::function<std::optional<std::string>(const Target&)> Refused;
};

/// Where the connections that come "through a balancer" begin, which both servers trust to name their clients.
constexpr std::string_view kBalancers = "127.30.0.0/16";

/// An address of the loopback range of its own for each attacking thread, away from the player's 127.0.0.1.
std::string AddressOf(int block, int thread, int n = 0) {
    return fmt::format("127.{}.{}.{}", 10 + block, thread, 1 + n);
}

std::string DrawingOfSize(std::size_t bytes) {
    std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="3000" height="2000">)";
    for (int n = 1; svg.size() < bytes; ++n) {
        svg += fmt::format(R"(<path id="Territory_{}" d="M{} {})", n % 3999 + 1, n % 3000, n % 2000);
        for (int k = 0; k < 200; ++k) {
            svg += fmt::format(" l{} {}", (k * 7) % 13 - 6, (k * 5) % 11 - 5);
        }
        svg += R"(z"/>)";
    }
    return svg + "</svg>";
}

/// A post of the frame to the services, as a client's HTTP library sends it.
std::string PostOf(ByteSpan frame) {
    return fmt::format("POST /Services HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: {}\r\n\r\n{}", frame.size(),
                       std::string(frame.begin(), frame.end()));
}

/// Opens as many connections from the address as it may hold, each sent `request`, and holds them as they are, read
/// by nobody, until the attack stops: the attack's window is shorter than any deadline of the server's for them.
void HoldRequests(const Target& target, const std::string& from, const std::string& request,
                  const std::atomic<bool>& stop) {
    std::vector<std::unique_ptr<RawConnection>> held;
    for (int n = 0; n < 32 && !stop; ++n) {
        held.push_back(std::make_unique<RawConnection>(target.Port, from, 4096));
        held.back()->Send(request);
    }
    while (!stop) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::vector<Attack> Attacks() {
    std::vector<Attack> rows;
    rows.push_back({.Name = "ChannelFlood",
                    .Threads = 8,
                    .Run = [](const Target& target, int thread, const std::atomic<bool>& stop) {
                        // Signed-out sockets ask for many channels, over and over, without waiting for the answers.
                        std::vector<std::unique_ptr<SocketClient>> sockets;
                        for (int n = 0; n < 4; ++n) {
                            sockets.push_back(std::make_unique<SocketClient>(target.Port, std::nullopt, std::nullopt,
                                                                             AddressOf(0, thread)));
                        }
                        // Made once, so that the attacker's own work is not what is measured.
                        std::mt19937 random(static_cast<unsigned>(thread));
                        std::vector<std::string> packets;
                        for (int frame = 0; frame < 16; ++frame) {
                            std::vector<std::string> channels;
                            for (int n = 0; n < 1000; ++n) {
                                channels.push_back(fmt::format("Timeslot_{}", random()));
                            }
                            for (const auto& asked : {std::vector(channels.begin(), channels.begin() + 64), channels}) {
                                packets.push_back("3:::" + SharedUtility::ByteArrayToHexString(RequestFrame(
                                                               Message::SubscribeAsync, 1000 + frame, asked)));
                            }
                        }
                        while (!stop) {
                            for (auto& socket : sockets) {
                                for (const std::string& packet : packets) {
                                    socket->Send(packet);
                                }
                            }
                            for (auto& socket : sockets) {
                                for (int frame = 0; frame < 32 && socket->ReceiveData(std::chrono::seconds(5));
                                     ++frame) {
                                }
                            }
                        }
                    }});
    rows.push_back({.Name = "UploadBomb",
                    .Threads = 2,
                    .Run = [](const Target& target, int thread, const std::atomic<bool>& stop) {
                        // A free account's map drawing of megabytes, uploaded again and again.
                        PostClient client(target.Port, AddressOf(1, thread));
                        const std::string drawing = DrawingOfSize(2'800'000);
                        while (!stop) {
                            client.Ask(Message::UploadVisionAsync, target.Attacker.Login(), target.AttackersMap,
                                       drawing);
                        }
                    }});
    rows.push_back({.Name = "UnfinishedRequests",
                    .Threads = 4,
                    .Run = [](const Target& target, int thread, const std::atomic<bool>& stop) {
                        // From 16 addresses each, more requests than an address may hold open, a byte a second and
                        // never finished, made again as the server closes them.
                        std::vector<std::unique_ptr<RawConnection>> held;
                        const auto open = [&](int n) {
                            return std::make_unique<RawConnection>(target.Port, AddressOf(2, thread, n % 16));
                        };
                        for (int n = 0; n < 16 * 40; ++n) {
                            held.push_back(open(n));
                        }
                        const std::string request = "GET /socket.io/1/?t=1 HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Wait: ";
                        for (std::size_t byte = 0; !stop; ++byte) {
                            for (std::size_t n = 0; n < held.size() && !stop; ++n) {
                                if (!held[n]->Send(std::string(1, request[std::min(byte, request.size() - 1)]))) {
                                    held[n] = open(static_cast<int>(n));
                                }
                            }
                            // A byte a second: the rhythm of an attacker who holds connections at little cost.
                            std::this_thread::sleep_for(std::chrono::seconds(1));
                        }
                    }});
    rows.push_back({.Name = "OneNetwork",
                    .Threads = 4,
                    .Run =
                        [](const Target& target, int thread, const std::atomic<bool>& stop) {
                            // 64 addresses of one IPv6 /64, 16 on each thread, each opening as many connections as
                            // one address may hold and keeping them with requests never finished; the server holds
                            // 1,024 connections in all, which the network would fill twice over if each of its
                            // addresses counted apart.
                            std::vector<std::unique_ptr<RawConnection>> held;
                            const auto open = [&](int n) {
                                auto connection =
                                    std::make_unique<RawConnection>(target.Port, fmt::format("127.30.{}.1", thread));
                                connection->Send(fmt::format("PROXY TCP6 2001:db8:0:1::{:x}:{:x} ::1 40000 80\r\nGET /",
                                                             thread + 1, n % 16 + 1));
                                return connection;
                            };
                            for (int n = 0; n < 16 * 32; ++n) {
                                held.push_back(open(n));
                            }
                            while (!stop) {
                                // A space a second keeps each connection just alive.
                                std::this_thread::sleep_for(std::chrono::seconds(1));
                                for (std::size_t n = 0; n < held.size() && !stop; ++n) {
                                    if (!held[n]->Send(" ")) {
                                        held[n] = open(static_cast<int>(n));
                                    }
                                }
                            }
                        },
                    .Options = {"--most-connections", "1024"}});
    rows.push_back({.Name = "PasswordGuessing",
                    .Threads = 8,
                    .Run = [](const Target& target, int thread, const std::atomic<bool>& stop) {
                        // Wrong passwords for the attacker's own account, as fast as they are answered.
                        PostClient client(target.Port, AddressOf(3, thread));
                        for (int n = 0; !stop; ++n) {
                            client.Ask(Message::SignInAsync,
                                       Auth(EncodedAuth(target.Attacker.Email, fmt::format("guess {} {}", thread, n))),
                                       false, false, false, Platform::Tests, std::optional<PlayerIDType>());
                        }
                    }});
    rows.push_back(
        {.Name = "LockOut", .Threads = 4, .Run = [](const Target& target, int thread, const std::atomic<bool>& stop) {
             // A stranger guesses at the password of the player who signs in meanwhile elsewhere, from
             // one address on 4 connections, as fast as it is answered.
             PostClient client(target.Port, AddressOf(8, 0));
             for (int n = 0; !stop; ++n) {
                 client.Ask(Message::SignInAsync,
                            Auth(EncodedAuth(target.SigningIn.Email, fmt::format("guess {} {}", thread, n))), false,
                            false, false, Platform::Tests, std::optional<PlayerIDType>());
             }
         }});
    rows.push_back(
        {.Name = "ChatFlood", .Threads = 4, .Run = [](const Target& target, int thread, const std::atomic<bool>& stop) {
             // One player's messages to the global room as fast as they are taken.
             PostClient client(target.Port, AddressOf(4, thread));
             for (int n = 0; !stop; ++n) {
                 client.Ask(Message::SendChatRoomMessageAsync, target.Attacker.Login(),
                            ChatRoomMessage::GlobalChatRoomID,
                            fmt::format("{} {}", n, std::string(400, 'a' + static_cast<char>(thread))));
             }
         }});
    rows.push_back({.Name = "SilentReaders",
                    .Threads = 1,
                    .Run =
                        [](const Target& target, int, const std::atomic<bool>& stop) {
                            // Sockets of strangers in the busy room that never read what it says.
                            std::vector<std::unique_ptr<SilentSocket>> silent;
                            for (int n = 0; n < 64; ++n) {
                                silent.push_back(std::make_unique<SilentSocket>(
                                    target.Port, std::vector<std::string>{"ChatRoom_0"}, AddressOf(5, n / 8)));
                            }
                            // Held open and silent until the attack ends.
                            while (!stop) {
                                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                            }
                        },
                    .Busy = 4,
                    .Besides =
                        [](const Target& target, int thread, const std::atomic<bool>& stop) {
                            // The room is busy: players who talk at a brisk pace.
                            const Player& chatter = target.Chatters.at(static_cast<std::size_t>(thread));
                            PostClient client(target.Port, AddressOf(6, thread));
                            for (int n = 0; !stop; ++n) {
                                client.Ask(Message::SendChatRoomMessageAsync, chatter.Login(),
                                           ChatRoomMessage::GlobalChatRoomID,
                                           fmt::format("{} {}", n, std::string(300, 'b')));
                                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                            }
                        }});
    rows.push_back({.Name = "GrowingRow",
                    .Threads = 2,
                    .Run = [](const Target& target, int thread, const std::atomic<bool>& stop) {
                        // Notification choices for time slots named by a megabyte of text each, each slot new, as
                        // fast as they are answered: kept, they would grow the attacker's row by a megabyte a time.
                        PostClient client(target.Port, AddressOf(9, thread));
                        const std::string filler(1 << 20, 'x');
                        for (int n = 0; !stop; ++n) {
                            client.Ask(Message::SetNotificationSettingsAsync, target.Attacker.Login(),
                                       std::string("ClanWarTimeslot"), true, false, EmailSetting::Off,
                                       std::optional(fmt::format("{} {} {}", thread, n, filler)));
                        }
                    }});
    rows.push_back({.Name = "UnreadReplies",
                    .Threads = 12,
                    .Run =
                        [](const Target& target, int thread, const std::atomic<bool>& stop) {
                            // From 12 addresses, as many connections as each may hold ask for the attacker's drawing
                            // of 2.9 MB and never read it.
                            HoldRequests(target, AddressOf(10, thread),
                                         PostOf(RequestFrame(Message::DownloadVisionAsync, 1, target.Attacker.Login(),
                                                             target.AttackersMap)),
                                         stop);
                        },
                    .Setup =
                        [](const Target& target) {
                            PostClient client(target.Port);
                            client
                                .Ask(Message::UploadVisionAsync, target.Attacker.Login(), target.AttackersMap,
                                     PlainDrawingOfSize(2'900'000))
                                .ThrowIfError();
                        }});
    rows.push_back({.Name = "StalledUploads",
                    .Threads = 12,
                    .Run =
                        [](const Target& target, int thread, const std::atomic<bool>& stop) {
                            // From 12 addresses, as many connections as each may hold declare uploads of 12 MB and
                            // send nothing of them.
                            HoldRequests(
                                target, AddressOf(11, thread),
                                "POST /Services HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 12000000\r\n\r\n", stop);
                        },
                    .Refused = [](const Target& target) -> std::optional<std::string> {
                        // Another address's upload of as much as the stalled ones declare is still read, and
                        // answered for what it holds.
                        RawConnection upload(target.Port, AddressOf(12, 0));
                        upload.Send(PostOf(Bytes(12'000'000, std::uint8_t{'x'})));
                        const std::string answer = upload.ReadSome(std::chrono::seconds(10));
                        if (answer.find("too many uploads") != std::string::npos || answer.empty()) {
                            return answer.empty() ? std::string("no answer") : answer.substr(0, answer.find('\r'));
                        }
                        return std::nullopt;
                    }});
    return rows;
}

/// Nearest rank.
Milliseconds Percentile99(std::vector<Milliseconds> samples) {
    std::ranges::sort(samples);
    const auto rank = static_cast<std::size_t>(std::ceil(0.99 * static_cast<double>(samples.size())));
    return samples.at(std::max<std::size_t>(rank, 1) - 1);
}

struct Window {
    std::vector<Milliseconds> Requests;
    std::vector<Milliseconds> SignIns;

    void Add(const Window& other) {
        Requests.insert(Requests.end(), other.Requests.begin(), other.Requests.end());
        SignIns.insert(SignIns.end(), other.SignIns.begin(), other.SignIns.end());
    }
};

/// One server that the player uses: its accounts, and the player's sockets to it.
struct Served {
    Target At;
    std::vector<std::unique_ptr<SocketClient>> Sockets;
};

/// How long one request of the player takes; `kFailed` when it fails.
Milliseconds Timed(const std::function<bool()>& ask) {
    const auto started = Clock::now();
    bool answered = false;
    try {
        answered = ask();
    } catch (const std::exception&) {
    }
    return answered ? Milliseconds(Clock::now() - started) : kFailed;
}

/// The player's own traffic over its sockets, as the game's is: reads, a write among them every `kWritePace`, and
/// beside them another player's sign-in by password on a connection of its own (the player's own would soon sign
/// its sockets out, since an account keeps its newest sessions only). The requests take the sockets in turn, so
/// that each sends fewer than a socket may a second, and the player writes less often than a player may, as a
/// player's screens do. Each request goes to every server in `servers` at once, one after another in an order that
/// turns with each request, so that each server's window of the same index meets the machine at the same moments.
std::vector<Window> Measure(const std::vector<Served*>& servers) {
    std::vector<Window> windows(servers.size());
    std::vector<std::vector<Milliseconds>> signIns(servers.size());
    std::mutex signInsMutex;
    {
        std::vector<std::jthread> signingIn;
        for (int thread = 0; thread < kSigningInThreads; ++thread) {
            signingIn.emplace_back([&, thread](std::stop_token stop) {
                for (std::size_t turn = static_cast<std::size_t>(thread); !stop.stop_requested(); ++turn) {
                    for (std::size_t k = 0; k < servers.size(); ++k) {
                        const std::size_t s = (k + turn) % servers.size();
                        const Target& target = servers[s]->At;
                        const Milliseconds took = Timed([&] {
                            PostClient client(target.Port, AddressOf(7, thread));
                            return client
                                .Ask(Message::SignInAsync,
                                     Auth(EncodedAuth(target.SigningIn.Email, target.SigningIn.Password)), false, false,
                                     false, Platform::Tests, std::optional<PlayerIDType>())
                                .Value.has_value();
                        });
                        const std::scoped_lock lock(signInsMutex);
                        signIns[s].push_back(took);
                    }
                    std::this_thread::sleep_for(kSignInPace);
                }
            });
        }
        auto lastWrite = Clock::now() - kWritePace;
        for (int n = 0; n < kSamples; ++n) {
            const auto now = Clock::now();
            const bool writes = now - lastWrite >= kWritePace;
            if (writes) {
                lastWrite = now;
            }
            for (std::size_t k = 0; k < servers.size(); ++k) {
                const std::size_t s = (k + static_cast<std::size_t>(n)) % servers.size();
                const Target& target = servers[s]->At;
                SocketClient& socket = *servers[s]->Sockets[static_cast<std::size_t>(n) % servers[s]->Sockets.size()];
                windows[s].Requests.push_back(Timed([&] {
                    return !writes
                               ? !socket.Ask(Message::GetProfileAsync, target.Victim.ID).Error
                               : !socket
                                      .Ask(Message::StoreProfileDataAsync, target.Victim.Login(),
                                           std::optional<std::string>(), std::optional(fmt::format("Tagline {}", n)),
                                           std::optional<std::string>(), true, true)
                                      .Error;
                }));
            }
            std::this_thread::sleep_for(kPace);
        }
    }
    for (std::size_t s = 0; s < servers.size(); ++s) {
        windows[s].SignIns = std::move(signIns[s]);
    }
    return windows;
}

std::size_t PeakMemory(pid_t pid) {
    std::ifstream status(fmt::format("/proc/{}/status", pid));
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmHWM:")) {
            return static_cast<std::size_t>(std::stoull(line.substr(6))) * 1024;
        }
    }
    return 0;
}

/// A server with the accounts that the attacks and the player use, and the player's sockets to it.
Served Prepare(int port) {
    Served served;
    Target& target = served.At;
    target.Port = port;
    target.Victim = SignUp(port, "victim@example.org");
    target.SigningIn = SignUp(port, "arriving@example.org");
    target.Attacker = SignUp(port, "mallory@example.org");
    for (int n = 0; n < 4; ++n) {
        target.Chatters.push_back(SignUp(port, fmt::format("chatter{}@example.org", n)));
    }
    PostClient client(port);
    const MapFamily family = client
                                 .Ask(Message::CreateMapFamilyAsync, target.Attacker.Login(), std::string("Bomb"),
                                      std::string(""), std::string("<svg/>"))
                                 .Require();
    target.AttackersMap =
        client.Ask(Message::GetMapsInFamilyAsync, target.Attacker.Login(), family.ID).Require().at(0).ID;
    for (int n = 0; n < kVictimSockets; ++n) {
        served.Sockets.push_back(std::make_unique<SocketClient>(port, target.Victim.Cookie()));
    }
    EXPECT_THAT(*served.Sockets[0]->Ask(Message::SubscribeAsync, std::vector<std::string>{"ChatRoom_0"}).Value,
                testing::IsEmpty());
    return served;
}

/// The player's tails of one series in one attempt, and whether the attack kept them within their bound.
struct Compared {
    Milliseconds Quiet;
    Milliseconds Twin;
    Milliseconds Attacked;
    bool Within = false;
};

/// Without the attack every request is answered: a quiet series of failures would hold nothing to.
Compared Compare(const std::vector<Milliseconds>& quiet, const std::vector<Milliseconds>& twin,
                 const std::vector<Milliseconds>& attacked) {
    Compared compared{Percentile99(quiet), Percentile99(twin), Percentile99(attacked)};
    compared.Within = std::ranges::count(quiet, kFailed) == 0 && std::ranges::count(twin, kFailed) == 0 &&
                      compared.Attacked <= 2 * std::max({compared.Quiet, compared.Twin, kNoiseFloor});
    return compared;
}

/// So many times a row is measured at most: a row passes on an attempt within its bound. A burst of other programs
/// on a shared machine that meets one server and not its twin passes within seconds, while what an attack costs its
/// server is there on every attempt.
constexpr int kAttempts = 3;

class HostileLoad : public testing::TestWithParam<Attack> {};

TEST_P(HostileLoad, AnotherPlayerIsServedOnTimeAndTheMemoryStaysBounded) {
    const Attack& attack = GetParam();
    const TempDir data;
    const TempDir twinData;
    std::vector<std::string> options = attack.Options;
    options.insert(options.end(), {"--trusted-proxy", std::string(kBalancers)});
    ServerProcess server(data.Path(), options);
    ServerProcess twinServer(twinData.Path(), options);
    Served attacked = Prepare(server.Port());
    Served twin = Prepare(twinServer.Port());
    if (attack.Setup) {
        attack.Setup(attacked.At);
    }
    Measure({&attacked, &twin});  // warms the caches and the connections

    std::atomic<int> failed = 0;
    // Others' clients are not on this machine: their threads take only the processor time that the server and the
    // player leave, and the server's work for them is what is measured.
    const auto start = [&](const Target& target, int threads, const Work& work, const std::atomic<bool>& stop) {
        std::vector<std::jthread> started;
        for (int thread = 0; thread < threads; ++thread) {
            started.emplace_back([&, thread] {
                setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19);
                try {
                    work(target, thread, stop);
                } catch (const std::exception&) {
                    // A refused or closed attacker has done its part.
                    ++failed;
                }
            });
        }
        return started;
    };
    bool requestsHeld = false;
    bool signInsHeld = false;
    for (int attempt = 1; attempt <= kAttempts && !(requestsHeld && signInsHeld); ++attempt) {
        failed = 0;
        std::atomic<bool> calm = false;
        // The twin is as busy as the attacked server.
        std::vector<std::jthread> busy = start(attacked.At, attack.Busy, attack.Besides, calm);
        std::vector<std::jthread> twinBusy = start(twin.At, attack.Busy, attack.Besides, calm);
        // The busy players settle into their pace before anything is measured.
        std::this_thread::sleep_for(attack.Busy > 0 ? kRampUp : std::chrono::milliseconds(0));
        // Quiet before the attack and after it, so that both meet the machine as the attack does, and beside it on
        // the twin. The player asks both servers in every window, so that the attacked one is asked as often in each.
        Window quiet = Measure({&attacked, &twin}).at(0);
        std::atomic<bool> stop = false;
        std::vector<std::jthread> attackers = start(attacked.At, attack.Threads, attack.Run, stop);
        // The attack reaches its full weight before the windows beside it are measured.
        std::this_thread::sleep_for(kRampUp);
        const std::vector<Window> beside = Measure({&attacked, &twin});
        const Window& under = beside.at(0);
        const Window& unattacked = beside.at(1);
        if (attack.Refused) {
            const std::optional<std::string> refused = attack.Refused(attacked.At);
            EXPECT_FALSE(refused) << attack.Name << ", attempt " << attempt << ": " << *refused;
        }
        stop = true;
        attackers.clear();
        quiet.Add(Measure({&attacked, &twin}).at(0));
        calm = true;
        busy.clear();
        twinBusy.clear();

        const auto report = [&](std::string_view what, const std::vector<Milliseconds>& calm,
                                const std::vector<Milliseconds>& twinned, const std::vector<Milliseconds>& attacked) {
            const Compared compared = Compare(calm, twinned, attacked);
            std::cout << fmt::format(
                "{} {}, attempt {}: p99 {:.2f} ms quiet, {:.2f} ms on the twin beside the attack, {:.2f} ms attacked "
                "({}, {} and {} samples; {}, {} and {} failed): {}\n",
                attack.Name, what, attempt, compared.Quiet.count(), compared.Twin.count(), compared.Attacked.count(),
                calm.size(), twinned.size(), attacked.size(), std::ranges::count(calm, kFailed),
                std::ranges::count(twinned, kFailed), std::ranges::count(attacked, kFailed),
                compared.Within ? "within" : "over");
            return compared.Within;
        };
        requestsHeld = report("requests", quiet.Requests, unattacked.Requests, under.Requests) || requestsHeld;
        signInsHeld = report("sign-ins", quiet.SignIns, unattacked.SignIns, under.SignIns) || signInsHeld;
        const std::size_t memory = PeakMemory(server.Pid());
        std::cout << fmt::format("{}, attempt {}: peak memory {:.0f} MiB, {} attacking threads ended early\n",
                                 attack.Name, attempt, static_cast<double>(memory) / (1 << 20), failed.load());
        EXPECT_LT(memory, kMemoryBoundBytes) << attack.Name << ", attempt " << attempt;
    }
    EXPECT_TRUE(requestsHeld) << attack.Name << ": the player's requests went over their bound on every attempt";
    EXPECT_TRUE(signInsHeld) << attack.Name << ": the sign-ins went over their bound on every attempt";
}

INSTANTIATE_TEST_SUITE_P(Attacks, HostileLoad, testing::ValuesIn(Attacks()),
                         [](const testing::TestParamInfo<Attack>& row) { return row.param.Name; });

}  // namespace
}  // namespace quorvel::test
