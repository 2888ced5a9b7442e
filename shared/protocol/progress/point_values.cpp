/*
 * Works out how many points a player level needs. PointsForLevel gives the total at which a level
 * begins, and Get pairs it with the distance to the next level. The totals follow an exponential,
 * turn steeper near MaxLevel and end in equal steps.
 */
#include "shared/protocol/progress/point_values.hpp"

#include <cmath>

#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/numbers/rounding.hpp"

namespace quorvel {
namespace {

/// Beyond this level the curve gives way to equal steps.
constexpr int kLastCurvedLevel = 75;
// Still fits in a 32-bit int, which Get needs when it narrows the step to Points.
constexpr std::int64_t kPointsPerFlatLevel = 2'100'000'000;
constexpr std::int64_t kDiscountPerSteepLevel = 500'000;

/// An exponential in whole hundreds, six times as steep from `MaxLevel` on.
std::int64_t PointsForLevelInternal(std::int64_t level) {
    // The two branches meet without a gap: 53 stays 53, then 54 gives 6 * 54 - 265 = 59 and 55
    // gives 65.
    const auto exponent = static_cast<double>(level < PointValues::MaxLevel ? level : 6 * level - 265);
    return TruncateToLong(std::exp(exponent * 0.05113961609486111) * 133410.012954518) / 100 * 100;
}

}  // namespace

PointValues PointValues::Get(int level) {
    const std::int64_t start = PointsForLevel(level);
    // Widened before adding 1, so the largest int does not overflow.
    return {start, static_cast<int>(PointsForLevel(std::int64_t{level} + 1) - start)};
}

std::int64_t PointValues::PointsForLevel(std::int64_t level) {
    Assert::Fatal(level > 0, "Level 0 or negative");
    const std::int64_t origin = PointsForLevelInternal(0);
    if (level > kLastCurvedLevel) {
        // Level 76 begins where the curve ends, with no flat step added; level 77 is the first to
        // add one.
        return PointsForLevelInternal(kLastCurvedLevel) - origin + kPointsPerFlatLevel * (level - kLastCurvedLevel - 1);
    }
    const std::int64_t steepLevels = std::max<std::int64_t>(level - MaxLevel, 0);
    // Level 1 uses curve position 0, which cancels the origin and gives 0. The discount starts at
    // level 55, with one steep level.
    return PointsForLevelInternal(level - 1) - origin - kDiscountPerSteepLevel * steepLevels;
}

}  // namespace quorvel
