#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Number texts are the same in every locale: "." is the decimal point and "," groups digits.

namespace quorvel {

namespace SharedUtility {

/// At most 15 significant digits: "0.1", "0.333333333333333", "1E-05", "1E+15", "NaN", "-Infinity".
std::string DoubleToString(double value);
/// The same with at most 7.
std::string FloatToString(float value);

/// "007"
std::string PadNumber(int number, int numDigits);
/// "1,234,567"
std::string ToCommaString(std::int64_t number);
std::string AddCommas(std::string digits, bool isNegative);

/// "19.99"
std::string CentsWithDecimalPoint(std::int64_t cents);
/// "$19.99" or "$19.99 USD"
std::string CentsAsDollarsString(std::int64_t cents, bool includeUSD = false);

}  // namespace SharedUtility

namespace ZkUtility {

/// At most `numDecimals` decimals, or exactly so many with `forceDecimals`. Halves go away from zero.
std::string FormatFloat(double number, int numDecimals, bool includePlus = false, bool forceDecimals = false);
/// 0.125 is "12.5%".
std::string PercentageToString(double fraction);

}  // namespace ZkUtility

/// The Idle mode's amounts, which run far beyond what digits can show: "1.2K", "35M", up to "^" for 1e45.
namespace LargeNumberFormatter {

/// A number with one digit before the point is "short", any other "long". Below 1000, `suppressPartial` rounds
/// to a whole number and `floor` cuts to one.
std::string FormatNumber(double number, bool suppressPartial = false, int numDecimalsWhenShort = 1,
                         int numDecimalsWhenLong = 0, bool floor = false);
std::optional<double> TryParse(std::string_view text);
double Parse(std::string_view text);

}  // namespace LargeNumberFormatter

}  // namespace quorvel
