// quorvel-server on one process and on several. One process on SQLite and one on PostgreSQL, each on loopback as a
// program of its own, and farms of one, two and three processes on PostgreSQL behind HAProxy, each process and the
// database in a network namespace of its own (tools/scripts/farm): each is measured at three sizes of a crowd of
// signed-in sockets, every socket from an address of its own as players' are, so that the balancer spreads them.
//
// At each size every socket of the crowd sends at once, round after round: a write (a change of time zone); a read
// (the player's full profile); the friends list; the commit of its turn in a game of two, of which the second commit
// resolves the turn; and a post to its chat room of fifty, which every other socket of the room hears pushed, from
// whichever process it is on. Each member also holds a socket to the floor (tools/bench/floor_server.hpp), an empty
// server that answers the same requests with the same bytes and pushes the same posts, on the first server
// process's cores; each round of a request is taken in turn with the same round to the floor, so that both meet the
// same moment of a shared machine, and its 99th percentile is given in that floor's. A round of the server's own
// heartbeat is reported beside them. The sockets held are those that stayed open and answered through every round.
// The database is made afresh for each store and each farm, and gathers its statistics once the first size's rounds
// have warmed it up.

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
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
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <fmt/ranges.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "server/accounts/accounts.hpp"
#include "server/net/socket_packets.hpp"
#include "server/store/postgres.hpp"
#include "server/store/store.hpp"
#include "shared/ai/bot_factory.hpp"
#include "shared/foundation/bytes/bytes.hpp"
#include "shared/foundation/text/regex.hpp"
#include "shared/protocol/requests/account_requests.hpp"
#include "shared/protocol/requests/chat_room_requests.hpp"
#include "shared/protocol/requests/connection_requests.hpp"
#include "shared/protocol/requests/friend_requests.hpp"
#include "shared/protocol/requests/game_requests.hpp"
#include "shared/protocol/requests/lobby_requests.hpp"
#include "shared/protocol/requests/profile_requests.hpp"
#include "shared/protocol/requests/sign_in_requests.hpp"
#include "shared/protocol/requests/turn_requests.hpp"
#include "tests/support/game_server/client_socket.hpp"
#include "tests/support/game_server/grid_games.hpp"
#include "tests/support/game_server/server_process.hpp"
#include "tests/support/game_server/wire_client.hpp"
#include "tests/support/paths.hpp"
#include "tools/bench/crowd_wire.hpp"
#include "tools/bench/floor_server.hpp"
#include "tools/sim/core/deploy_only_bot.hpp"

namespace quorvel {
namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using bench::Frame;
using bench::Percentile;
using Clock = std::chrono::steady_clock;

/// The largest crowd; the smaller ones are its first sockets.
constexpr int kMostSockets = 1'500;
constexpr int kRounds = 8;
/// The sockets that talk in one chat room. The first room is everyone's; each of the others is a clan's.
constexpr int kRoomSize = 50;
constexpr int kClientThreads = 4;
/// The threads that make the crowd's accounts and games over the wire before the clock starts.
constexpr int kSeatingThreads = 8;
constexpr int kGridTerritories = 60;
/// A round that has not ended by then is given up, and what did not arrive counts as lost.
constexpr auto kRoundWait = std::chrono::seconds(60);
constexpr double kTargetFloors = 3;
/// Marks a bench post in its pushed frame; the sender's number follows it in five digits.
constexpr std::string_view kMark = "~bench:";
/// What each socket's bytes are read at, on the servers and on the floor alike: eight times a server's own bound,
/// so that one socket that writes 1,000 times a second, some 340 KB with its logins, is read as fast as it sends.
constexpr std::size_t kCrowdReadBytesPerSecond = 1024 * 1024;
/// Every server is told to let the crowd, which comes from one machine, do what many players would.
const std::vector<std::string> kCrowdOptions{"--no-auto-games",
                                             "--no-rate-limits",
                                             "--connections-per-address",
                                             "1000000",
                                             "--socket-frames-per-second",
                                             "1000000",
                                             "--socket-read-bytes-per-second",
                                             std::to_string(kCrowdReadBytesPerSecond)};

enum class Kind { Heartbeat, Write, Read, Friends, Turn, Chat };

std::string Trimmed(std::string text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
        text.pop_back();
    }
    return text;
}

std::string FarmScript() {
    return (test::SourceDir() / "tools/scripts/farm").string();
}

/// The quorvel-server measured: this build's, or another named by `QUORVEL_BENCH_SERVER`, such as a build of the
/// commit before a change, to measure beside it in one run.
std::filesystem::path ServerProgram() {
    const char* other = std::getenv("QUORVEL_BENCH_SERVER");
    return other && *other ? std::filesystem::path(other) : test::BuildDir() / "bin/quorvel-server";
}

/// Where each part of a set-up runs, so that every server process of every set-up has the same share: the first
/// server process (the one process alone, or the farm's first) on the first cores, the second on the next, and so on
/// for three. `QUORVEL_BENCH_SERVER_CORES` names them, a word each in taskset's form ("0 1 2"), and
/// `QUORVEL_BENCH_DATABASE_CORES` the database's; the balancer and the crowd stay where the bench runs. Without
/// them, the bench splits the cores that it may use, `kCoresEachProcess` for each server process, as many for the
/// database as the three processes have together, which is what a farm's database is given, and the rest for the
/// balancer and the crowd, if there are enough; with too few for that, the database shares the rest with the
/// balancer and the crowd, and with fewer still, everything shares them all. One process alone, on the first
/// process's cores, meets the same database on the same cores as a farm.
class CoreSplit {
public:
    static constexpr int kCoresEachProcess = 1;
    static constexpr int kProcesses = 3;
    static constexpr int kDatabaseCores = kProcesses * kCoresEachProcess;
    /// The fewest cores left for the balancer and the crowd, or for them and the database.
    static constexpr int kFewestOthers = 2;

    /// The split, taken once; this thread, and what it starts, then runs where the balancer and the crowd do.
    static const CoreSplit& Here() {
        static const CoreSplit split;
        return split;
    }

    bool Splits() const { return !_servers.empty(); }
    /// What `QUORVEL_FARM_SERVER_CORES` and `QUORVEL_FARM_DATABASE_CORES` are set to for the farm.
    std::string FarmCores() const { return fmt::format("{}", fmt::join(_servers, " ")); }
    const std::string& DatabaseCores() const { return _database; }
    std::string Describe() const {
        if (!Splits()) {
            return "cores not split";
        }
        return fmt::format("servers on {}, the database on {}, the rest on {}", FarmCores(),
                           _database.empty() ? _others : _database, _others);
    }

    /// While one lives, what this thread starts runs on server N's cores.
    class OnServerCores {
    public:
        OnServerCores(const CoreSplit& split, int n) : _split(split) {
            if (_split.Splits()) {
                Pin(_split._servers.at(n - 1));
            }
        }
        ~OnServerCores() {
            if (_split.Splits()) {
                Pin(_split._others);
            }
        }
        OnServerCores(const OnServerCores&) = delete;
        OnServerCores& operator=(const OnServerCores&) = delete;

    private:
        const CoreSplit& _split;
    };

private:
    CoreSplit() {
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0) {
            return;
        }
        std::vector<int> cores;
        for (int core = 0; core < CPU_SETSIZE; ++core) {
            if (CPU_ISSET(core, &allowed)) {
                cores.push_back(core);
            }
        }
        if (const char* named = std::getenv("QUORVEL_BENCH_SERVER_CORES"); named && *named) {
            std::istringstream words(named);
            for (std::string word; words >> word;) {
                _servers.push_back(word);
            }
            if (const char* database = std::getenv("QUORVEL_BENCH_DATABASE_CORES")) {
                _database = database;
            }
            _others = fmt::format("{}", fmt::join(cores, ","));
            return;
        }
        if (std::ssize(cores) < kProcesses * kCoresEachProcess + kFewestOthers) {
            return;
        }
        for (int n = 0; n < kProcesses; ++n) {
            _servers.push_back(fmt::format("{}", fmt::join(cores.begin() + n * kCoresEachProcess,
                                                           cores.begin() + (n + 1) * kCoresEachProcess, ",")));
        }
        auto rest = cores.begin() + kProcesses * kCoresEachProcess;
        if (cores.end() - rest >= kDatabaseCores + kFewestOthers) {
            _database = fmt::format("{}", fmt::join(rest, rest + kDatabaseCores, ","));
            rest += kDatabaseCores;
        }
        _others = fmt::format("{}", fmt::join(rest, cores.end(), ","));
        Pin(_others);
    }

    /// Pins this thread to the cores of a list in taskset's form, such as "0-2,5".
    static void Pin(const std::string& list) {
        cpu_set_t set;
        CPU_ZERO(&set);
        std::istringstream ranges(list);
        for (std::string range; std::getline(ranges, range, ',');) {
            const std::size_t dash = range.find('-');
            const int first = std::stoi(range.substr(0, dash));
            const int last = dash == std::string::npos ? first : std::stoi(range.substr(dash + 1));
            for (int core = first; core <= last; ++core) {
                CPU_SET(core, &set);
            }
        }
        sched_setaffinity(0, sizeof(set), &set);
    }

    std::vector<std::string> _servers;
    std::string _database;
    std::string _others;
};

/// Where the crowd connects, and what it measures: one process of its own, or a farm.
class Servers {
public:
    virtual ~Servers() = default;
    virtual int Port() const = 0;
    /// Where the servers keep their data, for the clans that the bench gives the crowd.
    virtual server::StoreLocation Store() const = 0;
    virtual std::vector<pid_t> Pids() const = 0;
    /// The database's processes, where the bench can tell them: its server and every backend.
    virtual std::vector<pid_t> DatabasePids() const { return {}; }
    /// The balancer's process, where there is one.
    virtual std::vector<pid_t> BalancerPids() const { return {}; }
    /// How many transactions the database has undone so far as they could not be kept as if run one after another
    /// (serialization failures, each a commit of writes that the server runs again), where the bench can tell it.
    virtual int CommitsUndone() { return 0; }
    /// The commits undone since the last call, by the table of the statement that met another's ("the commit" for a
    /// commit that met at its end), where the bench can tell it.
    virtual std::map<std::string, int> UndoneByTable() { return {}; }
    /// Has the database gather its tables' statistics, where it keeps them.
    virtual void GatherStatistics() {}
    const std::filesystem::path& Files() const { return _files; }

protected:
    Servers() { test::WriteMap(_files, test::GridMap(kGridTerritories)); }
    /// One process alone, on the cores of the farm's first.
    static std::unique_ptr<test::ServerProcess> StartAlone(const std::filesystem::path& data,
                                                           const std::vector<std::string>& options) {
        const CoreSplit::OnServerCores pinned(CoreSplit::Here(), 1);
        return std::make_unique<test::ServerProcess>(data, options, ServerProgram());
    }
    std::vector<std::string> Options() const {
        // The packed maps are the bench's own build's, named for every server measured: a server finds them beside
        // its program only when it runs from a build's folder, and one copied elsewhere would serve none.
        std::vector<std::string> options{"--files", _files.string(), "--files",
                                         (test::BuildDir() / "share" / "quorvel").string()};
        options.insert(options.end(), kCrowdOptions.begin(), kCrowdOptions.end());
        return options;
    }

    test::TempDir _folder;
    std::filesystem::path _files = _folder.Path() / "files";
};

/// One process on SQLite, in a folder of its own.
class OnSqlite : public Servers {
public:
    OnSqlite() : _server(StartAlone(_folder.Path() / "data", Options())) {}
    int Port() const override { return _server->Port(); }
    server::StoreLocation Store() const override { return _folder.Path() / "data" / "quorvel.db"; }
    std::vector<pid_t> Pids() const override { return {_server->Pid()}; }

private:
    std::unique_ptr<test::ServerProcess> _server;
};

/// A farm of `processes` behind HAProxy, taken down at the end.
class OnFarm : public Servers {
public:
    explicit OnFarm(int processes)
        : _processes(processes), _down([farm = _folder.Path() / "farm"] {
              // A farm that failed before it wrote its settings started nothing.
              if (std::filesystem::exists(farm / "farm.env")) {
                  test::RunCommand(fmt::format("{} down {}", FarmScript(), farm.string()));
              }
          }) {
        std::string options;
        for (const std::string& option : Options()) {
            options += " " + option;
        }
        test::RunCommand(fmt::format(
            "QUORVEL_SERVER={} QUORVEL_FARM_SERVER_CORES='{}' QUORVEL_FARM_DATABASE_CORES='{}' {} up {} {}{}",
            ServerProgram().string(), CoreSplit::Here().FarmCores(), CoreSplit::Here().DatabaseCores(), FarmScript(),
            (_folder.Path() / "farm").string(), processes, options));
        _port =
            std::stoi(test::RunCommand(fmt::format("{} port {}", FarmScript(), (_folder.Path() / "farm").string())));
        _database =
            Trimmed(test::RunCommand(fmt::format("{} database {}", FarmScript(), (_folder.Path() / "farm").string())));
        AwaitEveryProcess();
    }
    OnFarm(const OnFarm&) = delete;
    OnFarm& operator=(const OnFarm&) = delete;

    /// One more process, on this machine's loopback beside the farm, on a database of its own in the farm's
    /// cluster: one process on PostgreSQL, reached as directly as the one on SQLite.
    void StartSingle() {
        server::PostgresSession(_database).Script("CREATE DATABASE quorvel_single");
        _database = _database.substr(0, _database.rfind("dbname=")) + "dbname=quorvel_single";
        std::vector<std::string> options{"--database", _database};
        const std::vector<std::string> crowd = Options();
        options.insert(options.end(), crowd.begin(), crowd.end());
        _single = StartAlone(_folder.Path() / "single", options);
    }

    int Port() const override { return _single ? _single->Port() : _port; }
    server::StoreLocation Store() const override { return server::StoreLocation::Postgres(_database); }
    std::vector<pid_t> Pids() const override {
        if (_single) {
            return {_single->Pid()};
        }
        std::vector<pid_t> pids;
        for (int n = 1; n <= _processes; ++n) {
            std::ifstream file(_folder.Path() / "farm" / fmt::format("s{}.pid", n));
            pid_t pid = 0;
            file >> pid;
            pids.push_back(pid);
        }
        return pids;
    }
    std::vector<pid_t> BalancerPids() const override {
        if (_single) {
            return {};
        }
        std::ifstream file(_folder.Path() / "farm" / "haproxy.pid");
        pid_t pid = 0;
        file >> pid;
        return pid > 0 ? std::vector<pid_t>{pid} : std::vector<pid_t>{};
    }
    /// PostgreSQL's processes are those in the farm's namespace of the database.
    std::vector<pid_t> DatabasePids() const override {
        const std::string id = Setting("id");
        std::error_code error;
        const auto namespaceOf = [](const std::filesystem::path& path) {
            struct stat status {};
            return ::stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
        };
        const ino_t database = namespaceOf(fmt::format("/run/netns/{}-db", id));
        std::vector<pid_t> pids;
        for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
            const std::string name = entry.path().filename().string();
            if (database == 0 || name.empty() || !std::isdigit(static_cast<unsigned char>(name[0]))) {
                continue;
            }
            std::ifstream comm(entry.path() / "comm");
            std::string program;
            comm >> program;
            if (program == "postgres" && namespaceOf(entry.path() / "ns/net") == database) {
                pids.push_back(std::stoi(name));
            }
        }
        return pids;
    }

    void GatherStatistics() override { server::PostgresSession(_database).Script("ANALYZE"); }

    /// Counted in the database's log, which names each failure, read on from where the last count ended.
    int CommitsUndone() override {
        std::ifstream log(std::filesystem::path(Setting("db")) / "server.log");
        log.seekg(_logRead);
        for (std::string line; std::getline(log, line) && !log.eof();) {
            _logRead += static_cast<std::streamoff>(line.size() + 1);
            if (line.find("ERROR:  could not serialize access") != std::string::npos) {
                if (_unnamed) {
                    ++_undoneBy["a statement not logged"];
                }
                ++_undone;
                _unnamed = true;
            } else if (const std::size_t at = line.find("STATEMENT:  "); _unnamed && at != std::string::npos) {
                ++_undoneBy[TableOf(line.substr(at + 12))];
                _unnamed = false;
            }
        }
        return _undone;
    }

    std::map<std::string, int> UndoneByTable() override {
        CommitsUndone();
        return std::exchange(_undoneBy, {});
    }

private:
    /// The first table that a statement writes or reads.
    static std::string TableOf(const std::string& statement) {
        if (statement.starts_with("COMMIT")) {
            return "the commit";
        }
        static const Regex kNamed(R"((?:UPDATE|INSERT\s+INTO|DELETE\s+FROM|FROM)\s+(\w+))", {.IgnoreCase = true});
        const auto named = kNamed.Match(statement);
        return named ? std::string(named->Group(1)) : "another statement";
    }

    /// A line of the farm's settings, `NAME=value`.
    std::string Setting(std::string_view name) const {
        std::ifstream settings(_folder.Path() / "farm" / "farm.env");
        const std::string prefix = fmt::format("{}=", name);
        std::string value;
        for (std::string line; std::getline(settings, line);) {
            if (line.starts_with(prefix)) {
                value = line.substr(prefix.size());
            }
        }
        return value;
    }

    /// The farm is up once the balancer answers, which may be before it has seen every process answer its checks
    /// twice: until then, a socket's handshake and the socket itself could go to different processes. Each process
    /// names itself in the cookie of its answers, and the balancer takes turns among those that it has seen up.
    void AwaitEveryProcess() const {
        test::PostClient post(_port);
        std::set<std::string> seen;
        for (const auto until = Clock::now() + std::chrono::seconds(30); std::ssize(seen) < _processes;) {
            if (Clock::now() > until) {
                throw std::runtime_error("The balancer did not take every process of the farm in turn");
            }
            const test::PostClient::Answer answer =
                post.Post(test::RequestFrame(Message::GetServerTimeAsync, static_cast<std::int32_t>(seen.size() + 2)));
            seen.insert(answer.SetCookie.substr(0, answer.SetCookie.find(';')));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    int _processes;
    /// The farm is taken down when this goes, before the folder that holds it, or as the bench ends, however it ends;
    /// also when it does not come up whole.
    test::TakenDown _down;
    int _port = 0;
    std::string _database;
    std::streamoff _logRead = 0;
    int _undone = 0;
    /// Whether the last failure read still waits for its statement, which the log gives a few lines after it.
    bool _unnamed = false;
    std::map<std::string, int> _undoneBy;
    std::unique_ptr<test::ServerProcess> _single;
};

/// Posts as the game does behind a balancer, with the cookie that the first answer set, so that the requests of one
/// poster stay with one process: what one process has acknowledged, the next request may build on.
class Poster {
public:
    /// A poster that does not `keep` sends no cookie, and each of its requests goes to whichever process the
    /// balancer takes next.
    Poster(int port, const std::string& from, bool keep = true) : _post(port, from), _keep(keep) {}
    Poster(const Poster&) = delete;
    Poster& operator=(const Poster&) = delete;

    template <class Result, class... Args>
    Reply<Result> Ask(const Request<Result(Args...)>& request, const Args&... args) {
        const test::PostClient::Answer answer = _post.Post(test::RequestFrame(request, ++_number, args...), _cookie);
        if (answer.Status != 200) {
            throw std::runtime_error(fmt::format("The server answered HTTP {}", answer.Status));
        }
        if (_keep && _cookie.empty() && answer.SetCookie.starts_with("AWSELB=")) {
            _cookie = answer.SetCookie.substr(0, answer.SetCookie.find(';'));
        }
        return test::ReadReply<Result>(answer.Body);
    }

    /// The cookie that keeps this poster's requests with one process, once an answer has set it.
    const std::string& Cookie() const { return _cookie; }
    void KeepTo(const std::string& cookie) { _cookie = cookie; }

private:
    test::PostClient _post;
    bool _keep;
    std::string _cookie;
    std::int32_t _number = 1;
};

/// The same player's socket to the floor, which answers what the server would without doing any of its work.
struct FloorLine {
    explicit FloorLine(net::io_context& context) : Socket(context) {}

    websocket::stream<beast::tcp_stream> Socket;
    beast::flat_buffer Buffer;
    std::deque<std::string> Outbox;
    std::atomic<bool> Open = false;
};

/// One player's socket, read without pause, with its game and its room, and its socket to the floor.
struct Member {
    explicit Member(net::io_context& context) : Socket(context), Floor(context) {}

    websocket::stream<beast::tcp_stream> Socket;
    beast::flat_buffer Buffer;
    std::deque<std::string> Outbox;
    Auth Login;
    std::string Cookie;
    PlayerIDType ID;
    GameIDType Game;
    int Index = 0;
    int Room = 0;
    int Turn = 1;  ///< The turn of its game that it commits next.
    /// Whether its commit of `Turn` was taken. It then waits for the other seat's, which ends the turn, as a player
    /// does: committed again, it could come after the other's and be refused as out of step, the game having moved on.
    bool Committed = false;
    /// Its whole income deployed, as the weakest bot that still plays would: nobody attacks, so its territories and
    /// its income stay the same from turn to turn.
    OrderList Orders;
    std::atomic<bool> Open = false;
    std::int32_t Number = 0;  ///< Of the request in flight, or 0 once answered.
    bool Refused = false;     ///< Whether the last answer was an error.
    std::string Refusal;      ///< The last error's words.
    std::atomic<Clock::rep> Sent{0};
    /// The requests sent at a pace and not yet answered, by number, with when each was sent; read and written on the
    /// member's own thread.
    std::map<std::int32_t, Clock::time_point> Paced;
    FloorLine Floor;
};

/// The crowd of one set of servers: its accounts, games, rooms and sockets, made once for every size.
class Crowd {
public:
    explicit Crowd(std::unique_ptr<Servers> servers) : _servers(std::move(servers)) {
        for (int i = 0; i < kMostSockets; ++i) {
            auto& member = _members.emplace_back(std::make_unique<Member>(_contexts[i % kClientThreads]));
            member->Index = i;
            member->Room = i / kRoomSize;
        }
        Seat();
        GiveClans();
        {
            // The floor has the first server process's cores, as many threads as it has of them.
            const CoreSplit::OnServerCores pinned(CoreSplit::Here(), 1);
            _floor = std::make_unique<bench::FloorServer>(kMostSockets, kCrowdReadBytesPerSecond);
        }
        for (const auto& member : _members) {
            _floor->Seat(member->Index, member->Cookie, member->Room);
        }
        const auto connecting = Clock::now();
        for (auto& member : _members) {
            try {
                Connect(*member);
            } catch (const std::exception& error) {
                // Not held: counted so below.
                if (_connectFailure.empty()) {
                    _connectFailure = fmt::format("socket {}: {}", member->Index, error.what());
                }
            }
        }
        _connectsPerSecond = kMostSockets / std::chrono::duration<double>(Clock::now() - connecting).count();
        for (auto& member : _members) {
            try {
                ConnectToFloor(*member);
            } catch (const std::exception& error) {
                if (_connectFailure.empty()) {
                    _connectFailure = fmt::format("socket {} to the floor: {}", member->Index, error.what());
                }
            }
        }
        for (net::io_context& context : _contexts) {
            _threads.emplace_back([this, &context] {
                {
                    const std::scoped_lock lock(_threadIdsMutex);
                    _clientThreadIds.push_back(gettid());
                }
                context.run();
            });
        }
    }

    ~Crowd() {
        for (net::io_context& context : _contexts) {
            context.stop();
        }
        for (std::thread& thread : _threads) {
            thread.join();
        }
        _members.clear();
        _floor.reset();
        _servers.reset();
    }
    Crowd(const Crowd&) = delete;
    Crowd& operator=(const Crowd&) = delete;

    struct Figures {
        std::vector<double> Answers;
        std::vector<double> Pushes;
        int Refused = 0;
        std::map<std::string, int> Refusals;  ///< How many were refused with each error's words.
        int Unanswered = 0;
        std::int64_t Lost = 0;
        double Seconds = 0;
        /// The processor time that the servers took over the round, all of their threads together.
        double ServerSeconds = 0;
        /// And the database's, where the bench can tell it.
        double DatabaseSeconds = 0;
        /// And the crowd's own threads', which send the requests and read the answers, and the balancer's.
        double CrowdSeconds = 0;
        double BalancerSeconds = 0;
        /// The commits that the database undid meanwhile (`Servers::CommitsUndone`).
        int Undone = 0;
        /// And by the table of the statement that met another's (`Servers::UndoneByTable`).
        std::map<std::string, int> UndoneBy;
    };
    /// An answer read: how long it took, and the error's words if it was one.
    struct Answer {
        double Milliseconds = 0;
        std::optional<std::string> Refusal;
    };

    /// The first member sends `requests` of its `kind`, to the servers or to the floor, one every `every` whether or
    /// not the one before was answered, as a player's device that keeps to a pace does; done once each is answered.
    Figures Paced(Kind kind, int requests, Clock::duration every, bool toFloor) {
        Member& member = *_members[0];
        const int round = ++_round;
        {
            const std::scoped_lock lock(_mutex);
            _figures = {};
            _unanswered = requests;
            _unheard = 0;
            _count = 1;
            _kind = kind;
        }
        const double serversBefore = ServerSeconds();
        const auto started = Clock::now();
        auto timer = std::make_shared<net::steady_timer>(member.Socket.get_executor());
        auto send = std::make_shared<std::function<void(int)>>();
        *send = [this, &member, kind, requests, every, toFloor, round, started, timer,
                 weak = std::weak_ptr(send)](int k) {
            const std::int32_t number = ++_number;
            member.Paced[number] = Clock::now();
            // Each write moves the time zone on by a minute, so that each changes the account and its commit has a
            // page to sync: SQLite writes nothing for a row saved as it stands, and so syncs nothing.
            std::string packet = Packet(member, kind, number, round + k);
            if (toFloor) {
                bench::Send(member.Floor, std::move(packet));
            } else {
                bench::Send(member, std::move(packet));
            }
            if (k + 1 < requests) {
                timer->expires_at(started + (k + 1) * every);
                timer->async_wait([weak, k](beast::error_code error) {
                    if (const auto next = weak.lock(); next && !error) {
                        (*next)(k + 1);
                    }
                });
            }
        };
        net::post(member.Socket.get_executor(), [send] { (*send)(0); });
        std::unique_lock lock(_mutex);
        _done.wait_for(lock, kRoundWait, [&] { return _unanswered == 0; });
        Figures figures = std::move(_figures);
        figures.Unanswered = _unanswered;
        figures.Seconds = std::chrono::duration<double>(Clock::now() - started).count();
        figures.ServerSeconds = ServerSeconds() - serversBefore;
        _count = 0;
        lock.unlock();
        // What was not answered is forgotten, and the pacing ends, on the member's own thread.
        std::promise<void> ended;
        net::post(member.Socket.get_executor(), [&member, &ended, send = std::move(send), timer] {
            timer->cancel();
            member.Paced.clear();
            ended.set_value();
        });
        ended.get_future().wait();
        return figures;
    }

    /// Every one of the first `count` members sends its `kind` at once, to the servers or to the floor; done once
    /// each is answered and, for a post, heard by every other member of its room among them. The floor's round of a
    /// kind answers what the servers' last round of it did, so it follows one.
    Figures Round(int count, Kind kind, bool toFloor = false) {
        const int round = ++_round;
        std::vector<Member*> open;
        for (int i = 0; i < count; ++i) {
            const bool held = toFloor ? _members[i]->Open && _members[i]->Floor.Open : _members[i]->Open.load();
            if (held && !(kind == Kind::Turn && _members[i]->Committed)) {
                open.push_back(_members[i].get());
            }
        }
        {
            const std::scoped_lock lock(_mutex);
            _figures = {};
            _unanswered = static_cast<int>(open.size());
            _unheard = kind == Kind::Chat ? ExpectedPushes(open, toFloor ? _floor.get() : nullptr) : 0;
            _count = count;
            _kind = kind;
        }
        const double serversBefore = ServerSeconds();
        const double databaseBefore = ProcessorSeconds(_servers->DatabasePids());
        const double crowdBefore = CrowdSeconds();
        const double balancerBefore = ProcessorSeconds(_servers->BalancerPids());
        const int undoneBefore = _servers->CommitsUndone();
        _servers->UndoneByTable();
        const auto started = Clock::now();
        for (Member* each : open) {
            Member& member = *each;
            const std::int32_t number = ++_number;
            std::string packet = Packet(member, kind, number, round);
            net::post(member.Socket.get_executor(), [this, &member, number, toFloor, packet = std::move(packet)] {
                member.Number = number;
                member.Refused = false;
                member.Sent = Clock::now().time_since_epoch().count();
                if (toFloor) {
                    bench::Send(member.Floor, packet);
                } else {
                    bench::Send(member, packet);
                }
            });
        }
        std::unique_lock lock(_mutex);
        _done.wait_for(lock, kRoundWait, [&] { return _unanswered == 0 && _unheard == 0; });
        Figures figures = std::move(_figures);
        figures.Unanswered = _unanswered;
        figures.Lost = _unheard;
        figures.Seconds = std::chrono::duration<double>(Clock::now() - started).count();
        figures.ServerSeconds = ServerSeconds() - serversBefore;
        figures.DatabaseSeconds = ProcessorSeconds(_servers->DatabasePids()) - databaseBefore;
        figures.CrowdSeconds = CrowdSeconds() - crowdBefore;
        figures.BalancerSeconds = ProcessorSeconds(_servers->BalancerPids()) - balancerBefore;
        figures.Undone = _servers->CommitsUndone() - undoneBefore;
        figures.UndoneBy = _servers->UndoneByTable();
        _count = 0;
        lock.unlock();
        if (kind == Kind::Turn && !toFloor) {
            // A game's turn moves on once both of its players' commits were taken, in this round or before.
            for (Member* member : open) {
                member->Committed = member->Number == 0 && !member->Refused;
            }
            for (int i = 0; i + 1 < count; i += 2) {
                Member& first = *_members[i];
                Member& second = *_members[i + 1];
                if (first.Committed && second.Committed) {
                    ++first.Turn;
                    ++second.Turn;
                    first.Committed = false;
                    second.Committed = false;
                }
            }
        }
        return figures;
    }

    /// The sockets among the first `count` that are still open.
    /// A database that serves players has the statistics of its tables, which autovacuum gathers a minute or so
    /// after a table grows. The crowd's accounts and games are made within seconds, and each connection plans a
    /// statement for good after a few runs: on tables still without statistics, or with those of a table still
    /// empty, that plan may read a whole index for each row, or a whole table, or may not, as the minute falls.
    /// So once every table holds what the rounds write in it, after the first size's rounds that warm up, the
    /// statistics are gathered, and the rounds measured on what a database that has served a while plans.
    void GatherStatistics() {
        if (!_statisticsGathered) {
            _servers->GatherStatistics();
            _statisticsGathered = true;
        }
    }

    int Held(int count) const {
        return static_cast<int>(std::count_if(_members.begin(), _members.begin() + count,
                                              [](const auto& member) { return member->Open.load(); }));
    }
    int HeldByFloor(int count) const {
        return static_cast<int>(std::count_if(_members.begin(), _members.begin() + count,
                                              [](const auto& member) { return member->Floor.Open.load(); }));
    }

    double ConnectsPerSecond() const { return _connectsPerSecond; }
    /// Why the first socket that could not connect could not.
    const std::string& ConnectFailure() const { return _connectFailure; }
    /// The processor time that the servers have taken, in seconds, from /proc: on a machine whose cores others share,
    /// what each process was given of its share.
    double ServerSeconds() const { return ProcessorSeconds(_servers->Pids()); }

    double ResidentMegabytes() const {
        double sum = 0;
        for (const pid_t pid : _servers->Pids()) {
            sum += bench::ResidentMegabytes(pid);
        }
        return sum;
    }

private:
    /// The processor time that the crowd's own threads have taken.
    double CrowdSeconds() const {
        std::vector<pid_t> threads;
        {
            const std::scoped_lock lock(_threadIdsMutex);
            threads = _clientThreadIds;
        }
        return ProcessorSeconds(threads, "/proc/self/task");
    }

    /// The processor time that these processes, or threads of this one under `/proc/self/task`, have taken, all
    /// their threads together.
    static double ProcessorSeconds(const std::vector<pid_t>& processes, std::string_view under = "/proc") {
        double ticks = 0;
        for (const pid_t pid : processes) {
            std::ifstream file(fmt::format("{}/{}/stat", under, pid));
            std::string stat((std::istreambuf_iterator<char>(file)), {});
            // After the name in brackets, which may hold spaces, come the third field, the state, and ten more; then
            // the 14th and 15th, the process's user and system time.
            std::istringstream fields(stat.substr(std::min(stat.size(), stat.rfind(')') + 2)));
            std::string field;
            for (int i = 3; i < 14 && fields >> field; ++i) {
            }
            double user = 0;
            double system = 0;
            fields >> user >> system;
            ticks += user + system;
        }
        return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
    }

    /// The address of 127.0.0.0/8 that a member connects from, its own.
    static std::string From(int index) { return fmt::format("127.1.{}.{}", index / 250, index % 250 + 1); }

    /// Each post is heard by every other open socket of its room; on the floor, each post whose push it knows.
    static std::int64_t ExpectedPushes(const std::vector<Member*>& open, const bench::FloorServer* floor) {
        std::map<int, std::int64_t> rooms;
        std::map<int, std::int64_t> posters;
        for (const Member* member : open) {
            ++rooms[member->Room];
            if (!floor || floor->KnowsPushOf(member->Index)) {
                ++posters[member->Room];
            }
        }
        std::int64_t pushes = 0;
        for (const auto& [room, members] : rooms) {
            pushes += posters[room] * (members - 1);
        }
        return pushes;
    }

    std::string Packet(const Member& member, Kind kind, std::int32_t number, int round) const {
        switch (kind) {
            case Kind::Heartbeat:
                return fmt::format("3:::{}{:04X}", server::SocketPackets::kHeartbeatAsk, number & 0xFFFF);
            case Kind::Write:
                return Frame(test::RequestFrame(Message::ChangeTimezoneAsync, number, member.Login, round % 600));
            case Kind::Read:
                return Frame(test::RequestFrame(Message::GetFullProfileAsync, number, member.Login, member.ID));
            case Kind::Friends: return Frame(test::RequestFrame(Message::GetFriendsAsync, number, member.Login));
            case Kind::Turn:
                return Frame(test::RequestFrame(Message::SendOrdersAsync, number, member.Login, member.Game,
                                                member.Orders, member.Turn, false, false));
            case Kind::Chat:
                return Frame(
                    test::RequestFrame(Message::SendChatRoomMessageAsync, number, member.Login, member.Room,
                                       fmt::format("Round {} of the room{}{:05}~", round, kMark, member.Index)));
        }
        return {};
    }

    /// Accounts for every member and a game for every two, made over the wire by a few threads at once.
    void Seat() {
        const GameStartSettings rules = test::GridRules();
        const auto map = std::make_shared<const MapDetails>(test::GridMap(kGridTerritories));
        // Every seating thread keeps to the same process, as every figure before was taken; with
        // `QUORVEL_BENCH_SEATING=spread` no thread sends the balancer's cookie, and each of its requests goes to
        // whichever process the balancer takes next, so that every process makes, accepts and reads the same games
        // at once.
        const char* how = std::getenv("QUORVEL_BENCH_SEATING");
        const bool spread = how && std::string_view(how) == "spread";
        Poster first(_servers->Port(), From(0));
        first.Ask(Message::GetServerTimeAsync);
        std::vector<std::thread> seating;
        std::mutex failures;
        std::string failure;
        for (int t = 0; t < kSeatingThreads; ++t) {
            seating.emplace_back([&, t] {
                std::string step = "an account";
                try {
                    Poster post(_servers->Port(), From(t), !spread);
                    if (!spread) {
                        post.KeepTo(first.Cookie());
                    }
                    for (int pair = t; 2 * pair + 1 < kMostSockets; pair += kSeatingThreads) {
                        std::array<Member*, 2> seats{_members[2 * pair].get(), _members[2 * pair + 1].get()};
                        for (Member* member : seats) {
                            const SignUpReturn account =
                                post.Ask(Message::CreateSilentAccountAsync,
                                         std::optional<std::string>(fmt::format("Crowd {}", member->Index)),
                                         std::optional<GameColor>(GameColor{member->Index % 24}), Platform::Tests,
                                         std::optional<std::string>(), std::optional<std::string>(),
                                         std::optional<Bytes>())
                                    .Require();
                            member->ID = account.PlayerInstance->ID;
                            member->Login = EncodedAuth::CreateSilent(member->ID, account.AuthToken);
                            member->Cookie = fmt::format("Silent_{}|{}", member->ID, account.AuthToken);
                        }
                        const std::vector<PlayerInvite> invites{{.InviteString = fmt::format("{}", seats[0]->ID)},
                                                                {.InviteString = fmt::format("{}", seats[1]->ID)}};
                        step = "a game";
                        const GameIDType game =
                            post.Ask(Message::CreateGameAsync, seats[0]->Login, invites, 0, rules).Require().GameID;
                        step = "accepting it";
                        post.Ask(Message::AcceptGameAsync, seats[1]->Login, game, std::optional<GameColor>(), false)
                            .Require();
                        step = "reading it";
                        const auto settings = std::make_shared<const GameSettings>(
                            post.Ask(Message::GetGameSettingsAsync, game).Require());
                        for (Member* member : seats) {
                            member->Game = game;
                            GameZk zk = post.Ask(Message::GetGameDetailsAsync, member->Login, game).Require();
                            const LatestGameInfo latest =
                                post.Ask(Message::GetLatestGameInfoAuthenticatedAsync, member->Login, game).Require();
                            zk.LinkSettings(settings);
                            zk.LinkMap(map);
                            member->Orders = sim::MakeDeployOnlyBot()->GetOrders(
                                BotFactory::CreateView(member->ID, zk, latest, nullptr));
                        }
                    }
                } catch (const std::exception& error) {
                    const std::scoped_lock lock(failures);
                    failure = fmt::format("{}: {}", step, error.what());
                }
            });
        }
        for (std::thread& thread : seating) {
            thread.join();
        }
        if (!failure.empty()) {
            throw std::runtime_error("Seating the crowd failed: " + failure);
        }
    }

    /// Every room but the first is a clan's, whose members alone hear it.
    void GiveClans() {
        server::Store store(_servers->Store());
        store.Write([&](server::Transaction& db) {
            server::Accounts accounts(db);
            for (const auto& member : _members) {
                if (member->Room != 0) {
                    server::Account stored = accounts.Get(member->ID);
                    stored.Player.ClanID = ClanIDType(member->Room);
                    accounts.Save(stored);
                }
            }
        });
    }

    /// The handshake and the socket come from the member's own address, so that a balancer that keeps an address
    /// to one process takes both to the same one; the subscription to its room and its game is read here.
    void Connect(Member& member) {
        const int port = _servers->Port();
        test::PostClient handshake(port, From(member.Index));
        const auto answer = handshake.Get("/socket.io/1/?t=1");
        const std::string text(answer.Body.begin(), answer.Body.end());
        auto& socket = beast::get_lowest_layer(member.Socket).socket();
        test::OpenFrom(socket, From(member.Index));
        socket.connect(net::ip::tcp::endpoint(net::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)));
        socket.set_option(net::ip::tcp::no_delay(true));
        member.Socket.set_option(
            websocket::stream_base::decorator([cookie = member.Cookie](websocket::request_type& request) {
                request.set("Cookie", "AuthToken=" + cookie);
            }));
        member.Socket.handshake(fmt::format("127.0.0.1:{}", port),
                                "/socket.io/1/websocket/" + text.substr(0, text.find(':')));
        member.Socket.text(true);
        member.Socket.write(net::buffer(Frame(test::RequestFrame(
            Message::SubscribeAsync, ++_number,
            std::vector<std::string>{fmt::format("ChatRoom_{}", member.Room), fmt::format("Game.{}", member.Game)}))));
        std::string packet;
        try {
            while (!packet.starts_with("3:::")) {
                member.Socket.read(member.Buffer);
                packet = beast::buffers_to_string(member.Buffer.data());
                member.Buffer.consume(member.Buffer.size());
            }
        } catch (const std::exception& error) {
            throw std::runtime_error(fmt::format("{}, after \"{}\"", error.what(), packet.substr(0, 100)));
        }
        member.Open = true;
        Read(member, member, false);
    }

    /// The member's socket to the floor, from the same address with the same cookie.
    void ConnectToFloor(Member& member) {
        auto& socket = beast::get_lowest_layer(member.Floor.Socket).socket();
        test::OpenFrom(socket, From(member.Index));
        socket.connect(
            net::ip::tcp::endpoint(net::ip::make_address("127.0.0.1"), static_cast<unsigned short>(_floor->Port())));
        socket.set_option(net::ip::tcp::no_delay(true));
        member.Floor.Socket.set_option(
            websocket::stream_base::decorator([cookie = member.Cookie](websocket::request_type& request) {
                request.set("Cookie", "AuthToken=" + cookie);
            }));
        member.Floor.Socket.handshake(fmt::format("127.0.0.1:{}", _floor->Port()), "/socket.io/1/websocket/floor");
        member.Floor.Socket.text(true);
        member.Floor.Socket.read(member.Floor.Buffer);
        member.Floor.Buffer.consume(member.Floor.Buffer.size());
        member.Floor.Open = true;
        Read(member, member.Floor, true);
    }

    /// Reads the member's socket to the servers, or to the floor, for ever.
    template <class Line>
    void Read(Member& member, Line& line, bool fromFloor) {
        line.Socket.async_read(line.Buffer, [this, &member, &line, fromFloor](beast::error_code error, std::size_t) {
            if (error) {
                line.Open = false;
                return;
            }
            const Clock::time_point read = Clock::now();
            const std::string message = beast::buffers_to_string(line.Buffer.data());
            line.Buffer.consume(line.Buffer.size());
            std::vector<double> pushes;
            std::vector<Answer> answers;
            for (const std::string_view packet : test::SocketPackets(message)) {
                if (packet.starts_with("2::")) {
                    bench::Send(line, "2::");
                } else if (packet.starts_with("3:::")) {
                    Received(member, packet.substr(4), read, pushes, answers, fromFloor);
                }
            }
            Count(member, pushes, answers);
            Read(member, line, fromFloor);
        });
    }

    /// A push of a bench post, by its mark; any other push, which the bench does not wait for; or the answer to the
    /// member's request in flight. What the servers answer and push, the floor is told, to answer and push alike.
    void Received(Member& member, std::string_view hex, Clock::time_point read, std::vector<double>& pushes,
                  std::vector<Answer>& answers, bool fromFloor) {
        const std::size_t mark = hex.find(_hexMark);
        if (mark != std::string_view::npos && mark % 2 == 0) {
            const Bytes digits = SharedUtility::HexStringToByteArray(hex.substr(mark + _hexMark.size(), 10));
            const int sender = std::stoi(std::string(digits.begin(), digits.end()));
            if (sender != member.Index && sender < kMostSockets) {
                const Clock::time_point sent{Clock::duration(_members[sender]->Sent.load())};
                pushes.push_back(std::chrono::duration<double, std::milli>(read - sent).count());
                if (!fromFloor && !_floor->KnowsPushOf(sender)) {
                    _floor->Pushed(sender, hex);
                }
                return;
            }
        }
        if (hex.starts_with(server::SocketPackets::kHeartbeatAnswer)) {
            // The floor's answer, which carries the number of its ask.
            const std::string_view number = hex.substr(server::SocketPackets::kHeartbeatAnswer.size(), 4);
            if (member.Number == 0 || number != fmt::format("{:04X}", member.Number & 0xFFFF)) {
                return;
            }
        } else {
            const Bytes frame = SharedUtility::HexStringToByteArray(hex);
            const std::int32_t number = OpenedFrame(frame).Header.Number;
            const auto paced = member.Paced.find(number);
            if (number == FrameHeader::kOneWayNumber || (number != member.Number && paced == member.Paced.end())) {
                return;
            }
            const auto reply = test::ReadReply<void>(frame);
            if (reply.Error) {
                member.Refusal = reply.Error->what();
            } else if (!fromFloor) {
                _floor->Answered(member.Index, hex);
            }
            if (paced != member.Paced.end()) {
                answers.push_back({std::chrono::duration<double, std::milli>(read - paced->second).count(),
                                   reply.Error ? std::optional(member.Refusal) : std::nullopt});
                member.Paced.erase(paced);
                return;
            }
            member.Refused = reply.Error.has_value();
        }
        member.Number = 0;
        const Clock::time_point sent{Clock::duration(member.Sent.load())};
        answers.push_back({std::chrono::duration<double, std::milli>(read - sent).count(),
                           member.Refused ? std::optional(member.Refusal) : std::nullopt});
    }

    void Count(const Member& member, const std::vector<double>& pushes, const std::vector<Answer>& answers) {
        if (pushes.empty() && answers.empty()) {
            return;
        }
        const std::scoped_lock lock(_mutex);
        if (member.Index >= _count) {
            return;
        }
        _figures.Pushes.insert(_figures.Pushes.end(), pushes.begin(), pushes.end());
        _unheard -= static_cast<std::int64_t>(pushes.size());
        for (const Answer& answer : answers) {
            _figures.Answers.push_back(answer.Milliseconds);
            if (answer.Refusal) {
                ++_figures.Refused;
                ++_figures.Refusals[*answer.Refusal];
            }
            --_unanswered;
        }
        if (_unanswered == 0 && _unheard <= 0) {
            _done.notify_all();
        }
    }

    std::unique_ptr<Servers> _servers;
    std::unique_ptr<bench::FloorServer> _floor;
    std::array<net::io_context, kClientThreads> _contexts;
    std::vector<std::unique_ptr<Member>> _members;
    std::vector<std::thread> _threads;
    double _connectsPerSecond = 0;
    std::string _connectFailure;
    std::mutex _mutex;
    /// The crowd's threads, as the system numbers them, for their processor time.
    mutable std::mutex _threadIdsMutex;
    std::vector<pid_t> _clientThreadIds;
    std::condition_variable _done;
    Figures _figures;
    int _unanswered = 0;
    std::int64_t _unheard = 0;
    int _count = 0;
    Kind _kind = Kind::Heartbeat;
    int _round = 0;
    bool _statisticsGathered = false;
    std::atomic<std::int32_t> _number = 1000;
    const std::string _hexMark = SharedUtility::ByteArrayToHexString(Bytes(kMark.begin(), kMark.end()));
};

/// The servers that the benchmarks ask for, made when a benchmark asks for others and kept for the sizes after it.
Crowd& CrowdOn(const std::string& target, const std::function<std::unique_ptr<Servers>()>& make) {
    static std::string current;
    static std::unique_ptr<Crowd> crowd;
    if (!crowd || current != target) {
        crowd.reset();
        current = target;
        crowd = std::make_unique<Crowd>(make());
    }
    return *crowd;
}

/// With `QUORVEL_BENCH_READ_ROUNDS` set to N, after the measured rounds: N more rounds of each read, to the server
/// alone, long enough for a profiler on its core (`perf record -C`) and for the server's processor time for each
/// answer, which eight rounds are too short to tell (`reads_server_us`, `friends_lists_server_us`). With
/// `QUORVEL_BENCH_READ_ROUNDS_TO_FLOOR` set as well, the rounds go to the floor instead, for its profile beside the
/// server's, and the counters are left out.
void ReadRoundsAlone(benchmark::State& state, Crowd& crowd, int count) {
    const char* rounds = std::getenv("QUORVEL_BENCH_READ_ROUNDS");
    const int each = rounds ? std::atoi(rounds) : 0;
    if (each <= 0) {
        return;
    }
    const char* toFloor = std::getenv("QUORVEL_BENCH_READ_ROUNDS_TO_FLOOR");
    const bool floor = toFloor && *toFloor;
    for (const auto& [kind, name] : {std::pair{Kind::Read, "reads"}, std::pair{Kind::Friends, "friends_lists"}}) {
        const double before = crowd.ServerSeconds();
        std::size_t answers = 0;
        for (int round = 0; round < each; ++round) {
            answers += crowd.Round(count, kind, floor).Answers.size();
        }
        if (!floor && answers > 0) {
            state.counters[fmt::format("{}_server_us", name)] =
                1e6 * (crowd.ServerSeconds() - before) / static_cast<double>(answers);
        }
    }
}

/// Every kind of request at `count` sockets, each round taken in turn with a round of the same requests to the floor,
/// and the figures as counters. The first rounds of each kind warm up the sockets and the servers' connections and
/// statements, and tell the floor what to answer; they are left out.
void Measure(benchmark::State& state, Crowd& crowd, int count) {
    constexpr std::array kMeasured{Kind::Write, Kind::Read, Kind::Friends, Kind::Turn, Kind::Chat};
    for (const Kind kind : kMeasured) {
        crowd.Round(count, kind);
        crowd.Round(count, kind, true);
    }
    crowd.GatherStatistics();
    std::map<Kind, std::vector<Crowd::Figures>> rounds;
    std::map<Kind, std::vector<Crowd::Figures>> floors;
    std::vector<Crowd::Figures> heartbeats;
    for (auto _ : state) {
        double seconds = 0;
        for (const Kind kind : kMeasured) {
            Crowd::Figures floor = crowd.Round(count, kind, true);
            Crowd::Figures figures = crowd.Round(count, kind);
            seconds += floor.Seconds + figures.Seconds;
            floors[kind].push_back(std::move(floor));
            rounds[kind].push_back(std::move(figures));
        }
        heartbeats.push_back(crowd.Round(count, Kind::Heartbeat));
        state.SetIterationTime(seconds);
    }
    const auto all = [](const std::vector<Crowd::Figures>& taken, bool pushes) {
        std::vector<double> values;
        for (const Crowd::Figures& figures : taken) {
            const auto& these = pushes ? figures.Pushes : figures.Answers;
            values.insert(values.end(), these.begin(), these.end());
        }
        return values;
    };
    const auto seconds = [&](Kind kind) {
        double sum = 0;
        for (const Crowd::Figures& figures : rounds[kind]) {
            sum += figures.Seconds;
        }
        return sum;
    };
    const auto floorSeconds = [&](Kind kind) {
        double sum = 0;
        for (const Crowd::Figures& figures : floors[kind]) {
            sum += figures.Seconds;
        }
        return sum;
    };
    const auto crowdSeconds = [](const std::vector<Crowd::Figures>& taken) {
        double sum = 0;
        for (const Crowd::Figures& figures : taken) {
            sum += figures.CrowdSeconds;
        }
        return sum;
    };
    const auto balancerSeconds = [&](Kind kind) {
        double sum = 0;
        for (const Crowd::Figures& figures : rounds[kind]) {
            sum += figures.BalancerSeconds;
        }
        return sum;
    };
    const auto serverSeconds = [&](Kind kind, bool database = false) {
        double sum = 0;
        for (const Crowd::Figures& figures : rounds[kind]) {
            sum += database ? figures.DatabaseSeconds : figures.ServerSeconds;
        }
        return sum;
    };
    const auto inFloors = [](double p99, double floor) { return floor > 0 ? p99 / floor : 0; };
    state.counters["sockets_held"] = crowd.Held(count);
    state.counters["floor_sockets_held"] = crowd.HeldByFloor(count);
    state.counters["connects_per_second"] = crowd.ConnectsPerSecond();
    state.counters["servers_rss_mb"] = crowd.ResidentMegabytes();
    state.counters["heartbeat_p99_ms"] = Percentile(all(heartbeats, false), 0.99);
    state.counters["target_floors"] = kTargetFloors;
    int refused = 0;
    int unanswered = 0;
    std::map<std::string, int> refusals;
    for (const auto& [kind, name] :
         {std::pair{Kind::Write, "write"}, std::pair{Kind::Read, "read"}, std::pair{Kind::Friends, "friends_list"},
          std::pair{Kind::Turn, "commit"}, std::pair{Kind::Chat, "post"}}) {
        const std::vector<double> answers = all(rounds[kind], false);
        const double p99 = Percentile(answers, 0.99);
        const double floor = Percentile(all(floors[kind], false), 0.99);
        state.counters[fmt::format("{}_p99_ms", name)] = p99;
        state.counters[fmt::format("{}_floor_p99_ms", name)] = floor;
        state.counters[fmt::format("{}_p99_floors", name)] = inFloors(p99, floor);
        state.counters[fmt::format("{}s_per_second", name)] = static_cast<double>(answers.size()) / seconds(kind);
        // What the servers were given of the cores while they answered, and the answers for each second of it.
        state.counters[fmt::format("{}_servers_cores", name)] = serverSeconds(kind) / seconds(kind);
        state.counters[fmt::format("{}_database_cores", name)] = serverSeconds(kind, true) / seconds(kind);
        // And what the crowd's threads and the balancer took, beside the crowd's in the floor's rounds: where they
        // near the cores that they run on, a round's pace is theirs rather than the servers'.
        state.counters[fmt::format("{}_crowd_cores", name)] = crowdSeconds(rounds[kind]) / seconds(kind);
        state.counters[fmt::format("{}_floor_crowd_cores", name)] = crowdSeconds(floors[kind]) / floorSeconds(kind);
        state.counters[fmt::format("{}s_floor_per_second", name)] =
            static_cast<double>(all(floors[kind], false).size()) / floorSeconds(kind);
        state.counters[fmt::format("{}_balancer_cores", name)] = balancerSeconds(kind) / seconds(kind);
        state.counters[fmt::format("{}s_per_server_second", name)] =
            serverSeconds(kind) > 0 ? static_cast<double>(answers.size()) / serverSeconds(kind) : 0;
        int undone = 0;
        for (const Crowd::Figures& figures : rounds[kind]) {
            undone += figures.Undone;
        }
        state.counters[fmt::format("{}_commits_undone", name)] = undone;
        std::map<std::string, int> undoneBy;
        for (const Crowd::Figures& figures : rounds[kind]) {
            for (const auto& [table, times] : figures.UndoneBy) {
                undoneBy[table] += times;
            }
        }
        if (!undoneBy.empty()) {
            std::string each;
            for (const auto& [table, times] : undoneBy) {
                each += fmt::format("{}{} {}", each.empty() ? "" : ", ", table, times);
            }
            std::fprintf(stderr, "%d sockets, %s: %d commits undone, by the table that met: %s\n", count, name, undone,
                         each.c_str());
        }
        for (const Crowd::Figures& figures : rounds[kind]) {
            for (const auto& [words, times] : figures.Refusals) {
                refusals[fmt::format("{}: {}", name, words)] += times;
            }
            refused += figures.Refused;
            unanswered += figures.Unanswered;
        }
        for (const Crowd::Figures& figures : floors[kind]) {
            unanswered += figures.Unanswered;
        }
    }
    // Each round every game commits both of its seats, the second resolving the turn.
    state.counters["turns_per_second"] = state.counters["commits_per_second"] / 2;
    const std::vector<double> pushes = all(rounds[Kind::Chat], true);
    const double pushFloor = Percentile(all(floors[Kind::Chat], true), 0.99);
    std::int64_t lost = 0;
    for (const auto* taken : {&rounds[Kind::Chat], &floors[Kind::Chat]}) {
        for (const Crowd::Figures& figures : *taken) {
            lost += figures.Lost;
        }
    }
    state.counters["chat_pushes_per_second"] = static_cast<double>(pushes.size()) / seconds(Kind::Chat);
    state.counters["chat_push_p50_ms"] = Percentile(pushes, 0.5);
    state.counters["chat_push_p99_ms"] = Percentile(pushes, 0.99);
    state.counters["chat_push_floor_p99_ms"] = pushFloor;
    state.counters["chat_push_p99_floors"] = inFloors(Percentile(pushes, 0.99), pushFloor);
    state.counters["chat_lost"] = static_cast<double>(lost);
    state.counters["refused"] = refused;
    state.counters["unanswered"] = unanswered;
    if (crowd.Held(count) < count || crowd.HeldByFloor(count) < count) {
        state.SkipWithError(fmt::format("{} of {} sockets held, {} to the floor; {}", crowd.Held(count), count,
                                        crowd.HeldByFloor(count), crowd.ConnectFailure())
                                .c_str());
    } else if (unanswered > 0 || lost > 0) {
        state.SkipWithError(fmt::format("{} requests unanswered and {} pushes lost", unanswered, lost).c_str());
    } else if (refused > 0) {
        // What the players would be told: reported, and the figures kept.
        std::string each;
        for (const auto& [words, times] : refusals) {
            each += fmt::format("; {} {}", times, words);
        }
        std::fprintf(stderr, "%d requests of %d sockets refused%s\n", refused, count, each.c_str());
    }
}

/// The answers' times of every round of these.
std::vector<double> AnswersOf(const std::vector<Crowd::Figures>& rounds) {
    std::vector<double> values;
    for (const Crowd::Figures& figures : rounds) {
        values.insert(values.end(), figures.Answers.begin(), figures.Answers.end());
    }
    return values;
}

/// Two shapes of writes beside the crowd's, each beside the same to the floor: one device that writes 1,000 times a
/// second, each write sent whether or not the one before was answered; and 64 devices that write at once, again as
/// soon as all are answered. The crowd's sockets are read faster than a server reads a player's
/// (`kCrowdReadBytesPerSecond`), whose 128 KiB a second would hold one socket to some 390 of these writes.
void MeasureWrites(benchmark::State& state, Crowd& crowd) {
    constexpr int kPacedWrites = 1000;
    constexpr auto kPace = std::chrono::microseconds(1'000);
    constexpr int kAtOnce = 64;
    constexpr int kBursts = 16;
    // The first of each warms up the sockets and the statements, and tells the floor what to answer.
    crowd.Paced(Kind::Write, kPacedWrites / 10, kPace, false);
    crowd.Paced(Kind::Write, kPacedWrites / 10, kPace, true);
    crowd.Round(kAtOnce, Kind::Write);
    crowd.Round(kAtOnce, Kind::Write, true);
    std::array<std::vector<Crowd::Figures>, 4> taken;
    enum Taken { PacedFloor, Paced, AtOnceFloor, AtOnce };
    for (auto _ : state) {
        double seconds = 0;
        for (const bool toFloor : {true, false}) {
            Crowd::Figures figures = crowd.Paced(Kind::Write, kPacedWrites, kPace, toFloor);
            seconds += figures.Seconds;
            taken[toFloor ? PacedFloor : Paced].push_back(std::move(figures));
        }
        for (int burst = 0; burst < kBursts; ++burst) {
            for (const bool toFloor : {true, false}) {
                Crowd::Figures figures = crowd.Round(kAtOnce, Kind::Write, toFloor);
                seconds += figures.Seconds;
                taken[toFloor ? AtOnceFloor : AtOnce].push_back(std::move(figures));
            }
        }
        state.SetIterationTime(seconds);
    }
    const auto seconds = [&](Taken which) {
        double sum = 0;
        for (const Crowd::Figures& figures : taken[which]) {
            sum += figures.Seconds;
        }
        return sum;
    };
    int refused = 0;
    int unanswered = 0;
    for (const auto& rounds : taken) {
        for (const Crowd::Figures& figures : rounds) {
            refused += figures.Refused;
            unanswered += figures.Unanswered;
        }
    }
    for (const auto& [name, server, floor] :
         {std::tuple{"paced_write", Paced, PacedFloor}, std::tuple{"writes_64", AtOnce, AtOnceFloor}}) {
        const double p99 = Percentile(AnswersOf(taken[server]), 0.99);
        const double floorP99 = Percentile(AnswersOf(taken[floor]), 0.99);
        state.counters[fmt::format("{}_p50_ms", name)] = Percentile(AnswersOf(taken[server]), 0.5);
        state.counters[fmt::format("{}_p99_ms", name)] = p99;
        state.counters[fmt::format("{}_floor_p99_ms", name)] = floorP99;
        state.counters[fmt::format("{}_p99_floors", name)] = floorP99 > 0 ? p99 / floorP99 : 0;
        state.counters[fmt::format("{}_per_second", name)] =
            static_cast<double>(AnswersOf(taken[server]).size()) / seconds(server);
        state.counters[fmt::format("{}_floor_per_second", name)] =
            static_cast<double>(AnswersOf(taken[floor]).size()) / seconds(floor);
    }
    state.counters["refused"] = refused;
    state.counters["unanswered"] = unanswered;
    if (crowd.Held(kAtOnce) < kAtOnce || crowd.HeldByFloor(kAtOnce) < kAtOnce) {
        state.SkipWithError(fmt::format("{} of {} sockets held, {} to the floor; {}", crowd.Held(kAtOnce), kAtOnce,
                                        crowd.HeldByFloor(kAtOnce), crowd.ConnectFailure())
                                .c_str());
    } else if (unanswered > 0 || refused > 0) {
        state.SkipWithError(fmt::format("{} writes unanswered and {} refused", unanswered, refused).c_str());
    }
}

/// The crowd on the servers that `make` makes, measured by `measure`, or the benchmark skipped with why not.
void MeasureOn(benchmark::State& state, const std::string& target,
               const std::function<std::unique_ptr<Servers>()>& make,
               const std::function<void(benchmark::State&, Crowd&)>& measure) {
    try {
        state.SetLabel(CoreSplit::Here().Describe());
        measure(state, CrowdOn(target, make));
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
}

/// The crowd of `state.range(1)` sockets.
void MeasureSize(benchmark::State& state, Crowd& crowd) {
    Measure(state, crowd, static_cast<int>(state.range(1)));
    ReadRoundsAlone(state, crowd, static_cast<int>(state.range(1)));
}

void RaiseFileLimit() {
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
}

/// One process on SQLite (`store:0`) or on PostgreSQL (`store:1`), on loopback, measured by `measure`.
void OneProcess(benchmark::State& state, const std::function<void(benchmark::State&, Crowd&)>& measure) {
    RaiseFileLimit();
    const bool postgres = state.range(0) == 1;
    if (postgres) {
        if (const std::string why = Trimmed(test::RunCommand(FarmScript() + " can || true")); !why.empty()) {
            state.SkipWithError(("No PostgreSQL cluster of the farm's can be made here: " + why).c_str());
            return;
        }
    }
    MeasureOn(
        state, postgres ? "postgres" : "sqlite",
        [postgres]() -> std::unique_ptr<Servers> {
            if (!postgres) {
                return std::make_unique<OnSqlite>();
            }
            auto farm = std::make_unique<OnFarm>(1);
            farm->StartSingle();
            return farm;
        },
        measure);
}

void CapacityOneProcess(benchmark::State& state) {
    OneProcess(state, MeasureSize);
}

/// The writes of one device at a pace and of 64 at once, on one process (`store:0` SQLite, `store:1` PostgreSQL).
void CapacityOneProcessWrites(benchmark::State& state) {
    OneProcess(state, MeasureWrites);
}

/// A farm of so many processes on PostgreSQL behind HAProxy.
void CapacityFarm(benchmark::State& state) {
    RaiseFileLimit();
    if (const std::string why = Trimmed(test::RunCommand(FarmScript() + " can || true")); !why.empty()) {
        state.SkipWithError(("No farm can be made here: " + why).c_str());
        return;
    }
    const int processes = static_cast<int>(state.range(0));
    MeasureOn(
        state, fmt::format("farm of {}", processes), [processes] { return std::make_unique<OnFarm>(processes); },
        MeasureSize);
}

/// The three sizes of the crowd, the largest three times the smallest: a farm of three that keeps the smallest
/// crowd's 99th percentile at the largest serves three times one process's sockets and requests.
constexpr std::array kSizes{kMostSockets / 3, 2 * kMostSockets / 3, kMostSockets};

void Sizes(benchmark::internal::Benchmark* benchmark, const std::vector<int>& firsts) {
    for (const int first : firsts) {
        for (const int sockets : kSizes) {
            benchmark->Args({first, sockets});
        }
    }
}

BENCHMARK(CapacityOneProcess)
    ->ArgNames({"store", "sockets"})
    ->Apply([](benchmark::internal::Benchmark* b) {
        Sizes(b, {0, 1});
    })
    ->Iterations(kRounds)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
// Each on a crowd of its own, made again after the sizes above.
BENCHMARK(CapacityOneProcessWrites)
    ->ArgName("store")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(kRounds)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(CapacityFarm)
    ->ArgNames({"processes", "sockets"})
    ->Apply([](benchmark::internal::Benchmark* b) {
        Sizes(b, {1, 2, 3});
    })
    ->Iterations(kRounds)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvel
