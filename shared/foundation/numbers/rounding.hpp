#pragma once

#include <cstdint>
#include <limits>

// Every way from a real or wide number to an integer. A bare cast is undefined for NaN and for values out of range,
// and mods and saved games can supply both.

namespace quorvel {

// These stop at the limits of the result type, and give 0 for NaN.
int TruncateToInt(double value);
std::int64_t TruncateToLong(double value);
int RoundHalfAway(double value);
int RoundHalfEven(double value);

/// 0.57 is 57, though 0.57 * 100 falls just short of it in binary; 0.125 is 12.
int TruncateToPercent(double fraction);

constexpr int SaturateToInt(std::int64_t value) {
    constexpr int kLeast = std::numeric_limits<int>::min();
    constexpr int kMost = std::numeric_limits<int>::max();
    return value < kLeast ? kLeast : value > kMost ? kMost : static_cast<int>(value);
}
constexpr int SaturatingAdd(int first, int second) {
    return SaturateToInt(std::int64_t{first} + second);
}
constexpr int SaturatingSubtract(int first, int second) {
    return SaturateToInt(std::int64_t{first} - second);
}
constexpr int SaturatingMultiply(int first, int second) {
    return SaturateToInt(std::int64_t{first} * second);
}
constexpr int WrappingMultiply(int first, int second) {
    return static_cast<int>(static_cast<unsigned>(first) * static_cast<unsigned>(second));
}

namespace SharedUtility {

/// Halves go away from zero with `roundUpOnHalf` and toward zero without. Throws for a value out of range, unless
/// `capWithinBounds`.
int Round(double value, bool roundUpOnHalf = true, bool capWithinBounds = false);
int RoundF(float value, bool roundUpOnHalf = true, bool capWithinBounds = false);
/// Away from zero: 2.1 gives 3 and -2.1 gives -3.
int Ceiling(double value);
int Floor(double value);

}  // namespace SharedUtility

}  // namespace quorvel
