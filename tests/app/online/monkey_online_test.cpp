#include <gtest/gtest.h>

#include "tests/support/app/online_fixture.hpp"
#include "tests/support/app/unleash.hpp"

// The monkey on the whole game signed in to a game server of its own, so that the screens that need one are open to
// it. A long run: QUORVEL_MONKEY_ACTIONS=30000 tests_app_online --gtest_filter='OnlineMonkey.*', with
// QUORVEL_MONKEY_SEED for another seed.
namespace quorvel {
namespace {

constexpr int kActionsInCi = 600;
constexpr std::uint64_t kSeedInCi = 5;

struct OnlineMonkey : test::OnlineFixture {
    void Unleash(std::uint64_t seed, int actions) {
        Start();
        SignUp("Monkey", "monkey@example.org", "a monkey's password");
        test::ExpectTheWholeRun(test::Unleash(Game(), seed, actions), actions);
    }
};

TEST_F(OnlineMonkey, WorksTheWholeGameSignedInWithoutBreakingIt) {
    Unleash(test::FromEnvironment("QUORVEL_MONKEY_SEED", kSeedInCi),
            test::FromEnvironment("QUORVEL_MONKEY_ACTIONS", kActionsInCi));
}

// The same begun on a phone's screen: the sign-up and the walk up to its first change of size are clicked there, where
// panels fold behind buttons of their own and dialogs fill the width.
TEST_F(OnlineMonkey, WorksTheWholeGameSignedInOnAPhoneWithoutBreakingIt) {
    Screen = test::kPhoneScreen;
    Unleash(test::FromEnvironment("QUORVEL_MONKEY_SEED", kSeedInCi),
            test::FromEnvironment("QUORVEL_MONKEY_ACTIONS", kActionsInCi));
}

}  // namespace
}  // namespace quorvel
