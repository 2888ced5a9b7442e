#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace quorvel::server {

/// How costly a password hash is. Tests that make many accounts use the least that the hash allows.
enum class HashCost { Interactive, Least };

struct ServerOptions {
    /// Where the database lives.
    std::filesystem::path DataDir;
    std::filesystem::path DatabaseFile() const { return DataDir / "quorvel.db"; }
    std::string Listen = "127.0.0.1";
    /// 0 picks a free port.
    int Port = 0;
    /// Folders whose files are served as they are, the first that has a file winning.
    std::vector<std::filesystem::path> FileRoots;
    /// Threads that answer messages; 0 gives one for each core.
    int Workers = 0;
    HashCost Hashing = HashCost::Interactive;
    /// The cookie by which a client asks for this instance, and the value that names it.
    std::string LBCookieName = "AWSELB";
    std::string InstanceName = "quorvel-1";
    /// How often the socket's own heartbeat goes out, and how long a silent client is kept.
    std::chrono::milliseconds HeartbeatInterval{25'000};
    std::chrono::milliseconds HeartbeatTimeout{60'000};
    /// A handshake that no socket takes up within this is forgotten.
    std::chrono::milliseconds SessionTimeout{60'000};
    /// The code-hosting service whose repository links mods may name, such as "code.example.org"; none when empty.
    std::string CodeHost;
    /// How often the games' timers are looked at, for boots and for games that only bots still play. Zero leaves
    /// them to be run by hand, as tests that set the clock do.
    std::chrono::milliseconds GameTimerInterval{1000};
    /// Whether the series of games that the server makes by itself, which come with it, are kept open. The
    /// program asks for them; tests define their own.
    bool BuiltInAutoGames = false;
    /// The coins that each new account starts with, as a gift.
    int StartingCoins = 0;
    static constexpr int kMostStartingCoins = 1'000'000;
    /// How the server runs timed battles between Idle players.
    struct IdleBattleRules {
        int DesiredPlayers = 4;
        double GameLengthMinutes = 30;
        double SimLengthDays = 1;
        /// Between the moment a battle is full and its start.
        std::chrono::seconds Countdown{20};
        /// A battle that is not full by then starts with the players it has, or is deleted with fewer than two.
        std::chrono::seconds GatherFor{300};
        /// A player not heard from for this long is dropped.
        std::chrono::seconds SilentFor{90};
        /// An attack that its victim has not confirmed is pushed again after this.
        std::chrono::seconds RepushAttackAfter{5};
        int UpdateFrequencyMS = 2000;
        int ActionFrequencyMS = 10000;
        int CheckinFrequencyMS = 15000;
        double AttackSlope = 0.05;
        double AttackIntercept = 50;
        double AttackMinimum = 50;
        double AttackMaximum = 1e9;
        bool CanTargetFewestUnconqueredArmies = true;
    };
    IdleBattleRules IdleBattles;
    /// Lines for the operator. They never hold a password, token, cookie or frame.
    std::function<void(const std::string&)> Log;
};

/// The largest frame that is read, by either transport.
inline constexpr std::size_t kLargestFrame = 8 * 1024 * 1024;

}  // namespace quorvel::server
