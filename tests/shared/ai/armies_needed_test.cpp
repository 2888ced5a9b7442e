#include "shared/ai/common/armies_needed.hpp"

#include <limits>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

constexpr double kInfinite = std::numeric_limits<double>::infinity();

// The bots share the quotient and round it each their own way. Where no attacker kills, a bare division would give NaN
// for an empty territory and a count below zero for a rate below zero.
TEST(ArmiesNeeded, ShareTheQuotientWhateverTheKillRate) {
    EXPECT_DOUBLE_EQ(AttackersToKill(2, 0.6), 2 / 0.6);
    EXPECT_DOUBLE_EQ(AttackersToKill(1.5, 0.6), 2.5);
    EXPECT_EQ(AttackersToKill(0, 0.6), 0);
    EXPECT_EQ(AttackersToKill(3, 0), kInfinite);
    EXPECT_EQ(AttackersToKill(3, -0.2), kInfinite);
    EXPECT_EQ(AttackersToKill(0, 0), 0);
    EXPECT_EQ(AttackersToKill(-0.5, 0), 0);
}

}  // namespace
}  // namespace quorvel
