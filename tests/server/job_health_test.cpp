#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include <gmock/gmock.h>

#include "server/net/server_core.hpp"
#include "server/store/leases.hpp"
#include "server/store/store.hpp"
#include "shared/protocol/requests/pushed_messages.hpp"
#include "tests/server/server_fixture.hpp"
#include "tests/support/game_server/test_database.hpp"

// A job that a process runs by its lease and that keeps failing is told at `/health`, and its lease goes to a process
// that may run it.

namespace quorvel::test {
namespace {

using namespace std::chrono_literals;

constexpr auto kTooLong = 1500ms;
const std::string kJob = "failing job";

bool Within(std::chrono::milliseconds wait, const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + wait;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

class JobHealth : public ServerTest {
protected:
    JobHealth() {
        Settings.JobFailingTooLong = kTooLong;
        Restart();
        Core().Every(kJob, 50ms, "The failing job failed", [this] {
            ++Attempts;
            if (Failing) {
                throw std::runtime_error("made to fail");
            }
        });
    }

    std::string Health() {
        const auto answer = Client->Get("/health");
        return fmt::format("{} {}", answer.Status, std::string(answer.Body.begin(), answer.Body.end()));
    }

    std::atomic<bool> Failing = true;
    std::atomic<int> Attempts = 0;
};

TEST_F(JobHealth, AJobThatKeepsFailingIsToldAtHealthAndItsLeaseGoesToAnotherProcessUntilItRunsAgain) {
    ASSERT_TRUE(Within(5s, [&] { return Attempts > 0; })) << "The job never ran";
    // Failures shorter than the bound, such as those of a database that restarts, are not told.
    EXPECT_EQ(Health(), "200 Serving");

    ASSERT_TRUE(Within(kTooLong + 5s, [&] { return !Core().FailingJobs().empty(); }));
    const auto failing = Core().FailingJobs();
    ASSERT_EQ(failing.size(), 1U);
    EXPECT_EQ(failing[0].Job, kJob);
    EXPECT_GE(failing[0].For, kTooLong);
    EXPECT_THAT(Health(),
                testing::AllOf(testing::StartsWith("503 Jobs fail: failing job for "), testing::EndsWith(" s")));

    // Another process of the farm takes the lease that this one let go, and this one runs the job no more.
    server::Store otherStore(TestStore(Data.Path() / "quorvel.db"));
    server::Leases other(otherStore, false);
    other.Want(kJob);
    other.Renew();
    ASSERT_TRUE(other.Holds(kJob));
    // A step that had begun before the lease went may still end.
    std::this_thread::sleep_for(200ms);
    const int attempts = Attempts;
    std::this_thread::sleep_for(kTooLong + 500ms);
    EXPECT_EQ(Attempts, attempts);
    other.Renew();
    ASSERT_TRUE(other.Holds(kJob));

    // Once the other gives it back, this process takes it up again, and a step that succeeds ends the failure.
    Failing = false;
    other.GiveBack();
    EXPECT_TRUE(Within(5s, [&] { return Attempts > attempts && Core().FailingJobs().empty(); }));
    EXPECT_EQ(Health(), "200 Serving");
}

// Each process sends its own pushes to the others, so no lease goes: while they cannot go out, `/health` says so
// for as long as that lasts, and the balancer sends the players elsewhere.
TEST_F(JobHealth, PushesThatCannotGoOutToTheOtherProcessesAreToldUntilTheyDo) {
    if (!OnPostgres()) {
        GTEST_SKIP() << "pushes go between processes only on PostgreSQL";
    }
    Failing = false;
    // Longer than a notice holds, so that it goes through the table of long pushes, which a test can make refuse it.
    const Bytes longPush = Message::HandleGenericDown.Frame(std::string(30'000, 'x'));
    // The relay makes the table as it first sends a push.
    const auto framesKept = [&]() -> std::int64_t {
        try {
            return Core().Db.Read(
                [](server::Transaction& db) { return *db.Integer("SELECT COUNT(*) FROM push_frames"); });
        } catch (const std::exception&) {
            return -1;
        }
    };
    const auto refusing = [&](bool refuse) {
        Core().Db.Write([refuse](server::Transaction& db) {
            db.Execute(refuse ? "ALTER TABLE push_frames ADD CONSTRAINT refused_by_test CHECK (frame = '') NOT VALID"
                              : "ALTER TABLE push_frames DROP CONSTRAINT refused_by_test");
        });
    };
    Core().Sockets.Push("ChatRoom_0", longPush);
    ASSERT_TRUE(Within(5s, [&] { return framesKept() == 1; })) << "the first push never went out";
    ASSERT_TRUE(Within(5s, [&] { return Core().FailingJobs().empty(); }));

    refusing(true);
    Core().Sockets.Push("ChatRoom_0", longPush);
    ASSERT_TRUE(Within(kTooLong + 5s, [&] { return !Core().FailingJobs().empty(); }));
    EXPECT_EQ(Core().FailingJobs().at(0).Job, server::ServerCore::kPushesJob);
    EXPECT_THAT(Health(), testing::StartsWith("503 Jobs fail: pushes for "));
    // Past the time for which a job whose lease went is told, since nobody else sends them.
    std::this_thread::sleep_for(kTooLong + 500ms);
    EXPECT_THAT(Health(), testing::StartsWith("503 Jobs fail: pushes for "));

    // The push that waited goes out once it can, and ends the failure.
    refusing(false);
    EXPECT_TRUE(Within(5s, [&] { return framesKept() == 2 && Core().FailingJobs().empty(); }));
    EXPECT_EQ(Health(), "200 Serving");
}

}  // namespace
}  // namespace quorvel::test
