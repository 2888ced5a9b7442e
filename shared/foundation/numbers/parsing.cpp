/*
 * Reads numbers and booleans from text through a few private readers. ReadWhole trims, calls
 * from_chars and demands that all the text is used; ReadReal filters the special words;
 * ReadWithDecimalComma and ReadGrouped rewrite commas before they call ReadReal. The public
 * functions choose a reader and how failure shows: an empty optional, a fallback, or a FormatError
 * from OrThrow. The choice of reader matters, as "1,5" is 1.5 to one and 15 to the other.
 */
#include "shared/foundation/numbers/parsing.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include <fmt/format.h>

#include "shared/foundation/core/exceptions.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/foundation/text/unicode.hpp"

namespace quorvel::SharedUtility {
namespace {

// Neither mark counts as padding below, so one left in the text makes from_chars fail.
constexpr std::string_view kLeftToRightMark = "\u200E";
constexpr std::string_view kArabicLetterMark = "\u061C";

std::string_view WithoutPadding(std::string_view text) {
    constexpr std::string_view kPadding = " \t\n\v\f\r";
    // Blank text finds npos here, which min turns into the full length. The search below then
    // finds npos too, and npos + 1 wraps to 0, so the result is empty.
    text.remove_prefix(std::min(text.find_first_not_of(kPadding), text.size()));
    return text.substr(0, text.find_last_not_of(kPadding) + 1);
}

template <class Number>
std::optional<Number> ReadWhole(std::string_view text) {
    text = WithoutPadding(text);
    // from_chars takes no plus sign, so one is dropped. "+-5" keeps its plus and fails; without
    // the second test it would read as -5.
    if (text.starts_with('+') && !text.starts_with("+-")) {
        text.remove_prefix(1);
    }
    Number number{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // Stopping early is a failure too: "12a" gives nothing, not 12.
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return number;
}

/// Of the words that from_chars knows, only those that `DoubleToString` writes are numbers.
template <class Real>
std::optional<Real> ReadReal(std::string_view text) {
    // Trimmed before the words are compared, so " NaN " passes. The spelling must match exactly:
    // "nan", "inf" and "+Infinity" are refused.
    text = WithoutPadding(text);
    const std::optional<Real> number = ReadWhole<Real>(text);
    if (number && !std::isfinite(*number) && text != "NaN" && text != "Infinity" && text != "-Infinity") {
        return std::nullopt;
    }
    return number;
}

template <class Real>
std::optional<Real> ReadWithDecimalComma(std::string_view text) {
    // "1,234,567" becomes "1.234.567" and fails at the second point, but "1,234" reads as 1.234.
    return ReadReal<Real>(ReplaceAll(text, ",", "."));
}

/// Group separators may stand anywhere between the first digit and the decimal point.
template <class Real>
std::optional<Real> ReadGrouped(std::string_view text) {
    // For "-1,500.5" the pieces are "-", "1,500" and ".5", and only the middle one loses its
    // commas. A comma before the first digit or after the point stays and makes the read fail.
    // Text without digits, such as "NaN", passes through whole.
    const std::size_t start = std::min(text.find_first_of("0123456789."), text.size());
    const std::size_t end = std::min(text.find_first_not_of("0123456789,", start), text.size());
    return ReadReal<Real>(fmt::format("{}{}{}", text.substr(0, start),
                                      ReplaceAll(text.substr(start, end - start), ",", ""), text.substr(end)));
}

template <class Number>
Number OrThrow(std::optional<Number> number, std::string_view kind, std::string_view text, std::string_view debug) {
    if (!number) {
        throw FormatError(fmt::format("Did not parse to {}: {} debug={}", kind, text, debug));
    }
    return *number;
}

}  // namespace

std::optional<int> TryParseInt(std::string_view text) {
    return ReadWhole<int>(text);
}

std::optional<std::int64_t> TryParseLong(std::string_view text) {
    return ReadWhole<std::int64_t>(text);
}

int ParseInt(std::string_view text, std::string_view debug) {
    return OrThrow(TryParseInt(text), "int", text, debug);
}

std::int64_t ParseLong(std::string_view text, std::string_view debug) {
    return OrThrow(TryParseLong(text), "long", text, debug);
}

std::int64_t ParseLongSafe(std::string_view text) {
    // Only a mark at the very start is skipped; one after white space still makes ParseLong throw.
    return ParseLong(text.starts_with(kLeftToRightMark) ? text.substr(kLeftToRightMark.size()) : text);
}

int ParseOr(std::string_view text, int fallback) {
    return TryParseInt(text).value_or(fallback);
}

int ParseOrZero(std::string_view text) {
    return ParseOr(text, 0);
}

bool WillParseToInt(std::string_view text) {
    return TryParseInt(text).has_value();
}

std::optional<int> ParseIntOrNull(std::string_view text) {
    const std::optional<double> number = ReadReal<double>(text);
    // This one test refuses fractions, NaN and values beyond int: "3e9" saturates to 2147483647,
    // which differs from 3e9, and NaN differs from everything.
    if (!number || TruncateToInt(*number) != *number) {
        return std::nullopt;
    }
    return TruncateToInt(*number);
}

int ParseIntOr(std::string_view text, int fallback) {
    return ParseIntOrNull(text).value_or(fallback);
}

std::optional<double> TryParseDouble(std::string_view text) {
    return ReadWithDecimalComma<double>(text);
}

std::optional<double> ParseDoubleOrNull(std::optional<std::string_view> text) {
    return text ? TryParseDouble(*text) : std::nullopt;
}

double ParseDouble(std::string_view text, std::string_view debug) {
    // Only this function drops the Arabic letter mark; TryParseDouble and ParseDoubleOr fail on
    // it. The error message shows the text as it came.
    return OrThrow(TryParseDouble(ReplaceAll(text, kArabicLetterMark, "")), "double", text, debug);
}

double ParseDoubleOr(std::string_view text, double fallback) {
    return TryParseDouble(text).value_or(fallback);
}

float ParseFloat(std::string_view text) {
    // Read straight as a float, so "1e39" throws although a double could hold it.
    return OrThrow(ReadWithDecimalComma<float>(text), "float", text, {});
}

float ParseFloatOr(std::string_view text, float fallback) {
    return ReadWithDecimalComma<float>(text).value_or(fallback);
}

std::optional<double> TryParseGroupedDouble(std::string_view text) {
    return ReadGrouped<double>(text);
}

float ParseFloatOrZero(std::string_view text) {
    // Unlike ParseFloatOr, this takes commas as group separators. A result of 0 may mean a real
    // zero or a failure.
    return ReadGrouped<float>(text).value_or(0);
}

bool WillParseToDouble(std::string_view text) {
    // Answers for the grouped reading only: "1,500.5" passes here, yet ParseDouble throws on it.
    return TryParseGroupedDouble(text).has_value();
}

bool ParseBool(std::string_view text) {
    // Anything else, such as "yes" or empty text, is false without an error.
    const std::string word = ToLower(Trim(text));
    return word == "1" || word == "true";
}

}  // namespace quorvel::SharedUtility
