#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <gmock/gmock.h>

#include "server/store/store.hpp"
#include "shared/protocol/requests/account_requests.hpp"
#include "shared/protocol/requests/sign_in_requests.hpp"
#include "tests/support/game_server/server_process.hpp"
#include "tests/support/game_server/wire_client.hpp"
#include "tests/support/paths.hpp"
#include "tests/support/waiting.hpp"

// Three server processes and their database behind HAProxy (tools/scripts/farm), whose clients each write their own
// account's record as fast as they are answered. The process that holds the jobs' leases is stopped while a renewal
// of them is written and not yet committed, and later the next holder is cut off from the database at such a moment:
// once the leases run out the others try to take them over, which meets the rows that the silent one wrote. The other
// processes' clients are answered throughout with no pause longer than some seconds, every client is served again
// once the balancer has given the silent one up, and the farm goes on once it is back.

namespace quorvel::test {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kServers = 3;
constexpr int kClientsEach = 2;
/// A client's request is given up after this, and sent afresh.
constexpr auto kGiveUpAfter = 3s;
/// The longest that another process's client goes unanswered while one is silent: the database ends the silent one's
/// transaction once it has sat idle for some seconds, and a statement waits for a lock for less.
constexpr auto kOthersUnansweredAtMost = 7s;
/// The balancer sees a stopped process gone within two seconds, and a process cut off from the database gives its
/// clients up within some five; their next tries reach another.
constexpr auto kEveryoneServedWithin = 15s;
/// Long enough that the silent process's leases run out and the others meet what it wrote.
constexpr auto kSilentFor = 14s;

std::string Script() {
    return (SourceDir() / "tools/scripts/farm").string();
}

/// The farm, taken down at the end.
class SilentFarm {
public:
    explicit SilentFarm(const std::filesystem::path& folder) : _folder(folder) {
        RunCommand(fmt::format("QUORVEL_SERVER={} {} up {} {} --no-rate-limits",
                               (BuildDir() / "bin/quorvel-server").string(), Script(), folder.string(), kServers));
        Port = std::stoi(RunCommand(fmt::format("{} port {}", Script(), folder.string())));
        Database = RunCommand(fmt::format("{} database {}", Script(), folder.string()));
        while (!Database.empty() && Database.back() == '\n') {
            Database.pop_back();
        }
    }
    ~SilentFarm() {
        try {
            RunCommand(fmt::format("{} down {}", Script(), _folder.string()));
        } catch (const std::exception&) {
        }
    }
    SilentFarm(const SilentFarm&) = delete;
    SilentFarm& operator=(const SilentFarm&) = delete;

    void Do(const std::string& what, int server) {
        RunCommand(fmt::format("{} {} {} {}", Script(), what, _folder.string(), server));
    }
    pid_t Pid(int server) const {
        std::ifstream file(_folder / fmt::format("s{}.pid", server));
        pid_t pid = 0;
        file >> pid;
        return pid;
    }
    /// The server's address, as the database sees its connections come.
    std::string Address(int server) const {
        const std::size_t from = Database.find("host=") + 5;
        const std::string host = Database.substr(from, Database.find(' ', from) - from);
        return fmt::format("{}.{}", host.substr(0, host.rfind('.')), 20 + server);
    }

    int Port = 0;
    std::string Database;

private:
    std::filesystem::path _folder;
};

/// One player, from an address of its own, kept on one process by the balancer's cookie while that process is up: it
/// writes its account's time zone again and again, on a thread of its own.
class Writer {
public:
    Writer(int port, int number) : _port(port), _number(number), _from(fmt::format("127.0.0.{}", 31 + number)) {}
    ~Writer() { Stop(); }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    /// Signs up, which tells which process the balancer keeps it on: its number, 1 and up.
    int SignUp() {
        const std::string email = fmt::format("w{}@example.org", _number);
        const PostClient::Answer answer = Posts().Post(
            RequestFrame(Message::SignUpAsync, 1, email, std::optional<std::string>(), fmt::format("Writer{}", _number),
                         GameColor{3}, std::string("correct horse"), std::optional<std::string>(), Platform::Tests,
                         std::optional<std::string>(), std::optional<std::string>(), std::optional<Bytes>()));
        _login = EncodedAuth(email, ReadReply<SignUpReturn>(answer.Body).Require().AuthToken);
        _cookie = answer.SetCookie.substr(0, answer.SetCookie.find(';'));
        return std::stoi(_cookie.substr(_cookie.rfind('-') + 1));
    }

    void Start() {
        _thread = std::thread([this] {
            while (!_stop) {
                if (!WriteOnce()) {
                    std::this_thread::sleep_for(100ms);
                }
            }
        });
    }
    void Stop() {
        _stop = true;
        if (_thread.joinable()) {
            _thread.join();
        }
    }

    /// The longest that it went unanswered between `from` and `to`.
    Clock::duration LongestUnanswered(Clock::time_point from, Clock::time_point to) {
        const std::scoped_lock lock(_mutex);
        Clock::time_point last = from;
        Clock::duration longest{};
        for (const Clock::time_point answered : _answered) {
            if (answered > from && answered < to) {
                longest = std::max(longest, answered - last);
                last = answered;
            }
        }
        return std::max(longest, to - last);
    }
    bool AnsweredAfter(Clock::time_point since) {
        const std::scoped_lock lock(_mutex);
        return !_answered.empty() && _answered.back() > since;
    }

private:
    PostClient& Posts() {
        if (!_posts) {
            _posts = std::make_unique<PostClient>(_port, _from);
            _posts->GiveUpAfter(kGiveUpAfter);
        }
        return *_posts;
    }

    bool WriteOnce() {
        try {
            const int zone = static_cast<int>(++_writes % 24) - 11;
            const PostClient::Answer answer =
                Posts().Post(RequestFrame(Message::ChangeTimezoneAsync, _writes, _login, zone), _cookie);
            if (answer.Status == 200 && !ReadReply<void>(answer.Body).Error) {
                const std::scoped_lock lock(_mutex);
                _answered.push_back(Clock::now());
                return true;
            }
        } catch (const std::exception&) {
            _posts.reset();
        }
        return false;
    }

    int _port;
    int _number;
    std::string _from;
    Auth _login;
    std::string _cookie;
    std::unique_ptr<PostClient> _posts;
    std::int32_t _writes = 1;
    std::thread _thread;
    std::atomic<bool> _stop = false;
    std::mutex _mutex;
    std::vector<Clock::time_point> _answered;
};

/// Whether a connection of the process at `address` holds rows of the leases in a transaction that is open.
bool WritesLeases(server::Store& database, const std::string& address) {
    return database.Read([&](server::Transaction& db) {
        return *db.Integer(
                   "SELECT COUNT(*) FROM pg_locks l JOIN pg_stat_activity a ON a.pid = l.pid "
                   "WHERE l.relation = 'leases'::regclass AND l.mode = 'RowExclusiveLock' AND l.granted "
                   "AND host(a.client_addr) = ?",
                   {address}) > 0;
    });
}

/// The process that holds the jobs' leases now.
int LeaseHolder(server::Store& database, const SilentFarm& farm) {
    const std::string owner = database.Read([](server::Transaction& db) {
        server::Rows rows = db.Query("SELECT owner FROM leases WHERE expires > now_ms() ORDER BY name");
        return rows.executeStep() ? rows.getColumn(0).getString() : std::string();
    });
    for (int server = 1; server <= kServers; ++server) {
        if (owner.find(fmt::format(":{}:", farm.Pid(server))) != std::string::npos) {
            return server;
        }
    }
    return 0;
}

/// Stops the process while a renewal of its leases is written and not committed: whether it was caught so within
/// half a minute.
bool StopInsideAWriteOfTheLeases(server::Store& database, const SilentFarm& farm, int server) {
    const std::string address = farm.Address(server);
    for (const auto since = Clock::now(); Clock::now() - since < 30s;) {
        if (!WritesLeases(database, address)) {
            continue;
        }
        kill(farm.Pid(server), SIGSTOP);
        std::this_thread::sleep_for(100ms);
        if (WritesLeases(database, address)) {
            return true;
        }
        kill(farm.Pid(server), SIGCONT);
    }
    return false;
}

TEST(Farm, AProcessStoppedOrCutOffMidWriteHoldsTheOthersWritesForSecondsOnly) {
    if (const int can = std::system(fmt::format("{} can >/dev/null 2>&1", Script()).c_str()); can != 0) {
        GTEST_SKIP() << "No farm can be made here: " << RunCommand(Script() + " can || true");
    }
    const TempDir folder;
    SilentFarm farm(folder.Path());
    server::Store database(server::StoreLocation::Postgres(farm.Database));
    std::vector<std::unique_ptr<Writer>> writers;
    std::vector<int> placed;
    for (int n = 0; n < kServers * kClientsEach; ++n) {
        writers.push_back(std::make_unique<Writer>(farm.Port, n));
        placed.push_back(writers.back()->SignUp());
    }
    for (int server = 1; server <= kServers; ++server) {
        ASSERT_GE(std::ranges::count(placed, server), 1) << "the balancer sent nobody to process " << server;
    }
    for (auto& writer : writers) {
        writer->Start();
    }

    // The silent process stops, or is cut off and goes on, inside a write of its leases.
    const auto silence = [&](const std::string& what, const std::function<void(int)>& undo,
                             const std::function<void(int)>& cut) {
        int silent = 0;
        ASSERT_TRUE(WaitUntil([&] { return (silent = LeaseHolder(database, farm)) != 0; }))
            << "no process holds the leases";
        ASSERT_TRUE(StopInsideAWriteOfTheLeases(database, farm, silent))
            << "process " << silent << " was never caught inside a write of its leases";
        const auto at = Clock::now();
        cut(silent);
        const bool everyoneServed = WaitUntil(
            [&] {
                return std::ranges::all_of(writers, [&](const auto& writer) { return writer->AnsweredAfter(at + 2s); });
            },
            std::chrono::duration_cast<std::chrono::milliseconds>(kEveryoneServedWithin));
        EXPECT_TRUE(everyoneServed) << "the players of process " << silent << " were not served by another once it was "
                                    << what;
        std::this_thread::sleep_until(at + kSilentFor);
        for (std::size_t n = 0; n < writers.size(); ++n) {
            if (placed[n] != silent) {
                EXPECT_LT(writers[n]->LongestUnanswered(at, Clock::now()), kOthersUnansweredAtMost)
                    << "a player of process " << placed[n] << " waited for process " << silent << ", " << what;
            }
        }
        undo(silent);
        const auto back = Clock::now();
        std::this_thread::sleep_for(5s);
        for (std::size_t n = 0; n < writers.size(); ++n) {
            EXPECT_LT(writers[n]->LongestUnanswered(back, Clock::now()), kOthersUnansweredAtMost)
                << "a player of process " << placed[n] << " waited once process " << silent << " was back";
        }
    };
    silence(
        "stopped", [&](int server) { kill(farm.Pid(server), SIGCONT); }, [](int) {});
    silence(
        "cut off", [&](int server) { farm.Do("mend", server); },
        [&](int server) {
            farm.Do("cut", server);
            kill(farm.Pid(server), SIGCONT);
        });
    for (auto& writer : writers) {
        writer->Stop();
    }
}

}  // namespace
}  // namespace quorvel::test
