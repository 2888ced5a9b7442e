#pragma once

#include <algorithm>
#include <optional>
#include <span>

namespace quorvel::SharedUtility {

/// Unlike std::clamp it accepts bounds that cross, and then `min` wins.
constexpr double Clamp(double value, double min, double max) {
    return value < min ? min : value > max ? max : value;
}

/// Strictly between the bounds, which may come in either order.
template <class Number>
constexpr bool IsBetween(Number value, Number firstBound, Number secondBound) {
    return value > std::min(firstBound, secondBound) && value < std::max(firstBound, secondBound);
}
template <class Number>
constexpr bool IsBetweenOrEqual(Number value, Number firstBound, Number secondBound) {
    return value >= std::min(firstBound, secondBound) && value <= std::max(firstBound, secondBound);
}

/// A setting held in double precision, for a control that works in single precision: the nearest float, stopping at
/// the largest ones; absent stays absent.
std::optional<float> ToFloat(std::optional<double> value);
/// Back from such a control as the number that it shows, the shortest decimal that reads as the same float: 2.1f
/// gives 2.1, where a cast gives 2.0999999046325684, which caps an income of 10 at 20 armies, not 21.
std::optional<double> ToDouble(std::optional<float> value);

/// Less than 0.001 apart.
bool ApproximatelyEqual(double one, double two);
/// -1, 0 or 1. NaN comes before every number, so this is a safe order to sort by.
int CompareDoubles(double first, double second);
int Sign(double value);
/// Wraps around on overflow.
int PowInt(int number, int exponent);
/// The middle element of values that are already in order.
double MedianD(std::span<const double> values);
/// One more than the largest, or 1 when there is none.
int NextSequence(std::span<const int> values);
/// An ease-out curve from 0 to 1.
float PercentToExponent(float percent);
/// A point on an edge is outside.
bool PointIsInTriangle(float x1, float y1, float x2, float y2, float x3, float y3, float pointX, float pointY);

}  // namespace quorvel::SharedUtility
