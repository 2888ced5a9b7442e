#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::server {

/// How much a line of the log asks of the operator: an error is a fault to look into (each with its ticket), a
/// warning a failure that the server rides out for now, such as a job's step or a peer out of reach, and the rest is
/// what the server did.
enum class LogSeverity { Info, Warning, Error };

/// How costly a password hash is. Tests that make many accounts use the least that the hash allows.
enum class HashCost { Interactive, Least };

/// How much of something one key (a player, or an address) may do: a bucket that holds `Burst` and refills one every
/// `Every`, so that a burst is served at once and a steady stream at that pace.
struct Budget {
    int Burst = 1;
    std::chrono::milliseconds Every{1000};
};

/// Delays that grow with failures: after `Free` failures each further one makes the key wait `First`, then twice as
/// long each time, up to `Longest`. A key that has not failed for `ForgetAfter` starts afresh.
struct Backoff {
    int Free = 5;
    std::chrono::seconds First{1};
    std::chrono::seconds Longest{900};
    std::chrono::seconds ForgetAfter{86'400};
};

/// What a stranger or a player may ask of the server before being told "Too many attempts; try again in N s". The
/// numbers are those of a public server, chosen in docs/performance.md ("Rate limits"); addresses are counted as
/// whole IPv4 addresses and as IPv6 /64 networks, which is what one subscriber is given.
struct RateLimits {
    /// Wrong passwords for one account from one network (an address, or an IPv6 /64): its guesser gets about a
    /// hundred tries a day, the owner who mistypes a few times never waits, and a right password from that network
    /// while the delay runs is refused too, unchecked. The account's owner elsewhere is not held back by it.
    Backoff SignInPerAccount{.Free = 5,
                             .First = std::chrono::seconds(1),
                             .Longest = std::chrono::seconds(900),
                             .ForgetAfter = std::chrono::seconds(86'400)};
    /// The free guesses of `SignInPerAccount` that every network together has spent on one account: past these,
    /// guessers of many networks at once get about a hundred tries a day between them. While its delay runs every
    /// password for the account is refused unchecked, but from a device that is signed in to it already (by the
    /// token of its cookie or of its socket). One network alone never spends enough to reach it.
    Backoff SignInPerAccountFromAnywhere{.Free = 20,
                                         .First = std::chrono::seconds(1),
                                         .Longest = std::chrono::seconds(900),
                                         .ForgetAfter = std::chrono::seconds(86'400)};
    /// Failed sign-ins, of any account, from one address: enough for a household or a school behind one address,
    /// and a delay short enough that they are not shut out for long by a guesser among them.
    Backoff SignInPerAddress{.Free = 20,
                             .First = std::chrono::seconds(1),
                             .Longest = std::chrono::seconds(300),
                             .ForgetAfter = std::chrono::seconds(3600)};
    /// Password hashes that one address may have waiting at once; the queue serves addresses in turn.
    int HashesPerAddress = 2;
    /// Password hashes waiting in all, and the bytes of their frames; beyond them a hash is refused as the server
    /// being busy. A sign-up may carry the device's progress, so a frame may be large, but 64 MiB wait at most.
    int HashesWaiting = 256;
    std::size_t HashBytesWaiting = 64 * 1024 * 1024;
    /// Profile links that name nobody, from one address and for one player's number from anywhere: a link hides the
    /// number among four digits, so a guesser must be slowed to a few hundred tries a day long before ten thousand,
    /// while a player who mistypes one a few times never waits. While the delay runs every link that the key meets
    /// is refused, the right one too, so that a guess cannot tell.
    Backoff ProfileLinks{.Free = 20,
                         .First = std::chrono::seconds(1),
                         .Longest = std::chrono::seconds(900),
                         .ForgetAfter = std::chrono::seconds(86'400)};
    /// New accounts, silent or full, and changes of an account's address, from one address: ten at once, then six an
    /// hour, since each tells whether an address is in use.
    Budget NewAccounts{.Burst = 10, .Every = std::chrono::minutes(10)};
    /// Chat lines (game, tournament and chat-room chat) from one player: ten at once, then twenty a minute.
    Budget Chat{.Burst = 10, .Every = std::chrono::seconds(3)};
    /// Writes of any kind from one player, or from one address when signed out: sixty at once, then five a second,
    /// far beyond what a person's clicks make and a small share of what the store's writer commits.
    Budget Writes{.Burst = 60, .Every = std::chrono::milliseconds(200)};
    /// Keys that each limit remembers at most; what they cost is in docs/performance.md.
    std::size_t KeysPerLimit = 65'536;

    /// No limit at all (`--no-rate-limits`): for a server on a network whose every player is trusted, and for tests
    /// of something else that make crowds of accounts or talk fast on purpose.
    static RateLimits Off() {
        const Budget unlimited{.Burst = 1'000'000, .Every = std::chrono::milliseconds(0)};
        const Backoff never{.Free = 1'000'000'000};
        return {.SignInPerAccount = never,
                .SignInPerAccountFromAnywhere = never,
                .SignInPerAddress = never,
                .HashesPerAddress = 1'000'000,
                .HashesWaiting = 1'000'000,
                .HashBytesWaiting = SIZE_MAX,
                .ProfileLinks = never,
                .NewAccounts = unlimited,
                .Chat = unlimited,
                .Writes = unlimited};
    }
};

/// The code-hosting service whose public repositories a published mod may take its files from. Without a host, mods
/// get their files only from their authors' uploads.
struct CodeHostOptions {
    /// The host's name as it stands in repository links (`https://NAME/user/repo`).
    std::string Host;
    /// Where the host's files are read, ending in "/": `https://NAME/` unless the operator names another root.
    std::string FilesRoot;

    bool Enabled() const { return !Host.empty(); }
    std::string Root() const { return FilesRoot.empty() ? "https://" + Host + "/" : FilesRoot; }
};

/// The relay that the server's mail goes through (`--mail-relay`): `smtps://HOST:PORT` speaks TLS from the start,
/// `smtp://HOST:PORT` must turn to TLS (STARTTLS) before anything else is sent, or nothing is. Without a relay the
/// server sends no mail, and no screen says that it will.
struct MailRelayOptions {
    std::string Url;
    /// Who the relay takes the mail from, and the address that it comes from.
    std::string User;
    std::string Password;
    std::string From;
    /// Authorities besides the system's that the relay's certificate may be signed by (a relay of one's own).
    std::string AuthoritiesFile;
    /// The web address that players reach the server at, ending in "/": links in mail begin with it.
    std::string Site;
    /// Tries of one message, the first wait between them, which doubles each time, and how many messages wait at
    /// most: past that a message is dropped with a warning, so that a relay out of reach never grows the server.
    int Attempts = 5;
    std::chrono::milliseconds FirstRetry{30'000};
    std::size_t MostWaiting = 2'000;

    bool Named() const { return !Url.empty(); }
};

struct ServerOptions {
    /// Where the database lives.
    std::filesystem::path DataDir;
    std::filesystem::path DatabaseFile() const { return DataDir / "quorvel.db"; }
    /// A PostgreSQL database to keep everything in instead (`--database`), by libpq's connection string.
    std::string Database;
    std::string Listen = "127.0.0.1";
    /// 0 picks a free port.
    int Port = 0;
    /// Folders whose files are served as they are, the first that has a file winning.
    std::vector<std::filesystem::path> FileRoots;
    /// Threads that answer messages; 0 gives one for each core.
    int Workers = 0;
    HashCost Hashing = HashCost::Interactive;
    RateLimits Limits;
    /// The cookie by which a client asks for this instance, and the value that names it.
    std::string LBCookieName = "AWSELB";
    std::string InstanceName = "quorvel-1";
    /// The newest version of the stored records that the server reads and writes, when a test has it stand in for
    /// a later release (`--records-version`), whose records this build lists no field for; else this build's.
    std::optional<std::uint16_t> RecordsRead;
    /// How often the socket's own heartbeat goes out, and how long a silent client is kept.
    std::chrono::milliseconds HeartbeatInterval{25'000};
    std::chrono::milliseconds HeartbeatTimeout{60'000};
    /// A handshake that no socket takes up within this is forgotten.
    std::chrono::milliseconds SessionTimeout{60'000};
    /// Connections open at once from one address (`ConnectionLimits`), and in all; zero in all takes as many as the
    /// process's file descriptors leave room for.
    int ConnectionsPerAddress = 32;
    int MostConnections = 0;
    /// Handshakes that no socket has taken up yet, from one address (`SocketHub`): a client makes one for each
    /// socket that it opens.
    int HandshakesPerAddress = 32;
    /// Frames a socket may send a second, and at once after a pause: a player's screens send a few at a time, a
    /// game opened some twenty. One past them is refused from its header alone with `DenialOfService`, which the
    /// client shows, so that a flood costs the server little more than reading it.
    double SocketFramesPerSecond = 20;
    double SocketFrameBurst = 60;
    /// What a socket's bytes are read at, at most: four of the largest frames that the client sends over it, each
    /// second. A socket that sends more waits in its own connection's buffers.
    std::size_t SocketReadBytesPerSecond = 128 * 1024;
    /// From the moment a connection waits for a request, kept alive or new, to the end of the request's header,
    /// however slowly its bytes come.
    std::chrono::milliseconds RequestHeaderTimeout{15'000};
    /// The load balancers, each an address or a network, whose connections begin with a PROXY header that names the
    /// client (`TrustedProxies`); from anyone else such a header is refused, as any request that is not HTTP is.
    std::vector<std::string> TrustedProxies;
    /// How long a process that is told to stop, behind a load balancer, keeps its port open and answers what comes
    /// with 503 once it has answered what it began and says so at `/health`: longer than the balancer takes to see
    /// it gone (HAProxy's checks of docs/operating.md, one a second and two to fail), so that nothing that the
    /// balancer sent it goes unanswered. Without a balancer it stops once what it has begun is answered.
    std::chrono::milliseconds StopGrace{3'000};
    /// How often the games' timers are looked at, for boots and for games that only bots still play. Zero leaves
    /// them to be run by hand, as tests that set the clock do.
    std::chrono::milliseconds GameTimerInterval{1000};
    /// How long every step of one of the jobs that a process runs by its lease (`ServerCore::Every`) may fail before
    /// the process says so at `/health` and lets the lease go for another process to take up: long enough that a
    /// database restart, which ends in seconds, passes under it, and short enough that the games' boots wait for no
    /// more than half a minute behind a process that cannot run them.
    std::chrono::milliseconds JobFailingTooLong{30'000};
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
    /// Where published mods may take their files from, besides their authors' uploads (`--code-host`).
    CodeHostOptions CodeHost;
    /// Where mail goes out.
    MailRelayOptions Mail;
    /// Lines for the operator, each beginning with its severity ("ERROR ", "WARNING " or "INFO "). They never hold a
    /// password, token, cookie or frame.
    std::function<void(const std::string&)> Log;
    /// The least severity that reaches `Log` (`--log-level`).
    LogSeverity LeastLogged = LogSeverity::Info;
};

/// The largest frame that is read, by either transport.
inline constexpr std::size_t kLargestFrame = 8 * 1024 * 1024;

}  // namespace quorvel::server
