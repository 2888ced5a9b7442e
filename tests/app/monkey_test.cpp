#include <gtest/gtest.h>

#include "tests/support/app/test_app.hpp"
#include "tests/support/app/unleash.hpp"

// A long run: QUORVEL_MONKEY_ACTIONS=100000 tests_app --gtest_filter='Monkey.*'. QUORVEL_MONKEY_SEED picks another
// seed for `WorksTheWholeGameWithoutBreakingIt`.
namespace quorvel {
namespace {

constexpr int kActionsInCi = 2000;
constexpr std::uint64_t kSeedInCi = 14;

struct Monkey : testing::Test, test::TestApp {
    void Unleash(std::uint64_t seed, int actions, int layoutEvery = 10) {
        test::ExpectTheWholeRun(test::Unleash(*this, seed, actions, layoutEvery), actions);
    }
};

TEST_F(Monkey, WorksTheWholeGameWithoutBreakingIt) {
    Unleash(test::FromEnvironment("QUORVEL_MONKEY_SEED", kSeedInCi),
            test::FromEnvironment("QUORVEL_MONKEY_ACTIONS", kActionsInCi));
}

// Paths on which the monkey once found a fault, walked again as far as the fault and a little beyond.

// The game closed under its open menu, which stayed on the canvas for a frame and took a click on "Surrender" for
// the game that was gone. The path was found without pauses to look at the layout, and is walked so.
TEST_F(Monkey, Seed21ClosesAGameUnderItsOpenMenu) {
    Unleash(21, 24673, 0);
}

// The debug menu's time scale, set by a click on its slider to a fiftieth of real time, held every later screen in
// the middle of its animation, where the look at the layout found it clipped; the monkey leaves that slider alone.
TEST_F(Monkey, Seed20LeavesTheDebugMenusTimeScaleAlone) {
    Unleash(20, 3400);
}

}  // namespace
}  // namespace quorvel
