#include "shared/mods/context/mod_perf_tracker.hpp"

#include <string>
#include <tuple>
#include <vector>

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

// Its owner takes what was booked since it last took, while the report goes on counting everything.
TEST(ModPerfTracker, HandsOnOnlyWhatWasBookedSinceItLastDid) {
    ModPerfTracker tracker("Game 5");
    ManualClock clock;
    const auto run = [&](int mod, const char* function, double milliseconds) {
        tracker.FunctionStart(ModIDType(mod), function);
        clock.Advance(TimeSpan::FromMilliseconds(milliseconds));
        tracker.FunctionEnd(ModIDType(mod), function);
    };
    const auto taken = [&] {
        std::vector<std::tuple<int, std::string, double, int>> flat;
        for (const auto& [mod, functions] : tracker.TakeBooked()) {
            for (const auto& [name, data] : functions) {
                flat.emplace_back(mod.GetValue(), name, data.TimeSpent, data.TimesInvoked);
            }
        }
        return flat;
    };
    EXPECT_TRUE(taken().empty());
    run(7, "Server_AdvanceTurn_End", 3);
    run(8, "Server_Created", 2);
    run(7, "Server_AdvanceTurn_End", 4);
    EXPECT_THAT(taken(), testing::ElementsAre(std::tuple(7, "Server_AdvanceTurn_End", 7.0, 2),
                                              std::tuple(8, "Server_Created", 2.0, 1)));
    EXPECT_TRUE(taken().empty());
    run(7, "Server_AdvanceTurn_End", 1);
    // One that is still running is booked once it ends.
    tracker.FunctionStart(ModIDType(8), "Server_StartGame");
    EXPECT_THAT(taken(), testing::ElementsAre(std::tuple(7, "Server_AdvanceTurn_End", 1.0, 1)));
    tracker.FunctionEnd(ModIDType(8), "Server_StartGame");
    EXPECT_THAT(taken(), testing::ElementsAre(std::tuple(8, "Server_StartGame", 0.0, 1)));
    EXPECT_THAT(tracker.ToString(), testing::StartsWith("Game 5: 7 invoked 3 times and spent 8ms\n8 invoked 2 times"));
}

}  // namespace
}  // namespace quorvel::mods
