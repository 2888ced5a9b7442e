#include <stdexcept>
#include <thread>
#include <utility>

#include <gmock/gmock.h>
#include <sched.h>

#include "server/net/server_core.hpp"
#include "tests/server/server_fixture.hpp"

// Long work that nobody waits for, such as painting pictures, runs on a thread that gives way to the threads that
// answer requests, so that it cannot hold up a round of them on a process of one core.

namespace quorvel::test {
namespace {

using BehindRequests = ServerTest;

TEST_F(BehindRequests, WorkRunsOnAThreadThatGivesWayAndHandsBackWhatItReturnedOrThrew) {
    const int callersClass = sched_getscheduler(0);
    const auto [thread, schedulingClass] =
        Core().RunBehind([] { return std::pair(std::this_thread::get_id(), sched_getscheduler(0)); });
    EXPECT_NE(thread, std::this_thread::get_id());
    EXPECT_EQ(schedulingClass, SCHED_IDLE);
    // The thread's own class alone: the caller's, and with it the process's other threads', stays as it was.
    EXPECT_EQ(sched_getscheduler(0), callersClass);
    EXPECT_NE(callersClass, SCHED_IDLE);

    EXPECT_THROW(Core().RunBehind([]() -> int { throw std::runtime_error("painting failed"); }), std::runtime_error);
    // A failure leaves the thread to the next work.
    EXPECT_EQ(Core().RunBehind([] { return 7; }), 7);
}

}  // namespace
}  // namespace quorvel::test
