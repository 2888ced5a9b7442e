#include "shared/ai/common/armies_needed.hpp"

#include <limits>

#include <gtest/gtest.h>

#include "shared/ai/flow_bot/capture_costs.hpp"
#include "shared/model/settings/game_settings.hpp"

namespace quorvel {
namespace {

constexpr double kInfinite = std::numeric_limits<double>::infinity();
constexpr int kMost = std::numeric_limits<int>::max();

// The bots share the quotient and round it each their own way; a game where no attacker kills is the case that a bare
// division gets wrong, giving infinity or NaN to a rounding that must not see it.
TEST(ArmiesNeeded, ShareTheQuotientWhateverTheKillRate) {
    EXPECT_DOUBLE_EQ(AttackersToKill(2, 0.6), 2 / 0.6);
    EXPECT_DOUBLE_EQ(AttackersToKill(1.5, 0.6), 2.5);
    EXPECT_EQ(AttackersToKill(0, 0.6), 0);
    EXPECT_EQ(AttackersToKill(3, 0), kInfinite);
    EXPECT_EQ(AttackersToKill(3, -0.2), kInfinite);
    EXPECT_EQ(AttackersToKill(0, 0), 0);
    EXPECT_EQ(AttackersToKill(-0.5, 0), 0);

    // The flow bot rounds it up, which the other bots do not.
    GameSettings settings;
    settings.OffenseKillRate = 0.6;
    EXPECT_EQ(Malvik::ArmiesNeededToCapture(settings, 2), 4);
    EXPECT_EQ(Malvik::ArmiesNeededToCapture(settings, 3), 5);
    settings.OffenseKillRate = 0;
    EXPECT_EQ(Malvik::ArmiesNeededToCapture(settings, 3), kMost);
    EXPECT_EQ(Malvik::ArmiesNeededToCapture(settings, 0), 0);
}

}  // namespace
}  // namespace quorvel
