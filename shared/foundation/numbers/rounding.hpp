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

/// Where `SharedUtility::Round` takes a value that lies halfway between two integers.
enum class Halves { AwayFromZero, TowardZero };
/// What `SharedUtility::Round` does with a value beyond the range of `int`: throw, or stop at the limit.
enum class BeyondRange { Throws, Saturates };

namespace SharedUtility {

int Round(double value, Halves halves = Halves::AwayFromZero, BeyondRange beyond = BeyondRange::Throws);
int RoundF(float value, Halves halves = Halves::AwayFromZero, BeyondRange beyond = BeyondRange::Throws);
/// Away from zero: 2.1 gives 3 and -2.1 gives -3.
int Ceiling(double value);
int Floor(double value);

}  // namespace SharedUtility

}  // namespace quorvel
