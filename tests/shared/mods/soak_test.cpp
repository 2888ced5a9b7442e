#include <gtest/gtest.h>

#include "shared/mods/context/mod_context.hpp"
#include "shared/server/local/local_host.hpp"
#include "tests/support/server/soak.hpp"

// A long run, split over three processes: tools/scripts/soak-games 10000.
namespace quorvel::test {
namespace {

TEST(Soak, GamesUnderAnythingAPlayerCanSetReplayFromTheirSavesAndKeepTheFog) {
    LocalHost& host = LocalHost::Current();
    host.CreateModContext = mods::CreateModContext;
    host.ModLogHandlerOpt = [](ModIDType, const std::string&) {};
    LoadOurMods();
    const SoakCounts counts = SoakEverySetting(30);
    host.ModCache.clear();
    host.CreateModContext = nullptr;
    host.ModLogHandlerOpt = nullptr;
    EXPECT_EQ(counts.Failures, 0);
    EXPECT_GE(counts.Ended * 2, counts.Games) << "Most games should end by themselves";
}

}  // namespace
}  // namespace quorvel::test
