/*
 * Small stateless helpers convert, compare and combine numbers, and a point-in-triangle test
 * builds on Sign. Integer overflow is left to the functions of rounding.hpp: PowInt wraps around,
 * while NextSequence stops at the largest int. Empty input gives 1 in NextSequence but makes
 * MedianD throw.
 */
#include "shared/foundation/numbers/numeric.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/numbers/rounding.hpp"

namespace quorvel::SharedUtility {

std::optional<float> ToFloat(std::optional<double> value) {
    if (!value) {
        return std::nullopt;
    }
    // A finite double beyond the range of float has no float to be cast to; NaN and the infinities have.
    constexpr double kLargest = std::numeric_limits<float>::max();
    return static_cast<float>(std::isfinite(*value) ? std::clamp(*value, -kLargest, kLargest) : *value);
}

std::optional<double> ToDouble(std::optional<float> value) {
    if (!value) {
        return std::nullopt;
    }
    if (!std::isfinite(*value)) {
        return static_cast<double>(*value);
    }
    // The float itself must be written: widened to double first, 2.1f would come out with its long
    // digits.
    std::array<char, 32> text{};
    const auto written = std::to_chars(text.data(), text.data() + text.size(), *value);
    double exact = 0;
    std::from_chars(text.data(), written.ptr, exact);
    return exact;
}

bool ApproximatelyEqual(double one, double two) {
    return std::abs(two - one) < 0.001;
}

int CompareDoubles(double first, double second) {
    // Comparisons with NaN are false, so the last line alone would call NaN equal to every number.
    // Two NaNs give 0 here.
    if (std::isunordered(first, second)) {
        return std::isnan(second) - std::isnan(first);
    }
    return (first > second) - (first < second);
}

int Sign(double value) {
    return (value > 0) - (value < 0);
}

int PowInt(int number, int exponent) {
    Assert::Fatal(exponent >= 0);
    int power = 1;
    // Squares and multiplies: for 3 to the 5th, power becomes 3, number grows to 9 and then 81,
    // and power ends at 3 * 81 = 243.
    for (; exponent > 0; exponent /= 2) {
        if (exponent % 2 == 1) {
            power = WrappingMultiply(power, number);
        }
        number = WrappingMultiply(number, number);
    }
    return power;
}

double MedianD(std::span<const double> values) {
    if (values.empty()) {
        throw std::out_of_range("No values to take the median of");
    }
    // An even count gives the upper of the two middle values: index 2 of four.
    return values[values.size() / 2];
}

int NextSequence(std::span<const int> values) {
    return values.empty() ? 1 : SaturatingAdd(std::ranges::max(values), 1);
}

float PercentToExponent(float percent) {
    return percent >= 1 ? 1 : 1 - (percent - 1) * (percent - 1);
}

bool PointIsInTriangle(float x1, float y1, float x2, float y2, float x3, float y3, float pointX, float pointY) {
    const auto sideOf = [&](float fromX, float fromY, float toX, float toY) {
        return Sign((fromX - pointX) * (toY - pointY) - (toX - pointX) * (fromY - pointY));
    };
    // Inside means the same side of all three edges, so either winding works. If the corners
    // coincide, each side is 0 for every point and they would agree, hence isOnePoint.
    const int side = sideOf(x1, y1, x2, y2);
    const bool isOnePoint = x1 == x2 && x2 == x3 && y1 == y2 && y2 == y3;
    return side == sideOf(x2, y2, x3, y3) && side == sideOf(x3, y3, x1, y1) && !isOnePoint;
}

}  // namespace quorvel::SharedUtility
