// quorvel-server's quick-match queue under a crowd: 1,000 signed-in players ask for a real-time game over HTTP on
// loopback, from several clients at once, and the queue pairs them into games as they come. The figure is the time
// from the moment the last of them asked to the moment the last of their games exists.

#include <atomic>
#include <mutex>
#include <thread>

#include <benchmark/benchmark.h>

#include "engine/services/files.hpp"
#include "server/game_server.hpp"
#include "server/net/server_core.hpp"
#include "shared/foundation/bytes/bytes.hpp"
#include "shared/protocol/requests/quickmatch_requests.hpp"
#include "shared/protocol/requests/sign_in_requests.hpp"
#include "tests/support/game_server/wire_client.hpp"
#include "tests/support/paths.hpp"

namespace quorvel {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPlayers = 1000;
constexpr int kClients = 16;

double Milliseconds(Clock::duration span) {
    return std::chrono::duration<double, std::milli>(span).count();
}

void Quickmatch1000Players(benchmark::State& state) {
    for (auto _ : state) {
        test::TempDir data;
        server::ServerOptions options;
        options.DataDir = data.Path();
        options.FileRoots = {engine::ResourceDirectory()};
        server::GameServer server(options);
        server.Start();
        server::ServerCore& core = server.Core();

        // The players, and their quick-match records, are made before the clock starts.
        const server::Origin origin{"bench", nullptr};
        std::vector<Auth> logins;
        for (int i = 0; i < kPlayers; ++i) {
            const Bytes made = *core.Answer(
                test::RequestFrame(Message::CreateSilentAccountAsync, i + 2,
                                   std::optional<std::string>(fmt::format("Queued {}", i)),
                                   std::optional<GameColor>(GameColor{i % 24}), Platform::Tests,
                                   std::optional<std::string>(), std::optional<std::string>(), std::optional<Bytes>()),
                origin);
            const SignUpReturn account = *test::ReadReply<std::optional<SignUpReturn>>(made).Value;
            logins.push_back(EncodedAuth::CreateSilent(account.PlayerInstance->ID, account.AuthToken));
            core.Answer(test::RequestFrame(Message::GetQuickmatchSettingsAsync, i + 2, logins.back()), origin);
        }

        const auto games = [&core] {
            return core.Db.Read([](server::Transaction& db) {
                return db.Integer("SELECT COUNT(*) FROM quickmatch_games").value_or(0);
            });
        };
        std::atomic<int> next{0};
        std::atomic<int> failed{0};
        std::mutex lock;
        Clock::time_point lastJoin;
        const Clock::time_point start = Clock::now();
        std::vector<std::jthread> clients;
        for (int c = 0; c < kClients; ++c) {
            clients.emplace_back([&] {
                test::PostClient client(server.Port());
                for (int i; (i = next++) < kPlayers;) {
                    if (i == kPlayers - 1) {
                        const std::scoped_lock hold(lock);
                        lastJoin = Clock::now();
                    }
                    if (client.Ask(Message::QuickmatchRTRequestAsync, logins[static_cast<std::size_t>(i)]).Error) {
                        ++failed;
                    }
                }
            });
        }
        // Watches for the last game, a poll a millisecond, beside the clients.
        const Clock::time_point giveUp = start + std::chrono::minutes(2);
        while (games() < kPlayers / 2 && Clock::now() < giveUp) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const Clock::time_point allMade = Clock::now();
        clients.clear();
        if (games() < kPlayers / 2) {
            state.SkipWithError("Not every game was made");
        }
        const std::scoped_lock hold(lock);
        const double afterLastJoin = Milliseconds(allMade - lastJoin);
        state.SetIterationTime(afterLastJoin / 1000);
        state.counters["last_join_to_all_games_ms"] = afterLastJoin;
        state.counters["all_joins_ms"] = Milliseconds(allMade - start);
        state.counters["games"] = static_cast<double>(games());
        state.counters["failed_joins"] = failed.load();
        server.Stop();
    }
}

BENCHMARK(Quickmatch1000Players)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvel
