// The store's one writer under many writers at once: each writer thread waits for its own small insert to be
// committed, as a request's write on a worker does, so that the figure is what the writer's commits, their syncs and
// the waking of those who waited come to. On SQLite, or on PostgreSQL when QUORVEL_TEST_POSTGRES names a cluster.

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "server/store/store.hpp"
#include "tests/support/game_server/test_database.hpp"
#include "tests/support/paths.hpp"
#include "tools/bench/crowd_wire.hpp"

namespace quorvel {
namespace {

using bench::Percentile;

/// The writes of each writer in a round.
constexpr int kStoreBenchWritesEach = 64;

const std::vector<server::Migration> kStoreBenchSchema{
    {1, "CREATE TABLE bench_notes (id INTEGER PRIMARY KEY, writer INTEGER NOT NULL, body TEXT NOT NULL)"}};

void StoreWritersAtOnce(benchmark::State& state) {
    const int writers = static_cast<int>(state.range(0));
    const test::TempDir data;
    server::Store store(test::TestStore(data.Path() / "bench.db"), kStoreBenchSchema);
    const int each = kStoreBenchWritesEach;
    std::vector<double> waits;
    std::int64_t written = 0;
    for (auto _ : state) {
        std::vector<std::vector<double>> waited(writers);
        std::atomic<int> ready = 0;
        const auto began = std::chrono::steady_clock::now();
        {
            std::vector<std::jthread> threads;
            for (int w = 0; w < writers; ++w) {
                threads.emplace_back([&, w] {
                    ++ready;
                    while (ready.load() < writers) {
                        std::this_thread::yield();
                    }
                    for (int i = 0; i < each; ++i) {
                        const auto asked = std::chrono::steady_clock::now();
                        store.Write([&](server::Transaction& t) {
                            t.Execute("INSERT INTO bench_notes (writer, body) VALUES (?, ?)",
                                      {std::int64_t{w}, std::string("a short note of a writer")});
                        });
                        waited[w].push_back(
                            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - asked)
                                .count());
                    }
                });
            }
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
        for (const std::vector<double>& mine : waited) {
            waits.insert(waits.end(), mine.begin(), mine.end());
        }
        written += static_cast<std::int64_t>(writers) * each;
    }
    state.counters["writes_per_second"] = benchmark::Counter(static_cast<double>(written), benchmark::Counter::kIsRate);
    state.counters["p50_ms"] = Percentile(waits, 0.5);
    state.counters["p99_ms"] = Percentile(waits, 0.99);
}

BENCHMARK(StoreWritersAtOnce)
    ->ArgName("writers")
    ->Arg(1)
    ->Arg(64)
    ->Arg(256)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvel
