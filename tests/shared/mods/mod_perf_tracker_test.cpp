#include "shared/mods/context/mod_perf_tracker.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "shared/foundation/time/clock.hpp"

namespace quorvel::mods {
namespace {

TEST(ModPerfTracker, ReportsEachModByTheTimeItSpent) {
    ModPerfTracker tracker("SPGame");
    EXPECT_EQ(tracker.ToString(), "SPGame: ");
    ManualClock clock;
    const auto run = [&](int mod, const char* function, double milliseconds) {
        tracker.FunctionStart(ModIDType(mod), function);
        clock.Advance(TimeSpan::FromMilliseconds(milliseconds));
        tracker.FunctionEnd(ModIDType(mod), function);
    };
    run(8, "Server_Created", 4);
    run(7, "Server_AdvanceTurn_End", 3);
    run(7, "Server_AdvanceTurn_End", 5.7);
    EXPECT_EQ(tracker.ToString(), "SPGame: 7 invoked 2 times and spent 8ms\n8 invoked 1 times and spent 4ms");

    EXPECT_THROW(tracker.FunctionEnd(ModIDType(8), "Server_Created"), std::logic_error);
    tracker.FunctionStart(ModIDType(8), "Server_StartGame");
    EXPECT_THROW(tracker.FunctionEnd(ModIDType(8), "Server_Created"), std::logic_error);
    EXPECT_THAT(tracker.ToString(), testing::HasSubstr("\n\n8 in-progress: Server_StartGame since "));
}

}  // namespace
}  // namespace quorvel::mods
