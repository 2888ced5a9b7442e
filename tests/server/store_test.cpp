#include "server/store/store.hpp"

#include <algorithm>
#include <any>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "server/store/outside_the_write.hpp"
#include "server/store/postgres.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "tests/support/game_server/test_database.hpp"
#include "tests/support/paths.hpp"
#include "tests/support/waiting.hpp"

namespace quorvel::test {
namespace {

using server::Migration;
using server::Rows;
using server::Store;
using server::Transaction;

const std::vector<Migration> kFirst{{1, "CREATE TABLE things (id INTEGER PRIMARY KEY, name TEXT NOT NULL)"}};
const std::vector<Migration> kBoth{kFirst[0], {2, "ALTER TABLE things ADD COLUMN size INTEGER NOT NULL DEFAULT 7"}};

/// The things' names, in the order they were written.
std::vector<std::string> ThingNamesInOrder(Store& store) {
    return store.Read([](Transaction& t) {
        std::vector<std::string> names;
        Rows rows = t.Query("SELECT name FROM things ORDER BY id");
        while (rows.executeStep()) {
            names.push_back(rows.getColumn(0).getString());
        }
        return names;
    });
}

int Count(Store& store) {
    return store.Read([](Transaction& t) { return static_cast<int>(*t.Integer("SELECT COUNT(*) FROM things")); });
}

TEST(Store, AFreshFileGetsEveryStepAndALaterStartOnlyTheNewOnes) {
    const TempDir data;
    const auto file = data.Path() / "q.db";
    {
        Store store(TestStore(file), kFirst);
        EXPECT_EQ(store.SchemaVersion(), 1);
        store.Write([](Transaction& t) { t.Execute("INSERT INTO things (name) VALUES (?)", {std::string("kept")}); });
    }
    Store store(TestStore(file), kBoth);
    EXPECT_EQ(store.SchemaVersion(), 2);
    EXPECT_EQ(store.Read([](Transaction& t) { return *t.Integer("SELECT size FROM things WHERE name = 'kept'"); }), 7);
}

// A write is answered once its commit is synced to the disk, not merely handed to the system, so that a crash of the
// machine loses nothing that was answered: every connection, the writers' and the readers', syncs at each commit.
TEST(Store, ACommitIsSyncedToTheDiskBeforeItReturns) {
    const TempDir data;
    Store store(TestStore(data.Path() / "q.db"), kFirst);
    if (OnPostgres()) {
        // PostgreSQL's server syncs its log at each commit that asks it to, and every connection asks.
        const auto setting = [](Transaction& t) {
            server::Rows rows = t.Query("SELECT current_setting('synchronous_commit'), current_setting('fsync')");
            EXPECT_TRUE(rows.executeStep());
            return rows.getColumn(0).getString() + " " + rows.getColumn(1).getString();
        };
        EXPECT_EQ(store.Write(setting), "on on");
        EXPECT_EQ(store.Read(setting), "on on");
        return;
    }
    constexpr std::int64_t kFull = 2;
    EXPECT_EQ(store.Write([](Transaction& t) { return *t.Integer("PRAGMA synchronous"); }), kFull);
    EXPECT_EQ(store.Read([](Transaction& t) { return *t.Integer("PRAGMA synchronous"); }), kFull);
}

// When each game's timers are next due moved out of the game's row into a table of its own, on both stores: every
// game has its row there, with the time that it had, or none.
TEST(Store, TheTimesThatGamesKeptInTheirRowsMoveToATableOfTheirOwn) {
    const TempDir data;
    const auto file = data.Path() / "q.db";
    const std::vector<Migration>& steps = server::SchemaMigrations();
    const auto moved = std::ranges::find(steps, 32, &Migration::Version);
    ASSERT_NE(moved, steps.end());
    {
        Store store(TestStore(file), std::vector<Migration>(steps.begin(), moved));
        store.Write([](Transaction& t) {
            for (const auto& [id, wake] : std::vector<std::pair<std::int64_t, server::SqlValue>>{
                     {1'000'001, std::int64_t{5}}, {1'000'002, nullptr}}) {
                t.Execute(
                    "INSERT INTO games (id, state, name, creator, created, last_turn, wake, listing, record) "
                    "VALUES (?, 0, 'g', 1, 0, 0, ?, x'', x'')",
                    {id, wake});
            }
        });
    }
    Store store(TestStore(file));
    EXPECT_EQ(store.Read([](Transaction& t) {
        return t.Integer("SELECT COUNT(*) FROM game_wakes WHERE game = 1000001 AND wake = 5");
    }),
              1);
    EXPECT_EQ(store.Read([](Transaction& t) {
        return t.Integer("SELECT COUNT(*) FROM game_wakes WHERE game = 1000002 AND wake IS NULL");
    }),
              1);
}

TEST(Store, RefusesAFileFromANewerServer) {
    const TempDir data;
    const auto file = data.Path() / "q.db";
    Store(TestStore(file), kBoth);
    EXPECT_THROW(Store(TestStore(file), kFirst), std::runtime_error);
}

TEST(Store, AWriteThatThrowsLeavesNothingBehind) {
    const TempDir data;
    Store store(TestStore(data.Path() / "q.db"), kFirst);
    EXPECT_THROW(store.Write([](Transaction& t) {
        t.Execute("INSERT INTO things (name) VALUES ('half')");
        throw std::runtime_error("stop");
    }),
                 std::runtime_error);
    EXPECT_EQ(Count(store), 0);
    // The connection that held the rolled-back transaction serves the next one.
    store.Write([](Transaction& t) { t.Execute("INSERT INTO things (name) VALUES ('whole')"); });
    EXPECT_EQ(Count(store), 1);
}

// Work that a write may not do inside its transaction is done outside it, between its tries: a try that finds what
// the one before found takes what the work made, and one whose step keeps finding something else is refused.
TEST(Store, WorkAskedForOutsideAWriteIsDoneBetweenItsTriesAndAStepThatKeepsChangingIsRefused) {
    using server::OutsideTheWrite;
    const TempDir data;
    Store store(TestStore(data.Path() / "q.db"), kFirst);
    int worked = 0;
    int tries = 0;
    // Each try reads what the step is worked from, and inserts what the work made of it.
    const auto write = [&](std::function<std::string()> found) {
        store.Write([&](Transaction& t) {
            ++tries;
            t.Execute("INSERT INTO things (name) VALUES ('before the step')");
            OutsideTheWrite& outside = *OutsideTheWrite::Here();
            const std::string key = found();
            if (const OutsideTheWrite::Outcome* done = outside.Done(key)) {
                t.Execute("INSERT INTO things (name) VALUES (?)", {std::any_cast<std::string>(done->Made)});
                return;
            }
            outside.Ask("step", key, [&worked, key]() -> std::any {
                EXPECT_EQ(Store::WritingHere(), nullptr) << "the work ran inside a write";
                ++worked;
                return "made of " + key;
            });
            throw server::WorkAskedOutsideTheWrite();
        });
    };

    write([] { return std::string("the same"); });
    EXPECT_EQ(worked, 1);
    EXPECT_EQ(tries, 2);
    EXPECT_EQ(ThingNamesInOrder(store), (std::vector<std::string>{"before the step", "made of the same"}))
        << "the try that asked left nothing";

    worked = tries = 0;
    int changes = 0;
    try {
        write([&] { return std::to_string(++changes); });
        ADD_FAILURE() << "a step that kept changing was kept";
    } catch (const ServerException& refused) {
        EXPECT_EQ(refused.ErrorType, ErrorTypes::TransactionRetryTimeout);
        EXPECT_NE(std::string(refused.what()).find("please try again"), std::string::npos) << refused.what();
    }
    EXPECT_EQ(worked, OutsideTheWrite::kMostTimesAStep);
    EXPECT_EQ(Count(store), 2) << "nothing of the refused write is kept";
}

// The database's server restarted, or ended the connections: a read or a write that meets a dropped connection
// fails, and the next ones are served on new connections, never again on the dropped one.
TEST(Store, AConnectionThatTheDatabaseDroppedIsNotUsedAgain) {
    if (!OnPostgres()) {
        GTEST_SKIP() << "SQLite's file has no connections to drop";
    }
    const TempDir data;
    Store store(TestStore(data.Path() / "q.db"), kFirst);
    store.Write([](Transaction& t) { t.Execute("INSERT INTO things (name) VALUES ('before')"); });
    EXPECT_EQ(Count(store), 1);
    const auto dropAll = [&] {
        server::PostgresSession other(TestDatabase(data.Path()));
        other.Script(
            "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE pid <> pg_backend_pid() AND "
            "datname = current_database() AND usename = current_user AND backend_type = 'client backend'");
    };
    dropAll();
    for (int round = 0; round < 2; ++round) {
        int failed = 0;
        for (int n = 0; n < 4; ++n) {
            try {
                Count(store);
                store.Write([](Transaction& t) { t.Execute("INSERT INTO things (name) VALUES ('after')"); });
            } catch (const std::exception&) {
                ++failed;
            }
        }
        // Each dropped connection fails once at most: the pool held one for reading and one for writing.
        EXPECT_LE(failed, 2) << round;
        EXPECT_TRUE([&] {
            try {
                Count(store);
                return true;
            } catch (const std::exception&) {
                return false;
            }
        }()) << round;
        dropAll();
    }
}

TEST(Store, ALatestReadInsideAWriteSeesItAndOutsideReadsWhatIsCommitted) {
    const TempDir data;
    Store store(TestStore(data.Path() / "q.db"), kFirst);
    store.Write([&](Transaction& t) {
        t.Execute("INSERT INTO things (name) VALUES ('new')");
        EXPECT_EQ(store.ReadLatest([](Transaction& r) { return *r.Integer("SELECT COUNT(*) FROM things"); }), 1);
        // A read of its own, beside the writer, does not see what is not committed yet.
        EXPECT_EQ(Count(store), 0);
    });
    EXPECT_EQ(store.ReadLatest([](Transaction& r) { return *r.Integer("SELECT COUNT(*) FROM things"); }), 1);
}

TEST(Store, WritesCommittedTogetherStillFailAlone) {
    const TempDir data;
    Store store(TestStore(data.Path() / "q.db"), kFirst);
    constexpr int kThreads = 8;
    constexpr int kWrites = 50;
    std::atomic<int> refused = 0;
    std::vector<std::thread> writers;
    for (int thread = 0; thread < kThreads; ++thread) {
        writers.emplace_back([&, thread] {
            for (int n = 0; n < kWrites; ++n) {
                try {
                    store.Write([&](Transaction& t) {
                        t.Execute("INSERT INTO things (name) VALUES (?)", {fmt::format("{}-{}", thread, n)});
                        if (n % 5 == 0) {
                            throw std::runtime_error("refused");
                        }
                    });
                } catch (const std::runtime_error&) {
                    ++refused;
                }
            }
        });
    }
    for (std::thread& writer : writers) {
        writer.join();
    }
    EXPECT_EQ(refused, kThreads * kWrites / 5);
    EXPECT_EQ(Count(store), kThreads * kWrites - refused);
    EXPECT_EQ(
        store.Read([](Transaction& t) { return *t.Integer("SELECT COUNT(*) FROM things WHERE name LIKE '%-0'"); }), 0);
}

TEST(Store, AWriteThatNobodyWaitsForIsToldOnceCommittedHowItWent) {
    const TempDir data;
    Store store(TestStore(data.Path() / "q.db"), kFirst);
    constexpr int kWrites = 40;
    std::mutex told;
    std::vector<std::pair<int, bool>> outcomes;
    for (int n = 0; n < kWrites; ++n) {
        store.WriteThen(
            [n](Transaction& t) {
                t.Execute("INSERT INTO things (name) VALUES (?)", {fmt::format("{}", n)});
                if (n % 4 == 0) {
                    throw std::runtime_error("refused");
                }
            },
            [&, n](std::exception_ptr error) {
                // Told after the commit: what the write kept is there for anyone to read.
                const bool kept = store.Read([&](Transaction& t) {
                    return t.Integer("SELECT 1 FROM things WHERE name = ?", {fmt::format("{}", n)}).has_value();
                });
                const std::scoped_lock lock(told);
                outcomes.emplace_back(n, error == nullptr && kept);
            });
    }
    store.Drain();
    ASSERT_EQ(outcomes.size(), static_cast<std::size_t>(kWrites));
    for (const auto& [n, kept] : outcomes) {
        EXPECT_EQ(kept, n % 4 != 0) << n;
    }
    EXPECT_EQ(Count(store), kWrites - kWrites / 4);
}

/// Holds the store's writer inside a write until let go, so that what is queued meanwhile waits together.
class HeldWriter {
public:
    explicit HeldWriter(Store& store) {
        store.WriteThen(
            [this](Transaction&) {
                std::unique_lock lock(_mutex);
                _held = true;
                _changed.notify_all();
                _changed.wait(lock, [this] { return _released; });
                _finished = true;
                _changed.notify_all();
            },
            [](std::exception_ptr) {}, Store::Weight::PlaysTurn);
        std::unique_lock lock(_mutex);
        _changed.wait(lock, [this] { return _held; });
    }

    void Release() {
        const std::scoped_lock lock(_mutex);
        _released = true;
        _changed.notify_all();
    }

    /// The write touches this object until it has finished, so it must not go before.
    ~HeldWriter() {
        Release();
        std::unique_lock lock(_mutex);
        _changed.wait(lock, [this] { return _finished; });
    }

private:
    std::mutex _mutex;
    std::condition_variable _changed;
    bool _held = false;
    bool _released = false;
    bool _finished = false;
};

TEST(Store, AShortWriteAndThenATurnsEndAreCommittedBeforeTheTurnsQueuedAheadOfThem) {
    const TempDir data;
    Store store(TestStore(data.Path() / "q.db"), kFirst);
    HeldWriter writer(store);
    std::mutex told;
    std::vector<std::string> order;
    /// For each write, how many turns were committed when it was told of its own commit.
    std::map<std::string, int> turnsCommitted;
    const auto write = [&](std::string name, Store::Weight weight) {
        store.WriteThen([name](Transaction& t) { t.Execute("INSERT INTO things (name) VALUES (?)", {name}); },
                        [&, name](std::exception_ptr error) {
                            EXPECT_FALSE(error) << name;
                            const int turns = store.Read([](Transaction& t) {
                                return static_cast<int>(*t.Integer("SELECT COUNT(*) FROM things WHERE name LIKE 't%'"));
                            });
                            const std::scoped_lock lock(told);
                            order.push_back(name);
                            turnsCommitted[name] = turns;
                        },
                        weight);
    };
    for (int n = 0; n < 5; ++n) {
        write(fmt::format("t{}", n), Store::Weight::PlaysTurn);
    }
    // A turn's end goes before the turns that only play their part of one, and after the short writes.
    write("t-end", Store::Weight::EndsTurn);
    write("chat", Store::Weight::Short);
    write("vote", Store::Weight::Short);
    writer.Release();
    store.Drain();
    EXPECT_EQ(order, (std::vector<std::string>{"chat", "vote", "t-end", "t0", "t1", "t2", "t3", "t4"}));
    EXPECT_EQ(turnsCommitted["chat"], 0);
    EXPECT_EQ(turnsCommitted["vote"], 0);
    EXPECT_EQ(turnsCommitted["t4"], 6);
}

TEST(Store, ShortWritesThatNeverStopComingCannotHoldATurnOff) {
    const TempDir data;
    Store store(TestStore(data.Path() / "q.db"), kFirst);
    HeldWriter writer(store);
    // Each short write queues the next as it runs, so that short ones wait at the end of every commit.
    constexpr int kShort = 2000;
    std::atomic<int> shortCommitted = 0;
    std::atomic<int> shortCommittedWhenTheTurnWas = -1;
    std::function<void(int)> chain = [&](int n) {
        store.WriteThen(
            [&, n](Transaction& t) {
                t.Execute("INSERT INTO things (name) VALUES (?)", {fmt::format("s{}", n)});
                if (n + 1 < kShort) {
                    chain(n + 1);
                }
            },
            [&](std::exception_ptr error) {
                EXPECT_FALSE(error);
                ++shortCommitted;
            });
    };
    chain(0);
    store.WriteThen([](Transaction& t) { t.Execute("INSERT INTO things (name) VALUES ('turn')"); },
                    [&](std::exception_ptr error) {
                        EXPECT_FALSE(error);
                        shortCommittedWhenTheTurnWas = shortCommitted.load();
                    },
                    Store::Weight::PlaysTurn);
    writer.Release();
    store.Drain();
    EXPECT_EQ(shortCommitted, kShort);
    EXPECT_GE(shortCommittedWhenTheTurnWas, 0);
    EXPECT_LT(shortCommittedWhenTheTurnWas, kShort / 2);
}

TEST(Store, TurnsGoIntoCommitsOfAFewAtATimeAndNoneIsLost) {
    const TempDir data;
    Store store(TestStore(data.Path() / "q.db"), kFirst);
    HeldWriter writer(store);
    constexpr int kTurns = 20;
    std::mutex told;
    std::vector<int> seenAtCommit;
    for (int n = 0; n < kTurns; ++n) {
        store.WriteThen(
            [n](Transaction& t) {
                // Each takes a while, so that a commit of all of them would be long.
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                t.Execute("INSERT INTO things (name) VALUES (?)", {fmt::format("{}", n)});
            },
            [&](std::exception_ptr error) {
                EXPECT_FALSE(error);
                const std::scoped_lock lock(told);
                seenAtCommit.push_back(Count(store));
            },
            Store::Weight::PlaysTurn);
    }
    writer.Release();
    store.Drain();
    ASSERT_EQ(seenAtCommit.size(), static_cast<std::size_t>(kTurns));
    // The writes of one commit are told after it and before the next, so each commit shows as one count.
    const std::set<int> commits(seenAtCommit.begin(), seenAtCommit.end());
    EXPECT_GT(commits.size(), 1U);
    EXPECT_EQ(*commits.rbegin(), kTurns);
    EXPECT_TRUE(std::ranges::is_sorted(seenAtCommit));
}

TEST(Store, AWriteThatMeetsAnothersBesideTheOthersOfItsCommitIsTriedAgainAloneAndTheOthersAreKept) {
    if (!OnPostgres()) {
        GTEST_SKIP() << "Only PostgreSQL's commits meet another process's";
    }
    const TempDir data;
    const server::StoreLocation location = TestStore(data.Path() / "q.db");
    Store store(location, kFirst);
    // Meets another's, as PostgreSQL reports it (SQLSTATE 40001), whenever a write before it in its transaction
    // wrote: as a write does whose commit holds so many others' rows that another process's commit meets them.
    server::PostgresSession(location.Database)
        .Script(
            "CREATE FUNCTION crowded() RETURNS integer LANGUAGE plpgsql AS $$ BEGIN IF "
            "pg_current_xact_id_if_assigned() IS NOT NULL THEN RAISE EXCEPTION 'met another' USING ERRCODE = "
            "'serialization_failure'; END IF; RETURN 1; END $$");
    HeldWriter writer(store);
    std::mutex told;
    std::map<std::string, int> runs;
    std::map<std::string, bool> kept;
    for (const std::string name : {"a", "b", "crowded", "d"}) {
        store.WriteThen(
            [&, name](Transaction& t) {
                {
                    const std::scoped_lock lock(told);
                    ++runs[name];
                }
                if (name == "crowded") {
                    t.Integer("SELECT crowded()");
                }
                t.Execute("INSERT INTO things (name) VALUES (?)", {name});
            },
            [&, name](std::exception_ptr error) {
                const std::scoped_lock lock(told);
                kept[name] = error == nullptr;
            });
    }
    writer.Release();
    store.Drain();
    EXPECT_EQ(kept, (std::map<std::string, bool>{{"a", true}, {"b", true}, {"crowded", true}, {"d", true}}));
    // The writes before it ran again once, in a commit of their own, and it once more, alone.
    EXPECT_EQ(runs, (std::map<std::string, int>{{"a", 2}, {"b", 2}, {"crowded", 2}, {"d", 1}}));
    EXPECT_EQ(Count(store), 4);
}

// Two servers' commits, each of a write that saves one game and then one that saves the other, queued in opposite
// orders, and each held after its first save until the other has saved its first game too or waits for this one's:
// saved in the order queued, each would wait for the game that the other saved, a deadlock (SQLSTATE 40P01) that
// PostgreSQL ends only after a second. Each commit saves its games in the order of their ids, so that the later waits
// for the earlier's first game, and is undone once the earlier commits.
TEST(Store, TwoServersCommitsThatSaveTheSameTwoGamesInOppositeOrdersWaitForOneAnotherRatherThanDeadlock) {
    if (!OnPostgres()) {
        GTEST_SKIP() << "Only PostgreSQL's commits meet another process's";
    }
    const std::vector<Migration> games{{1, "CREATE TABLE games (id INTEGER PRIMARY KEY, saves INTEGER NOT NULL)"}};
    const TempDir data;
    const server::StoreLocation location = TestStore(data.Path() / "q.db");
    std::array<std::optional<Store>, 2> servers;
    servers[0].emplace(location, games);
    servers[1].emplace(location, games);
    servers[0]->Write([](Transaction& t) { t.Execute("INSERT INTO games (id, saves) VALUES (7, 0), (8, 0)"); });
    const auto someoneWaitsForALock = [&] {
        return servers[0]->Read([](Transaction& t) {
            return *t.Integer(
                       "SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() AND "
                       "wait_event_type = 'Lock'") > 0;
        });
    };
    std::mutex mutex;
    std::array<bool, 2> savedFirst{};
    std::set<std::string> failures;
    std::array<std::optional<HeldWriter>, 2> held;
    for (int server = 0; server < 2; ++server) {
        held[server].emplace(*servers[server]);
        const std::array<std::int64_t, 2> order =
            server == 0 ? std::array<std::int64_t, 2>{7, 8} : std::array<std::int64_t, 2>{8, 7};
        for (int step = 0; step < 2; ++step) {
            const std::int64_t game = order[step];
            servers[server]->WriteThen(
                [&, server, step, game](Transaction& t) {
                    try {
                        t.Execute("UPDATE games SET saves = saves + 1 WHERE id = ?", {game});
                    } catch (const server::PostgresError& error) {
                        const std::scoped_lock lock(mutex);
                        failures.insert(error.State);
                        throw;
                    }
                    if (step > 0) {
                        return;
                    }
                    // Until the other has saved its first game too, or waits for this one's.
                    {
                        const std::scoped_lock lock(mutex);
                        savedFirst[server] = true;
                    }
                    WaitUntil([&] {
                        {
                            const std::scoped_lock lock(mutex);
                            if (savedFirst[1 - server]) {
                                return true;
                            }
                        }
                        return someoneWaitsForALock();
                    });
                },
                [](std::exception_ptr error) { EXPECT_FALSE(error); }, Store::Weight::Short, game);
        }
    }
    held[0]->Release();
    held[1]->Release();
    servers[0]->Drain();
    servers[1]->Drain();
    EXPECT_FALSE(failures.contains("40P01")) << "The commits deadlocked";
    EXPECT_EQ(servers[0]->Read([](Transaction& t) { return *t.Integer("SELECT SUM(saves) FROM games"); }), 4);
}

/// Whether the last step that it filled ran on a connection that held an advisory lock.
bool gStepHeldALock = false;

void NoteWhetherTheStepHoldsALock(Transaction& t) {
    gStepHeldALock =
        t.Integer("SELECT COUNT(*) FROM pg_locks WHERE locktype = 'advisory' AND granted AND pid = pg_backend_pid()")
            .value_or(0) > 0;
}

TEST(Store, OnPostgresEachStepRunsOnTheConnectionThatHoldsTheLockOfTheSchemaSoThatTheyEndTogether) {
    if (!OnPostgres()) {
        GTEST_SKIP() << "Only servers on PostgreSQL share a schema";
    }
    // A server killed during a step would otherwise free the lock while its step still ran, and the next server
    // would run the same step beside it.
    const TempDir data;
    gStepHeldALock = false;
    Store store(TestStore(data.Path() / "q.db"), {{1, kFirst[0].Sql, &NoteWhetherTheStepHoldsALock}});
    EXPECT_TRUE(gStepHeldALock);
    EXPECT_EQ(store.SchemaVersion(), 1);
}

TEST(Store, TheLogStaysShortUnderWritesAndReadsThatNeverPause) {
    if (OnPostgres()) {
        GTEST_SKIP() << "PostgreSQL keeps its own log";
    }
    const TempDir data;
    const auto file = data.Path() / "q.db";
    // A log of 16,384 frames, 64 MiB, at most.
    Store store(TestStore(file), {{1, "CREATE TABLE blobs (id INTEGER PRIMARY KEY, body BLOB NOT NULL)"}}, 16'384);
    std::atomic<bool> writing = true;
    std::vector<std::thread> readers;
    for (int n = 0; n < 4; ++n) {
        readers.emplace_back([&] {
            while (writing) {
                store.Read([](Transaction& t) { return t.Integer("SELECT COUNT(*) FROM blobs"); });
            }
        });
    }
    // Some 150 MiB of frames in all, twice what the log may hold.
    const Bytes body(std::size_t{256} << 10, 7);
    for (int n = 0; n < 600; ++n) {
        store.Write([&](Transaction& t) {
            t.Execute("INSERT OR REPLACE INTO blobs (id, body) VALUES (?, ?)", {std::int64_t{n % 8}, body});
        });
    }
    writing = false;
    for (std::thread& reader : readers) {
        reader.join();
    }
    EXPECT_LT(std::filesystem::file_size(file.string() + "-wal"), std::uintmax_t{100} << 20);
    EXPECT_EQ(store.Read([](Transaction& t) { return *t.Integer("SELECT COUNT(*) FROM blobs"); }), 8);
}

/// Writes one thing a commit, each waiting for the last, for `seconds`; how many were committed.
int WriteWithoutAPause(Store& store, std::chrono::milliseconds seconds) {
    int commits = 0;
    const auto until = std::chrono::steady_clock::now() + seconds;
    while (std::chrono::steady_clock::now() < until) {
        store.Write([](Transaction& t) { t.Execute("INSERT INTO things (name) VALUES (?)", {std::string("one")}); });
        ++commits;
    }
    return commits;
}

// The checkpoints beside the writer never see the log wholly copied while commits come without a pause; the writer
// copies what the last one left, so the log starts again from its beginning every checkpoint or so, over the same
// room of its file, rather than lengthening the file at every commit until the log's bound.
TEST(Store, UnderWritesThatNeverPauseTheLogStartsAgainInsideItsFile) {
    if (OnPostgres()) {
        GTEST_SKIP() << "PostgreSQL keeps its own log";
    }
    const TempDir data;
    const auto file = data.Path() / "q.db";
    Store store(TestStore(file), kFirst);
    // Six checkpoints' time.
    const int commits = WriteWithoutAPause(store, std::chrono::milliseconds(3'000));
    // Each commit wrote a frame of 4,120 bytes at least; the file is given 4 MiB at the start.
    const std::uintmax_t written = std::uintmax_t{4'120} * static_cast<std::uintmax_t>(commits);
    EXPECT_GT(written, std::uintmax_t{8} << 20) << "too few commits to tell: " << commits;
    EXPECT_LT(std::filesystem::file_size(file.string() + "-wal"), std::max(written / 2, std::uintmax_t{5} << 20));
    EXPECT_EQ(Count(store), commits);
}

// A process that ends without closing its store leaves the log as it was, its file longer than its frames, part
// zeros given at the start and part older frames written over since: the next start reads every commit and nothing
// more.
TEST(Store, AfterAProcessEndsWithoutClosingItsStoreTheNextReadsEveryCommitOfTheLogStartedAgain) {
    if (OnPostgres()) {
        GTEST_SKIP() << "PostgreSQL keeps its own log";
    }
    const TempDir data;
    const auto file = data.Path() / "q.db";
    const auto told = data.Path() / "commits";
    const pid_t child = fork();
    if (child == 0) {
        // Nothing of the store is closed: no destructor runs.
        auto* store = new Store(TestStore(file), kFirst);
        const int commits = WriteWithoutAPause(*store, std::chrono::milliseconds(1'200));
        std::ofstream(told) << commits;
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    int commits = 0;
    std::ifstream(told) >> commits;
    ASSERT_GT(commits, 0);
    Store store(TestStore(file), kFirst);
    EXPECT_EQ(Count(store), commits);
    EXPECT_EQ(store.Read([](Transaction& t) {
        server::Rows rows = t.Query("PRAGMA integrity_check");
        return rows.executeStep() ? rows.getColumn(0).getString() : std::string();
    }),
              "ok");
}

TEST(Store, AWriteInsideAWriteIsPartOfIt) {
    const TempDir data;
    Store store(TestStore(data.Path() / "q.db"), kFirst);
    store.Write([&](Transaction& t) {
        t.Execute("INSERT INTO things (name) VALUES ('outer')");
        EXPECT_THROW(store.Write([](Transaction& inner) {
            inner.Execute("INSERT INTO things (name) VALUES ('inner')");
            throw std::runtime_error("undone");
        }),
                     std::runtime_error);
        store.Write([](Transaction& inner) { inner.Execute("INSERT INTO things (name) VALUES ('kept')"); });
    });
    EXPECT_EQ(Count(store), 2);
}

// Writes of one commit, each refused at a different point: by the database at its first statement, which goes in one
// round trip with the savepoints before it, or at a later one; inside a write that keeps what came before; before
// any statement. Each is undone alone, and every other write is kept.
TEST(Store, WritesThatTheDatabaseRefusesAtAnyStatementAreUndoneAloneInsideOneCommit) {
    const TempDir data;
    Store store(TestStore(data.Path() / "q.db"), kFirst);
    const auto insert = [](Transaction& t, const std::string& name) {
        t.Execute("INSERT INTO things (name) VALUES (?)", {name});
    };
    const auto refused = [](Transaction& t) { t.Execute("INSERT INTO things (name) VALUES (NULL)"); };
    std::vector<std::function<void(Transaction&)>> writes{
        [&](Transaction& t) { insert(t, "first"); },
        refused,
        [&](Transaction& t) {
            insert(t, "undone");
            refused(t);
        },
        [&](Transaction& t) {
            insert(t, "outer");
            EXPECT_ANY_THROW(store.Write(refused));
            EXPECT_ANY_THROW(store.Write([&](Transaction& inner) {
                insert(inner, "inner undone");
                refused(inner);
            }));
            EXPECT_THROW(store.Write([](Transaction&) { throw std::runtime_error("before any statement"); }),
                         std::runtime_error);
            insert(t, "outer again");
        },
        [](Transaction&) { throw std::runtime_error("before any statement"); },
        [&](Transaction& t) { insert(t, "last"); },
    };
    std::vector<bool> failed(writes.size());
    {
        HeldWriter held(store);
        for (std::size_t i = 0; i < writes.size(); ++i) {
            store.WriteThen(writes[i], [&, i](std::exception_ptr error) { failed[i] = error != nullptr; });
        }
        held.Release();
        store.Drain();
    }
    EXPECT_EQ(failed, (std::vector<bool>{false, true, true, false, true, false}));
    const std::vector<std::string> kept = ThingNamesInOrder(store);
    EXPECT_EQ(kept, (std::vector<std::string>{"first", "outer", "outer again", "last"}));
}

// PostgreSQL slows every session once one transaction has begun more than 64 subtransactions; writes that each take
// savepoints of their own inside theirs are spread over commits that stay below that.
TEST(Store, ACommitOfWritesWithSavepointsOfTheirOwnStaysBelowPostgreSQLsCacheOfSubtransactions) {
    const TempDir data;
    Store store(TestStore(data.Path() / "q.db"), kFirst);
    constexpr int kWrites = 40;
    constexpr int kCachedSubtransactions = 64;
    std::atomic<int> most = 0;
    {
        HeldWriter held(store);
        for (int n = 0; n < kWrites; ++n) {
            store.WriteThen(
                [&, n](Transaction& t) {
                    t.Execute("INSERT INTO things (name) VALUES (?)", {fmt::format("{}", n)});
                    for (int inner = 0; inner < 2; ++inner) {
                        store.Write([&](Transaction& w) {
                            w.Execute("INSERT INTO things (name) VALUES (?)", {fmt::format("{}.{}", n, inner)});
                        });
                    }
                    most = std::max(most.load(), t.Subtransactions());
                },
                [](std::exception_ptr error) { EXPECT_FALSE(error); });
        }
        held.Release();
        store.Drain();
    }
    EXPECT_LT(most, kCachedSubtransactions);
    if (store.OnPostgres()) {
        // Each write's own savepoint and the two inside it, once the first of the commit is in.
        EXPECT_GE(most, 3);
    }
    EXPECT_EQ(Count(store), 3 * kWrites);
}

TEST(Store, AReadSeesOneStateThroughoutAndTheNextReadOnItsConnectionWhatWasCommittedSince) {
    const TempDir data;
    Store store(TestStore(data.Path() / "q.db"), kFirst);
    const auto count = [](Transaction& t) { return *t.Integer("SELECT COUNT(*) FROM things"); };
    store.Read([&](Transaction& t) {
        EXPECT_EQ(count(t), 0);
        store.Write([](Transaction& w) { w.Execute("INSERT INTO things (name) VALUES ('during')"); });
        EXPECT_EQ(count(t), 0);
    });
    // One read at a time, so each takes the connection that the one before it gave back.
    EXPECT_EQ(Count(store), 1);
    EXPECT_ANY_THROW(store.Read([](Transaction& t) { t.Integer("SELECT COUNT(*) FROM nothing_of_that_name"); }));
    store.Write([](Transaction& w) { w.Execute("INSERT INTO things (name) VALUES ('after')"); });
    EXPECT_EQ(Count(store), 2);
    store.Read([](Transaction&) {});
    store.Write([](Transaction& w) { w.Execute("INSERT INTO things (name) VALUES ('last')"); });
    EXPECT_EQ(Count(store), 3);
}

// Reads sent ahead go with the next statement, and each is taken once, by the same statement with the same values;
// inside a write, whose own statements could change their rows, nothing is sent ahead.
TEST(Store, AReadSentAheadGivesItsRowsToTheSameStatementWithTheSameValuesOnce) {
    const TempDir data;
    Store store(TestStore(data.Path() / "q.db"), kFirst);
    store.Write([](Transaction& w) { w.Execute("INSERT INTO things (id, name) VALUES (1, 'ann'), (2, 'bob')"); });
    constexpr std::string_view kNamed = "SELECT name FROM things WHERE id = ?";
    const auto named = [&](Transaction& t, std::int64_t id) {
        Rows rows = t.Query(kNamed, {id});
        return rows.executeStep() ? rows.getColumn(0).getString() : std::string("none");
    };
    // Each statement is prepared on the connection the first time.
    store.Read([&](Transaction& t) {
        t.Integer("SELECT COUNT(*) FROM things");
        named(t, 1);
    });
    const std::int64_t before = store.RoundTrips();
    store.Read([&](Transaction& t) {
        t.Ahead(kNamed, {std::int64_t{1}});
        t.Ahead(kNamed, {std::int64_t{2}});
        EXPECT_EQ(*t.Integer("SELECT COUNT(*) FROM things"), 2);
        EXPECT_EQ(named(t, 2), "bob");
        EXPECT_EQ(named(t, 1), "ann");
        EXPECT_EQ(named(t, 1), "ann") << "asked again, it runs again";
        EXPECT_EQ(named(t, 3), "none");
    });
    if (store.OnPostgres()) {
        // The count with both reads, then the second "ann" and the absent one.
        EXPECT_EQ(store.RoundTrips() - before, 3);
    }
    store.Write([&](Transaction& w) {
        w.Ahead(kNamed, {std::int64_t{1}});
        w.Execute("UPDATE things SET name = 'cat' WHERE id = 1");
        EXPECT_EQ(named(w, 1), "cat");
    });
}

// A read left for the commit (`Transaction::Later`) sees its own write's statements and none after them, in a
// commit that holds several writes, one refused among them; each is given its rows before its write is told how it
// went. On PostgreSQL it goes to the database with the commit, in the same round trip.
TEST(Store, AReadLeftForTheCommitSeesItsOwnWriteAndNoneAfterItAndIsBackBeforeTheWriteIsTold) {
    const TempDir data;
    Store store(TestStore(data.Path() / "q.db"), kFirst);
    constexpr std::string_view kCounted = "SELECT COUNT(*) FROM things";
    const auto insertAndCount = [&](Transaction& t, int n, std::optional<std::int64_t>& counted) {
        counted.reset();
        t.Execute("INSERT INTO things (name) VALUES (?)", {fmt::format("{}", n)});
        t.Later(kCounted, {}, [&counted](Rows& rows) {
            ASSERT_TRUE(rows.executeStep());
            counted = rows.getColumn(0).getInt64();
        });
    };
    constexpr int kWrites = 8;
    constexpr int kRefused = 5;
    std::mutex told;
    std::map<int, std::pair<bool, std::optional<std::int64_t>>> outcomes;
    std::vector<std::optional<std::int64_t>> counts(kWrites);
    {
        HeldWriter held(store);
        for (int n = 0; n < kWrites; ++n) {
            store.WriteThen(
                [&, n](Transaction& t) {
                    insertAndCount(t, n, counts[n]);
                    if (n == kRefused) {
                        throw std::runtime_error("refused");
                    }
                },
                [&, n](std::exception_ptr error) {
                    const std::scoped_lock lock(told);
                    outcomes[n] = {error != nullptr, counts[n]};
                });
        }
        held.Release();
    }
    store.Drain();
    ASSERT_EQ(outcomes.size(), static_cast<std::size_t>(kWrites));
    for (const auto& [n, outcome] : outcomes) {
        EXPECT_EQ(outcome.first, n == kRefused) << n;
        if (n != kRefused) {
            EXPECT_EQ(outcome.second, n < kRefused ? n + 1 : n) << n;
        }
    }
    // Alone, and once its statements are prepared: the insert with the begin, then the count with the commit.
    std::optional<std::int64_t> counted;
    store.Write([&](Transaction& t) { insertAndCount(t, kWrites, counted); });
    const std::int64_t before = store.RoundTrips();
    store.Write([&](Transaction& t) { insertAndCount(t, kWrites + 1, counted); });
    EXPECT_EQ(counted, kWrites + 1);
    if (store.OnPostgres()) {
        EXPECT_EQ(store.RoundTrips() - before, 2);
    }
    // Inside a read it runs at once.
    store.Read([&](Transaction& t) {
        std::optional<std::int64_t> read;
        t.Later(kCounted, {}, [&read](Rows& rows) {
            rows.executeStep();
            read = rows.getColumn(0).getInt64();
        });
        EXPECT_EQ(read, kWrites + 1);
    });
}

// A statement sent later (`Transaction::ExecuteLater`) fails beside another write's statement or the commit, which
// carried it: only its own write is refused, even one that swallowed the failure, and the others of its commit are
// kept. On PostgreSQL a write of such statements and a read left for the commit takes one round trip, the commit's.
TEST(Store, AStatementSentLaterThatFailsRefusesOnlyItsOwnWriteInACommitOfSeveral) {
    const TempDir data;
    Store store(TestStore(data.Path() / "q.db"), kFirst);
    store.Write([](Transaction& t) { t.Execute("INSERT INTO things (id, name) VALUES (1, 'ann')"); });
    constexpr int kWrites = 6;
    // The third sends a row that is there already and goes on as if nothing failed; the fifth does the same and
    // stops there.
    const auto write = [](Transaction& t, int n) {
        t.ExecuteLater("INSERT INTO things (id, name) VALUES (?, ?)",
                       {std::int64_t{n == 2 || n == 4 ? 1 : 10 + n}, fmt::format("{}", n)});
        if (n == 2) {
            try {
                t.Integer("SELECT COUNT(*) FROM things");
            } catch (const std::exception&) {
            }
        }
    };
    std::mutex told;
    std::map<int, bool> refused;
    {
        HeldWriter held(store);
        for (int n = 0; n < kWrites; ++n) {
            store.WriteThen([&write, n](Transaction& t) { write(t, n); },
                            [&, n](std::exception_ptr error) {
                                const std::scoped_lock lock(told);
                                refused[n] = error != nullptr;
                            });
        }
        held.Release();
    }
    store.Drain();
    EXPECT_EQ(refused, (std::map<int, bool>{{0, false}, {1, false}, {2, true}, {3, false}, {4, true}, {5, false}}));
    EXPECT_EQ(ThingNamesInOrder(store), (std::vector<std::string>{"ann", "0", "1", "3", "5"}));
    // Alone, at its commit, it is refused too.
    EXPECT_ANY_THROW(
        store.Write([](Transaction& t) { t.ExecuteLater("INSERT INTO things (id, name) VALUES (1, 'x')"); }));
    EXPECT_EQ(Count(store), 5);

    const auto sendAndCount = [](Transaction& t, std::int64_t id, std::optional<std::int64_t>& counted) {
        t.ExecuteLater("INSERT INTO things (id, name) VALUES (?, 'more')", {id});
        t.Later("SELECT COUNT(*) FROM things", {}, [&counted](Rows& rows) {
            rows.executeStep();
            counted = rows.getColumn(0).getInt64();
        });
    };
    std::optional<std::int64_t> counted;
    store.Write([&](Transaction& t) { sendAndCount(t, 100, counted); });
    const std::int64_t before = store.RoundTrips();
    store.Write([&](Transaction& t) { sendAndCount(t, 101, counted); });
    EXPECT_EQ(counted, 7);
    if (store.OnPostgres()) {
        EXPECT_EQ(store.RoundTrips() - before, 1);
    }
}

// A write that only sends statements later needs no savepoint of its own on PostgreSQL: their failure fails the
// whole commit, which is tried again in parts. A write that throws after sending them, or whose own statement fails
// beside them, is still undone alone.
TEST(Store, WritesThatOnlySendStatementsLaterBeginNoSubtransactionAndAreStillUndoneAlone) {
    const TempDir data;
    Store store(TestStore(data.Path() / "q.db"), kFirst);
    store.Write([](Transaction& t) { t.Execute("INSERT INTO things (id, name) VALUES (1, 'ann')"); });
    enum class Does { SendsLater, SendsLaterThenThrows, SendsLaterThenFailsItself, SendsLaterInsideAnother };
    const std::vector<Does> writes{Does::SendsLater,
                                   Does::SendsLaterThenThrows,
                                   Does::SendsLater,
                                   Does::SendsLaterThenFailsItself,
                                   Does::SendsLaterInsideAnother,
                                   Does::SendsLater};
    std::mutex told;
    std::map<int, bool> refused;
    int lastSubtransactions = -1;
    {
        HeldWriter held(store);
        for (int n = 0; n < static_cast<int>(writes.size()); ++n) {
            store.WriteThen(
                [&, n](Transaction& t) {
                    t.ExecuteLater("INSERT INTO things (id, name) VALUES (?, ?)",
                                   {std::int64_t{10 + n}, fmt::format("{}", n)});
                    switch (writes[n]) {
                        case Does::SendsLater: break;
                        case Does::SendsLaterThenThrows: throw std::runtime_error("refused by its handler");
                        case Does::SendsLaterThenFailsItself:
                            t.Execute("INSERT INTO things (id, name) VALUES (1, 'again')");
                            break;
                        case Does::SendsLaterInsideAnother:
                            store.Write([n](Transaction& w) {
                                w.ExecuteLater("INSERT INTO things (id, name) VALUES (?, 'inner')",
                                               {std::int64_t{100 + n}});
                            });
                            break;
                    }
                    lastSubtransactions = t.Subtransactions();
                },
                [&, n](std::exception_ptr error) {
                    const std::scoped_lock lock(told);
                    refused[n] = error != nullptr;
                });
        }
        held.Release();
    }
    store.Drain();
    EXPECT_EQ(refused, (std::map<int, bool>{{0, false}, {1, true}, {2, false}, {3, true}, {4, false}, {5, false}}));
    EXPECT_EQ(ThingNamesInOrder(store), (std::vector<std::string>{"ann", "0", "2", "4", "5", "inner"}));
    if (store.OnPostgres()) {
        // The savepoint of the write whose own statement failed and the rollback to it, and the last write's own,
        // not yet released: none of the others'.
        EXPECT_EQ(lastSubtransactions, 3);
    }
}

// On PostgreSQL, between the writes of a commit, what one write sent later goes to the database as the next write is
// worked out, so that the database runs it meanwhile; the commit still keeps every write or none.
TEST(Store, OnPostgreSQLAWritesStatementsRunWhileTheNextWriteOfItsCommitIsWorkedOut) {
    if (!OnPostgres()) {
        GTEST_SKIP() << "SQLite runs each statement as it is asked for";
    }
    const TempDir data;
    const server::StoreLocation location = TestStore(data.Path() / "q.db");
    Store store(location, kFirst);
    std::int64_t backend = 0;
    bool ranMeanwhile = false;
    std::optional<std::int64_t> counted;
    {
        HeldWriter held(store);
        store.WriteThen(
            [&](Transaction& t) {
                backend = t.Integer("SELECT pg_backend_pid()").value_or(0);
                t.ExecuteLater("INSERT INTO things (id, name) VALUES (1, 'first')");
            },
            [](std::exception_ptr) {});
        store.WriteThen(
            [&](Transaction& t) {
                // The first write's insert has given the writer's transaction an id of its own, which a transaction
                // takes only once it writes.
                server::PostgresSession other(location.Database);
                ranMeanwhile = WaitUntil(
                    [&] {
                        return other
                            .Run("SELECT 1 FROM pg_locks WHERE pid = ? AND locktype = 'transactionid'", {backend})
                            ->Step();
                    },
                    std::chrono::seconds(5));
                t.ExecuteLater("INSERT INTO things (id, name) VALUES (2, 'second')");
                t.Later("SELECT COUNT(*) FROM things", {}, [&counted](Rows& rows) {
                    rows.executeStep();
                    counted = rows.getColumn(0).getInt64();
                });
            },
            [](std::exception_ptr) {});
        held.Release();
    }
    store.Drain();
    EXPECT_TRUE(ranMeanwhile) << "the first write's insert waited for the commit";
    EXPECT_EQ(counted, 2);
    EXPECT_EQ(Count(store), 2);
}

// A commit whose first writes went to the database ahead of it and that is then undone, as when it meets another
// process's, leaves nothing of them, even where one of them had failed there unseen, and its writes are run again:
// each kept once, but for the one that failed, which alone is refused.
TEST(Store, OnPostgreSQLACommitUndoneAfterItsFirstWritesWentAheadKeepsEachWriteOnce) {
    if (!OnPostgres()) {
        GTEST_SKIP() << "SQLite's commits meet no other process's";
    }
    const TempDir data;
    Store store(TestStore(data.Path() / "q.db"), kFirst);
    constexpr int kWrites = 5;
    std::mutex told;
    std::map<int, bool> refused;
    bool met = false;
    std::int64_t backend = 0;
    {
        HeldWriter held(store);
        for (int n = 0; n < kWrites; ++n) {
            store.WriteThen(
                [&, n](Transaction& t) {
                    if (!std::exchange(met, true)) {
                        // Met at the end of its first try, once every write has run.
                        store.MeetAnotherAtNextCommit();
                        backend = t.Integer("SELECT pg_backend_pid()").value_or(0);
                    }
                    // The third sends a row that the first sent, and fails, unseen until the commit's answers.
                    t.ExecuteLater("INSERT INTO things (id, name) VALUES (?, ?)",
                                   {std::int64_t{n == 2 ? 1 : n + 1}, fmt::format("{}", n)});
                },
                [&, n](std::exception_ptr error) {
                    const std::scoped_lock lock(told);
                    refused[n] = error != nullptr;
                });
        }
        held.Release();
    }
    store.Drain();
    EXPECT_FALSE(store.WillMeetAnother());
    EXPECT_EQ(refused, (std::map<int, bool>{{0, false}, {1, false}, {2, true}, {3, false}, {4, false}}));
    EXPECT_EQ(Count(store), kWrites - 1);
    // The writer's connection was rolled back and serves on, rather than being dropped as one that cannot be.
    std::int64_t after = 0;
    store.Write([&](Transaction& t) {
        after = t.Integer("SELECT pg_backend_pid()").value_or(0);
        t.ExecuteLater("INSERT INTO things (id, name) VALUES (9, 'after')");
    });
    EXPECT_EQ(after, backend);
    EXPECT_EQ(Count(store), kWrites);
}

TEST(Store, AReadCannotWrite) {
    const TempDir data;
    Store store(TestStore(data.Path() / "q.db"), kFirst);
    EXPECT_ANY_THROW(store.Read([](Transaction& t) { t.Execute("INSERT INTO things (name) VALUES ('sneaked')"); }));
    EXPECT_EQ(Count(store), 0);
}

TEST(Store, AFailedStepRollsBackAndTheFileStaysAtTheLastGoodVersion) {
    const TempDir data;
    const auto file = data.Path() / "q.db";
    const std::vector<Migration> broken{kFirst[0], {2, "ALTER TABLE things ADD COLUMN x INTEGER; SELECT nonsense()"}};
    EXPECT_ANY_THROW(Store(TestStore(file), broken));
    Store store(TestStore(file), kBoth);
    EXPECT_EQ(store.SchemaVersion(), 2);
}

}  // namespace
}  // namespace quorvel::test
