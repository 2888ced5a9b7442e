/*
 * Checks that pool work runs off the main thread while its results, failures included, wait there
 * until RunPosted.
 */
#include <atomic>

#include <gmock/gmock.h>

#include "engine/platform/main_thread.hpp"
#include "engine/services/thread_pool.hpp"

namespace quorvel::engine {
namespace {

using namespace std::chrono_literals;

TEST(ThreadPool, WorksAsideAndReportsOnTheMainThread) {
    const auto main = std::this_thread::get_id();
    std::atomic<int> workedAside = 0;
    std::vector<int> reported;
    {
        // Leaving the block waits for all three jobs, so the count is final right after it. A
        // single worker keeps the reports in order.
        ThreadPool pool(1);
        for (int i = 0; i < 3; ++i) {
            const auto work = [&, i] {
                workedAside += std::this_thread::get_id() != main;
                if (i == 1) {
                    throw std::domain_error("failed");
                }
            };
            pool.Run(work, [&, i] { reported.push_back(i); });
        }
    }
    EXPECT_EQ(workedAside, 3);
    EXPECT_TRUE(reported.empty());
    // The failure of job 1 is thrown here in place of its report; what was posted behind it stays
    // queued for the next call.
    EXPECT_THROW(MainThread::RunPosted(), std::domain_error);
    MainThread::RunPosted();
    EXPECT_THAT(reported, testing::ElementsAre(0, 2));
}

TEST(MainThread, APostWakesTheLoopAndWhatItPostsWaitsItsTurn) {
    int ran = 0;
    const std::jthread poster([&] {
        // Posted once the loop already waits, which is what must wake it.
        std::this_thread::sleep_for(100ms);
        MainThread::Post([&] { MainThread::Post([&] { ++ran; }); });
    });
    while (!MainThread::HasPosted()) {
        // The long wait turns a post that fails to wake the loop into an obvious hang.
        MainThread::Wait(1h);
    }
    MainThread::RunPosted();
    EXPECT_EQ(ran, 0);
    MainThread::RunPosted();
    EXPECT_EQ(ran, 1);
}

}  // namespace
}  // namespace quorvel::engine
