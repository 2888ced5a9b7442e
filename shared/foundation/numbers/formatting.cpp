#include "shared/foundation/numbers/formatting.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include <fmt/format.h>

#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/numbers/rounding.hpp"

namespace quorvel {
namespace {

constexpr int kDoubleDigits = 15;
constexpr int kFloatDigits = 7;

std::string GeneralForm(double value, int significantDigits) {
    if (std::isnan(value)) {
        return "NaN";
    }
    if (std::isinf(value)) {
        return value > 0 ? "Infinity" : "-Infinity";
    }
    return value == 0 ? "0" : fmt::format("{:.{}G}", value, significantDigits);
}

void AddOne(std::string& digits) {
    auto digit = digits.rbegin();
    for (; digit != digits.rend() && *digit == '9'; ++digit) {
        *digit = '0';
    }
    if (digit == digits.rend()) {
        digits.insert(digits.begin(), '1');
    } else {
        ++*digit;
    }
}

/// The digits of `magnitude` times 10^`decimals`, rounded half up. The rounding is done on the 15 digits that a
/// double is good for, so that 1.005 is a half as the player who typed it expects, although it is stored just below.
std::string ScaledDigits(double magnitude, int decimals) {
    const std::string scientific = fmt::format("{:.{}e}", magnitude, kDoubleDigits - 1);
    std::string digits = scientific.front() + scientific.substr(2, kDoubleDigits - 1);
    const int kept = SharedUtility::ParseInt(scientific.substr(scientific.find('e') + 1)) + 1 + decimals;
    if (kept < 0) {
        return "";
    }
    const bool roundsUp = kept < kDoubleDigits && digits[kept] >= '5';
    digits.resize(kept, '0');
    if (roundsUp) {
        AddOne(digits);
    }
    return digits;
}

std::string FixedForm(double value, int decimals, bool forceDecimals) {
    std::string text = fmt::format("{:0>{}}", ScaledDigits(std::abs(value), decimals), decimals + 1);
    const bool isZero = text.find_first_not_of('0') == std::string::npos;
    text.insert(text.size() - decimals, ".");
    if (!forceDecimals) {
        text.erase(text.find_last_not_of('0') + 1);
    }
    if (text.ends_with('.')) {
        text.pop_back();
    }
    return value < 0 && !isZero ? "-" + text : text;
}

}  // namespace

namespace SharedUtility {

std::string DoubleToString(double value) {
    return GeneralForm(value, kDoubleDigits);
}

std::string FloatToString(float value) {
    return GeneralForm(value, kFloatDigits);
}

std::string PadNumber(int number, int numDigits) {
    Assert::Fatal(number >= 0, "PadNumber does not support negatives");
    return fmt::format("{:0{}}", number, std::max(numDigits, 1));
}

std::string ToCommaString(std::int64_t number) {
    return AddCommas(fmt::to_string(number), number < 0);
}

std::string AddCommas(std::string digits, bool isNegative) {
    const std::ptrdiff_t firstDigit = isNegative ? 1 : 0;
    for (std::ptrdiff_t at = std::ssize(digits) - 3; at > firstDigit; at -= 3) {
        digits.insert(at, ",");
    }
    return digits;
}

std::string CentsWithDecimalPoint(std::int64_t cents) {
    return fmt::format("{}{}.{:02}", cents < 0 ? "-" : "", std::abs(cents / 100), std::abs(cents % 100));
}

std::string CentsAsDollarsString(std::int64_t cents, bool includeUSD) {
    return fmt::format("${}{}", CentsWithDecimalPoint(cents), includeUSD ? " USD" : "");
}

}  // namespace SharedUtility

namespace ZkUtility {

std::string FormatFloat(double number, int numDecimals, bool includePlus, bool forceDecimals) {
    Assert::Fatal(numDecimals >= 0, "numDecimals negative");
    const std::string text =
        std::isfinite(number) ? FixedForm(number, numDecimals, forceDecimals) : SharedUtility::DoubleToString(number);
    return includePlus && !text.starts_with('-') ? "+" + text : text;
}

std::string PercentageToString(double fraction) {
    return FormatFloat(fraction * 100, 2) + "%";
}

}  // namespace ZkUtility

namespace LargeNumberFormatter {
namespace {

struct Unit {
    char Suffix;
    double Size;
};

constexpr std::array<Unit, 15> kUnits = {{{'K', 1e3},
                                          {'M', 1e6},
                                          {'B', 1e9},
                                          {'T', 1e12},
                                          {'P', 1e15},
                                          {'E', 1e18},
                                          {'Z', 1e21},
                                          {'Y', 1e24},
                                          {'R', 1e27},
                                          {'O', 1e30},
                                          {'G', 1e33},
                                          {'@', 1e36},
                                          {'#', 1e39},
                                          {'_', 1e42},
                                          {'^', 1e45}}};

// Where a number would round up to one more digit: 999,500 is "1M", not "1000K".
constexpr double kTwoDigits = 9.5;
constexpr double kFourDigits = 999.5;

const Unit& UnitFor(double number) {
    return *std::find_if(kUnits.begin(), kUnits.end() - 1,
                         [&](const Unit& unit) { return number < kFourDigits * unit.Size; });
}

}  // namespace

std::string FormatNumber(double number, bool suppressPartial, int numDecimalsWhenShort, int numDecimalsWhenLong,
                         bool floor) {
    using ZkUtility::FormatFloat;
    if (number < 0) {
        return "-" + FormatNumber(-number, suppressPartial, numDecimalsWhenShort, numDecimalsWhenLong, floor);
    }
    if (number < 1000 && floor) {
        return fmt::to_string(TruncateToInt(number));
    }
    if (number < 10) {
        return FormatFloat(number, suppressPartial ? 0 : numDecimalsWhenShort);
    }
    if (number < kFourDigits) {
        return suppressPartial ? fmt::to_string(RoundHalfEven(number)) : FormatFloat(number, numDecimalsWhenLong);
    }
    const Unit& unit = UnitFor(number);
    const bool isShort = number < kTwoDigits * unit.Size;
    return FormatFloat(number / unit.Size, isShort ? numDecimalsWhenShort : numDecimalsWhenLong) + unit.Suffix;
}

std::optional<double> TryParse(std::string_view text) {
    if (text.empty()) {
        return std::nullopt;
    }
    const char last = text.back();
    const auto unit = std::ranges::find(kUnits, last >= 'a' && last <= 'z' ? last - 'a' + 'A' : last, &Unit::Suffix);
    if (unit == kUnits.end()) {
        return SharedUtility::TryParseGroupedDouble(text);
    }
    const std::optional<double> count = SharedUtility::TryParseGroupedDouble(text.substr(0, text.size() - 1));
    return count ? std::optional(*count * unit->Size) : std::nullopt;
}

double Parse(std::string_view text) {
    const std::optional<double> number = TryParse(text);
    if (!number) {
        throw FormatError("Large number did not parse");
    }
    return *number;
}

}  // namespace LargeNumberFormatter

}  // namespace quorvel
