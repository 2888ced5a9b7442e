// A full disk takes the store's writes away for as long as it is full and no longer: each write meanwhile is refused
// with an error that says why and keeps nothing of itself, none that was acknowledged is lost, and the room that the
// operator frees goes to the writes rather than to the log.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "server/store/store.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/protocol/requests/profile_requests.hpp"
#include "tests/server/server_fixture.hpp"
#include "tests/server/small_disk.hpp"
#include "tests/support/game_server/test_database.hpp"
#include "tests/support/paths.hpp"
#include "tests/support/waiting.hpp"

namespace quorvel::test {
namespace {

using server::Store;
using server::Transaction;
using testing::HasSubstr;

const std::vector<server::Migration> kBlobs{{1, "CREATE TABLE blobs (id INTEGER PRIMARY KEY, body BLOB NOT NULL)"}};
/// A row of a page, nearly, so that the rows kept measure the room they take.
const Bytes kBody(std::size_t{3'900}, 7);
constexpr std::uintmax_t kMiB = std::uintmax_t{1} << 20;

/// Writes a row at a time, as players would, and keeps count of those acknowledged.
class Writer {
public:
    explicit Writer(Store& store) : _store(store) {}

    /// Writes until the disk has refused every write for a while, long enough for the store to have found all the
    /// room that it can find by itself, and tells how many rows it kept meanwhile.
    int UntilFull() {
        using Clock = std::chrono::steady_clock;
        constexpr auto kRefusedFor = std::chrono::milliseconds(2'000);
        int kept = 0;
        std::optional<Clock::time_point> refusedSince;
        while (!refusedSince || Clock::now() - *refusedSince < kRefusedFor) {
            if (WriteOne()) {
                ++kept;
                refusedSince.reset();
            } else {
                refusedSince = refusedSince.value_or(Clock::now());
                // Full is only full if it stays so for a while: the next try is spaced, not hurried.
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        return kept;
    }

    /// Writes one row, and tells whether it was kept. A refusal must say that the disk is full.
    bool WriteOne() {
        const std::int64_t id = _next++;
        try {
            _store.Write([&](Transaction& t) { t.Execute("INSERT INTO blobs (id, body) VALUES (?, ?)", {id, kBody}); });
            Acknowledged.insert(id);
            return true;
        } catch (const ServerException& refused) {
            EXPECT_EQ(refused.ErrorType, ErrorTypes::TransactionRetryTimeout);
            EXPECT_THAT(refused.ExtraInfo.value_or(""), HasSubstr("disk is full"));
        } catch (const std::exception& failure) {
            ADD_FAILURE() << "A write failed for a full disk with no word of it: " << failure.what();
        }
        return false;
    }

    std::set<std::int64_t> Acknowledged;

private:
    Store& _store;
    std::int64_t _next = 0;
};

std::set<std::int64_t> Kept(Store& store) {
    return store.Read([](Transaction& t) {
        std::set<std::int64_t> ids;
        auto rows = t.Query("SELECT id FROM blobs");
        while (rows.executeStep()) {
            ids.insert(rows.getColumn(0).getInt64());
        }
        return ids;
    });
}

TEST(FullDisk, WritesAreRefusedClearlyWhileItIsFullAndComeBackByThemselvesWithTheRoomFreed) {
    if (OnPostgres()) {
        GTEST_SKIP() << "The small disk is SQLite's; PostgreSQL's server keeps its files on its own disk";
    }
    const TempDir data;
    const auto file = data.Path() / "q.db";
    constexpr std::uintmax_t kSize = 4 * kMiB;
    SmallDisk disk(data.Path(), kSize);
    std::set<std::int64_t> acknowledged;
    {
        Store store(file, kBlobs);
        Writer writer(store);
        // The rows fill the disk, each write refused meanwhile with a word of it.
        writer.UntilFull();
        EXPECT_GT(disk.Refused(), 0);

        // The operator frees two megabytes; nobody tells the server, and its writes come back within seconds. The
        // log, which still held a copy of each row and more, first reaches the file in the room freed, and then
        // gives its own room to the rows and to the reserve that the store keeps for the log, a quarter of the disk
        // here: the rows take nearly all that was freed.
        constexpr std::uintmax_t kFreed = 2 * kMiB;
        disk.Resize(kSize + kFreed);
        ASSERT_TRUE(WaitUntil([&] { return writer.WriteOne(); })) << "The writes never came back";
        const int moreRows = 1 + writer.UntilFull();
        EXPECT_GT(static_cast<double>(moreRows) * 4'096, 0.9 * static_cast<double>(kFreed));
        EXPECT_EQ(Kept(store), writer.Acknowledged);
        acknowledged = writer.Acknowledged;
    }
    // What was acknowledged is in the file, and nothing that was refused.
    disk.Resize(kSize * 4);
    Store again(file, kBlobs);
    EXPECT_EQ(Kept(again), acknowledged);
}

// Writers as fast as they are answered, with reads beside them, fill a small disk with the log as much as with rows.
// The log's room is the store's own to give back: once they stop, writes come back with nobody freeing any room.
TEST(FullDisk, WritesComeBackByThemselvesWhenTheLogFilledTheDisk) {
    if (OnPostgres()) {
        GTEST_SKIP() << "The small disk is SQLite's; PostgreSQL's server keeps its files on its own disk";
    }
    const TempDir data;
    SmallDisk disk(data.Path(), 16 * kMiB);
    Store store(data.Path() / "q.db", kBlobs);
    std::atomic<bool> full = false;
    std::atomic<std::int64_t> next = 1'000'000;
    std::vector<std::thread> crowd;
    for (int i = 0; i < 4; ++i) {
        crowd.emplace_back([&] {
            while (!full) {
                try {
                    store.Write([&](Transaction& t) {
                        t.Execute("INSERT INTO blobs (id, body) VALUES (?, ?)", {next++, kBody});
                    });
                } catch (const ServerException&) {
                    full = true;
                }
            }
        });
        // Readers that never pause keep the log from starting again by itself.
        crowd.emplace_back([&] {
            while (!full) {
                (void)Kept(store);
            }
        });
    }
    for (std::thread& one : crowd) {
        one.join();
    }
    Writer writer(store);
    const auto stopped = std::chrono::steady_clock::now();
    while (!writer.WriteOne()) {
        ASSERT_LT(std::chrono::steady_clock::now() - stopped, std::chrono::seconds(10))
            << "The writes never came back, with the file at " << std::filesystem::file_size(data.Path() / "q.db")
            << " bytes and the log at " << std::filesystem::file_size(data.Path() / "q.db-wal");
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

/// The words of a failure, and whether it was a `ServerException`.
std::pair<bool, std::string> Told(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const ServerException& refused) {
        return {true, refused.ExtraInfo.value_or("")};
    } catch (const std::exception& failure) {
        return {false, failure.what()};
    }
}

// A socket's write is answered inside the commit that keeps it, and a write of its handler runs there in a savepoint:
// one that finds no room before the commit does, because it holds more than SQLite keeps in memory, is told the same
// as a write that waits for its commit, and so is the commit.
TEST(FullDisk, AWriteInsideACommitIsToldTheDiskIsFullAsAQueuedWriteIs) {
    if (OnPostgres()) {
        GTEST_SKIP() << "The small disk is SQLite's; PostgreSQL's server keeps its files on its own disk";
    }
    const TempDir data;
    SmallDisk disk(data.Path(), std::uintmax_t{1} << 30);
    Store store(data.Path() / "q.db", kBlobs);
    disk.Resize(disk.Used() + kMiB);
    // Past the few megabytes of pages that SQLite holds before it writes them out.
    const Bytes large(std::size_t{16} * kMiB, 7);
    std::exception_ptr inside;
    std::promise<std::exception_ptr> committed;
    store.WriteThen(
        [&](Transaction&) {
            try {
                store.Write([&](Transaction& t) { t.Execute("INSERT INTO blobs (body) VALUES (?)", {large}); });
            } catch (...) {
                inside = std::current_exception();
            }
        },
        [&](std::exception_ptr error) { committed.set_value(error); });
    const std::exception_ptr outcome = committed.get_future().get();
    ASSERT_TRUE(inside);
    EXPECT_THAT(Told(inside), testing::Pair(true, HasSubstr("disk is full")));
    ASSERT_TRUE(outcome);
    EXPECT_THAT(Told(outcome), testing::Pair(true, HasSubstr("disk is full")));
    EXPECT_GT(disk.Refused(), 0);
}

/// Over which a player's requests come: a post, or the socket that the game keeps open.
enum class Path { Post, Socket };

class ServerOnAFullDisk : public ServerTest, public testing::WithParamInterface<Path> {};

// A player is told that the server's disk is full, and no more, for as long as it is; reads go on meanwhile; and the
// same request is kept once there is room, with nobody restarting the server. A socket's player is told the same as a
// post's.
TEST_P(ServerOnAFullDisk, APlayerIsToldTheDiskIsFullAndTheChangeIsKeptOnceThereIsRoom) {
    if (OnPostgres()) {
        GTEST_SKIP() << "The small disk is SQLite's; PostgreSQL's server keeps its files on its own disk";
    }
    constexpr std::uintmax_t kRoomy = std::uintmax_t{1} << 30;
    SmallDisk disk(Data.Path(), kRoomy);
    // The store opens its file through the small disk.
    Restart();
    const Account ann = MakeAccount("ann@example.org", "Ann");
    std::optional<SocketClient> socket;
    if (GetParam() == Path::Socket) {
        socket.emplace(Port(), ann.Cookie());
    }
    const auto saveBio = [&](const std::string& bio) {
        const auto ask = [&](auto& client) {
            return client.Ask(Message::StoreProfileDataAsync, ann.Login(), std::optional(bio),
                              std::optional<std::string>(), std::optional<std::string>(), true, true);
        };
        return socket ? ask(*socket) : ask(*Client);
    };
    const auto bio = [&] {
        return Client->Ask(Message::GetFullProfileAsync, ann.Login(), ann.ID).Require().Bio.value_or("");
    };

    disk.Resize(disk.Used());
    const auto refused = saveBio("Written while the disk was full");
    ASSERT_TRUE(refused.Is(ErrorTypes::TransactionRetryTimeout));
    EXPECT_THAT(refused.Error->ExtraInfo.value_or(""), HasSubstr("disk is full"));
    EXPECT_EQ(bio(), "") << "read while the disk is full, and nothing of the refused change";

    disk.Resize(kRoomy);
    ASSERT_TRUE(WaitUntil([&] { return !saveBio("Kept once there was room").Error; })) << "The writes never came back";
    EXPECT_EQ(bio(), "Kept once there was room");
}

INSTANTIATE_TEST_SUITE_P(Paths, ServerOnAFullDisk, testing::Values(Path::Post, Path::Socket),
                         [](const testing::TestParamInfo<Path>& path) {
                             return path.param == Path::Post ? "Post" : "Socket";
                         });

}  // namespace
}  // namespace quorvel::test
