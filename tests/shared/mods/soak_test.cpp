#include "tests/support/authority/soak.hpp"

#include <gtest/gtest.h>

#include "shared/authority/local/local_host.hpp"
#include "shared/mods/context/mod_context.hpp"

// A long run, split over three processes: tools/scripts/soak-games 10000.
namespace quorvel::test {
namespace {

struct Soak : testing::Test {
    Soak() {
        LocalHost& host = LocalHost::Current();
        host.CreateModContext = mods::CreateModContext;
        host.ModLogHandlerOpt = [](ModIDType, const std::string&) {};
        LoadOurMods();
    }
    ~Soak() override {
        LocalHost& host = LocalHost::Current();
        host.ModCache.clear();
        host.CreateModContext = nullptr;
        host.ModLogHandlerOpt = nullptr;
    }
};

TEST_F(Soak, GamesUnderAnythingAPlayerCanSetReplayFromTheirSavesAndKeepTheFog) {
    const SoakCounts counts = SoakEverySetting(30);
    EXPECT_EQ(counts.Failures, 0);
    EXPECT_GE(counts.Ended * 2, counts.Games) << "Most games should end by themselves";
}

// Games in which the long run once found a fault, played again.
TEST_F(Soak, SeedsThatOnceFailedPlayThrough) {
    // 41: a boss is seen by everyone, wherever it stands. 237: an emergency blockade took a boss, and watching the
    // turn left its territory in sight. 550: a tutorial whose opponents had yet to join, where a card needs one.
    for (const int seed : {41, 237, 550}) {
        EXPECT_EQ(SoakEverySetting(1, seed).Failures, 0) << "seed " << seed;
    }
}

}  // namespace
}  // namespace quorvel::test
