#pragma once

#include <cstdint>

namespace quorvel {

/// The points of one player level.
struct PointValues {
    static constexpr int MaxLevel = 54;
    static constexpr int MaxLevelMinusOne = MaxLevel - 1;
    static constexpr int MaxMapLevel = 56;

    std::int64_t RawPoints = 0;  ///< The total at which the level begins.
    int Points = 0;              ///< From this level to the next.

    static PointValues Get(int level);
    static std::int64_t PointsForLevel(std::int64_t level);
};

}  // namespace quorvel
