/*
 * Turns real numbers into integers without an undefined cast. The int conversions all end in
 * TruncateToInt, which goes through TruncateToLong and then saturates, so the limits and NaN are
 * settled there. Round and RoundF check the range first, because after saturation an excess could
 * no longer be reported.
 */
#include "shared/foundation/numbers/rounding.hpp"

#include <cmath>
#include <stdexcept>
#include <string_view>

#include <fmt/format.h>

namespace quorvel {
namespace {

template <class Real>
int RoundWithinLimits(Real value, Halves halves, BeyondRange beyond, std::string_view name) {
    const bool isOver = value > static_cast<Real>(std::numeric_limits<int>::max());
    const bool isUnder = value < static_cast<Real>(std::numeric_limits<int>::min());
    if ((isOver || isUnder) && beyond == BeyondRange::Throws) {
        throw std::runtime_error(fmt::format("{} exceeded {} limit", name, isOver ? "max" : "min"));
    }
    // NaN passes the range test and is no half, so it ends as 0. Toward zero, 2.5 gives 2 and -2.5
    // gives -2, while 2.6 still gives 3.
    const bool isHalf = std::abs(value - std::trunc(value)) == Real{0.5};
    return isHalf && halves == Halves::TowardZero ? TruncateToInt(value) : RoundHalfAway(value);
}

}  // namespace

int TruncateToInt(double value) {
    return SaturateToInt(TruncateToLong(value));
}

std::int64_t TruncateToLong(double value) {
    // 2^63 is the first double past the largest int64, which has no exact double of its own. NaN
    // fails this test and is caught below, before the cast.
    if (std::abs(value) >= 0x1p63) {
        return value > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    }
    return std::isnan(value) ? 0 : static_cast<std::int64_t>(value);
}

int RoundHalfAway(double value) {
    return TruncateToInt(std::round(value));
}

int RoundHalfEven(double value) {
    return TruncateToInt(std::nearbyint(value));
}

int TruncateToPercent(double fraction) {
    constexpr double kStepsPerPercent = 1e6;
    // Rounding to six decimals of a percent lifts 56.99999999999999 to 57 before the cut, while
    // 56.999 still gives 56.
    return TruncateToInt(std::round(fraction * 100 * kStepsPerPercent) / kStepsPerPercent);
}

namespace SharedUtility {

int Round(double value, Halves halves, BeyondRange beyond) {
    return RoundWithinLimits(value, halves, beyond, "Round");
}

int RoundF(float value, Halves halves, BeyondRange beyond) {
    return RoundWithinLimits(value, halves, beyond, "RoundF");
}

int Ceiling(double value) {
    return TruncateToInt(value < 0 ? std::floor(value) : std::ceil(value));
}

int Floor(double value) {
    return TruncateToInt(std::floor(value));
}

}  // namespace SharedUtility

}  // namespace quorvel
