#include "server/store/checkpoint_pace.hpp"

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/paths.hpp"
#include "tests/support/waiting.hpp"

namespace quorvel::test {
namespace {

using server::CheckpointPace;

/// Rows of a page each, so that every row's commit logs a page of its own.
constexpr int kPacedRows = 96;
constexpr int kPacedRowBytes = 3'000;

/// A database in the log's mode, as the store keeps it, with `kPacedRows` rows committed one by one and all of them
/// still in the log only.
SQLite::Database LoggedDatabase(const std::filesystem::path& file) {
    SQLite::Database db(file.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec("PRAGMA journal_mode = WAL");
    db.exec("PRAGMA synchronous = FULL");
    db.exec("PRAGMA wal_autocheckpoint = 0");
    return db;
}

void FillTheLog(SQLite::Database& db) {
    db.exec("CREATE TABLE rows (id INTEGER PRIMARY KEY, body BLOB NOT NULL)");
    for (int n = 0; n < kPacedRows; ++n) {
        const std::string body(kPacedRowBytes, static_cast<char>('A' + n % 26));
        SQLite::Statement insert(db, "INSERT INTO rows (id, body) VALUES (?, ?)");
        insert.bind(1, n);
        insert.bind(2, body.data(), static_cast<int>(body.size()));
        insert.exec();
    }
}

std::int64_t Integer(SQLite::Database& db, const std::string& sql) {
    SQLite::Statement query(db, sql);
    EXPECT_TRUE(query.executeStep());
    return query.getColumn(0).getInt64();
}

std::string IntegrityOf(const std::filesystem::path& file) {
    SQLite::Database db(file.string(), SQLite::OPEN_READWRITE);
    SQLite::Statement check(db, "PRAGMA integrity_check");
    return check.executeStep() ? check.getColumn(0).getString() : std::string();
}

/// What every row holds: its length and its letter, as `FillTheLog` wrote them.
bool EveryRowAsWritten(SQLite::Database& db) {
    return Integer(db, fmt::format("SELECT COUNT(*) FROM rows WHERE length(body) = {} AND "
                                   "substr(CAST(body AS TEXT), {}, 1) = char(65 + id % 26)",
                                   kPacedRowBytes, kPacedRowBytes)) == kPacedRows;
}

/// Holds a checkpoint at its first wait until let go.
struct HeldAtFirstWait {
    std::mutex Mutex;
    std::condition_variable Changed;
    bool Waiting = false;
    bool LetGo = false;

    void Wait() {
        std::unique_lock lock(Mutex);
        Waiting = true;
        Changed.notify_all();
        Changed.wait(lock, [&] { return LetGo; });
    }
    void AwaitWaiting() {
        std::unique_lock lock(Mutex);
        Changed.wait(lock, [&] { return Waiting; });
    }
    void Release() {
        const std::scoped_lock lock(Mutex);
        LetGo = true;
        Changed.notify_all();
    }
};

// While a paced checkpoint waits between two pieces, the writer commits and a reader reads without waiting for it,
// neither of them allowed to wait at all; then it copies the rest, a piece at a time, and the file holds every row.
TEST(CheckpointPace, ACheckpointWaitsBetweenPiecesAndHoldsUpNoCommitNorReadMeanwhile) {
    const TempDir data;
    const auto file = data.Path() / "q.db";
    SQLite::Database writer = LoggedDatabase(file);
    FillTheLog(writer);
    SQLite::Database reader(file.string(), SQLite::OPEN_READONLY);

    HeldAtFirstWait held;
    int pages = 0;
    int waits = 0;
    int copied = -1;
    std::thread checkpointing([&] {
        SQLite::Database db(file.string(), SQLite::OPEN_READWRITE, 0, CheckpointPace::FileLayer());
        int waited = 0;
        const CheckpointPace pace({.Pages = 16, .Wait = [&] {
                                       if (waited++ == 0) {
                                           held.Wait();
                                       }
                                   }});
        SQLite::Statement checkpoint(db, "PRAGMA wal_checkpoint(PASSIVE)");
        if (checkpoint.executeStep() && checkpoint.getColumn(0).getInt() == 0) {
            copied = checkpoint.getColumn(2).getInt();
        }
        pages = pace.Pages();
        waits = pace.Waits();
    });
    held.AwaitWaiting();
    writer.exec(fmt::format("INSERT INTO rows (id, body) VALUES ({}, zeroblob(1))", kPacedRows));
    EXPECT_EQ(Integer(reader, "SELECT COUNT(*) FROM rows"), kPacedRows + 1);
    held.Release();
    checkpointing.join();

    // Every row's page and those of the table's tree, each written once: the log held more frames than pages.
    EXPECT_GT(pages, kPacedRows);
    EXPECT_EQ(waits, pages / 16);
    // It copied what the log held as it began, and not the commit made meanwhile, which the next one copies.
    EXPECT_GT(copied, kPacedRows);
    SQLite::Statement next(writer, "PRAGMA wal_checkpoint(PASSIVE)");
    ASSERT_TRUE(next.executeStep());
    EXPECT_EQ(next.getColumn(0).getInt(), 0);
    EXPECT_GT(next.getColumn(1).getInt(), copied);
    EXPECT_EQ(next.getColumn(2).getInt(), next.getColumn(1).getInt());
    EXPECT_TRUE(EveryRowAsWritten(writer));
    EXPECT_EQ(IntegrityOf(file), "ok");
}

// A checkpoint told to hurry copies the rest without waiting; one on a thread without a pace, or on a connection of
// SQLite's own layer, is never paced, whatever pace another thread keeps.
TEST(CheckpointPace, OnlyAPacedThreadsCheckpointsOnThePacedLayerWaitAndOnlyUntilTheyHurry) {
    struct Case {
        const char* Name;
        bool PacedLayer;
        bool PaceOnThisThread;
        bool Hurry;
        bool Waits;
    };
    for (const Case& each : {Case{"paced", true, true, false, true}, Case{"hurried", true, true, true, false},
                             Case{"another thread's pace", true, false, false, false},
                             Case{"SQLite's own layer", false, true, false, false}}) {
        SCOPED_TRACE(each.Name);
        const TempDir data;
        const auto file = data.Path() / "q.db";
        // Open throughout: the last connection to close would copy the log itself.
        SQLite::Database writer = LoggedDatabase(file);
        FillTheLog(writer);
        std::atomic<int> waits = 0;
        std::atomic<int> asked = 0;
        const CheckpointPace::Steps steps{.Pages = 8,
                                          .Wait = [&] { ++waits; },
                                          .Hurry =
                                              [&] {
                                                  ++asked;
                                                  return each.Hurry;
                                              }};
        // The other thread's pace lives through this thread's checkpoint.
        std::mutex mutex;
        std::condition_variable changed;
        bool paced = false;
        bool done = false;
        std::thread other;
        std::optional<CheckpointPace> here;
        if (each.PaceOnThisThread) {
            here.emplace(steps);
        } else {
            other = std::thread([&] {
                const CheckpointPace there(steps);
                std::unique_lock lock(mutex);
                paced = true;
                changed.notify_all();
                changed.wait(lock, [&] { return done; });
            });
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return paced; });
        }
        SQLite::Database db(file.string(), SQLite::OPEN_READWRITE, 0,
                            each.PacedLayer ? CheckpointPace::FileLayer() : "");
        db.exec("PRAGMA wal_checkpoint(TRUNCATE)");
        if (other.joinable()) {
            {
                const std::scoped_lock lock(mutex);
                done = true;
            }
            changed.notify_all();
            other.join();
        }
        if (each.Waits) {
            EXPECT_GE(waits, kPacedRows / 8);
        } else {
            EXPECT_EQ(waits, 0);
        }
        // A hurried checkpoint asks once, then copies the rest.
        EXPECT_EQ(asked, each.Hurry ? 1 : each.Waits ? waits.load() : 0);
        // Copied whole: the log is empty, and the file alone holds every row.
        EXPECT_EQ(std::filesystem::file_size(file.string() + "-wal"), 0U);
        EXPECT_TRUE(EveryRowAsWritten(db));
        EXPECT_EQ(IntegrityOf(file), "ok");
    }
}

// A process that ends between two pieces of a checkpoint has written some pages into the file and not synced it:
// the log still holds every commit, and the next opening reads them all.
TEST(CheckpointPace, AProcessThatEndsBetweenTwoPiecesLosesNothing) {
    const TempDir data;
    const auto file = data.Path() / "q.db";
    const auto waiting = data.Path() / "waiting";
    const pid_t child = fork();
    if (child == 0) {
        SQLite::Database writer = LoggedDatabase(file);
        FillTheLog(writer);
        SQLite::Database db(file.string(), SQLite::OPEN_READWRITE, 0, CheckpointPace::FileLayer());
        int waited = 0;
        const CheckpointPace pace({.Pages = 16, .Wait = [&] {
                                       // Halfway through the table's pages.
                                       if (++waited == 3) {
                                           std::ofstream(waiting) << "waiting";
                                           while (true) {
                                               pause();
                                           }
                                       }
                                   }});
        db.exec("PRAGMA wal_checkpoint(PASSIVE)");
        _exit(1);
    }
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(waiting); }, std::chrono::seconds(30)))
        << "the checkpoint never reached its third wait";
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    SQLite::Database db(file.string(), SQLite::OPEN_READWRITE);
    EXPECT_TRUE(EveryRowAsWritten(db));
    EXPECT_EQ(Integer(db, "SELECT COUNT(*) FROM rows"), kPacedRows);
    EXPECT_EQ(IntegrityOf(file), "ok");
}

}  // namespace
}  // namespace quorvel::test
