#pragma once

#include <cmath>

#include "shared/foundation/numbers/rounding.hpp"

namespace quorvel {

/// The generator of the Idle mode's challenges. Its period is only 25, but every recorded challenge time was played
/// against this very sequence, so it must not change.
class RandomLCG {
public:
    explicit RandomLCG(int seed) : _state(seed) {}

    double NextDouble() {
        _state = std::fmod(kMultiplier * _state + kIncrement, kModulus);
        return _state / kModulus;
    }

    int Next(int maxValue = 2147483647) { return TruncateToInt(NextDouble() * maxValue); }
    int Next(int minValue, int maxValue) {
        return SaturatingAdd(minValue, Next(SaturatingSubtract(maxValue, minValue)));
    }

private:
    static constexpr double kModulus = 25;
    static constexpr double kMultiplier = 11;
    static constexpr double kIncrement = 17;

    double _state;
};

}  // namespace quorvel
