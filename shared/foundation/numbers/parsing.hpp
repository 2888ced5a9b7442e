#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// No parser here depends on the locale. All allow white space around the number and a leading sign, and treat a
// value out of range like a malformed one. `debug` is a note for the error message.

namespace quorvel::SharedUtility {

// Digits only.
std::optional<int> TryParseInt(std::string_view text);
std::optional<std::int64_t> TryParseLong(std::string_view text);
int ParseInt(std::string_view text, std::string_view debug = {});
std::int64_t ParseLong(std::string_view text, std::string_view debug = {});
/// Skips the left-to-right mark that some locales put in front of a number.
std::int64_t ParseLongSafe(std::string_view text);
int ParseOr(std::string_view text, int fallback);
int ParseOrZero(std::string_view text);
bool WillParseToInt(std::string_view text);

// Whole numbers in any notation: "12", "12.0", "1.2e1".
std::optional<int> ParseIntOrNull(std::string_view text);
int ParseIntOr(std::string_view text, int fallback);

// A comma is a decimal point: "1,5" is one and a half.
std::optional<double> TryParseDouble(std::string_view text);
std::optional<double> ParseDoubleOrNull(std::optional<std::string_view> text);
double ParseDouble(std::string_view text, std::string_view debug = {});
double ParseDoubleOr(std::string_view text, double fallback);
float ParseFloat(std::string_view text);
float ParseFloatOr(std::string_view text, float fallback);

// A comma groups digits: "1,500.5".
std::optional<double> TryParseGroupedDouble(std::string_view text);
float ParseFloatOrZero(std::string_view text);
bool WillParseToDouble(std::string_view text);

/// True for "1" and for "true" in any case.
bool ParseBool(std::string_view text);

}  // namespace quorvel::SharedUtility
