#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::SharedUtility {

std::string JoinStrings(const std::vector<std::string>& items, std::string_view separator);
/// "a", "a and b", "a, b, and c"
std::string AppendInEnglish(const std::vector<std::string>& items, std::string_view conjunction = "and");
/// "1 day", "3 days", or "2.500 seconds" with the suffix ".500".
std::string FormatWithNoun(std::int64_t count, std::string_view noun, bool canBePlural = true,
                           std::string_view numberSuffix = {});
/// "st", "nd", "rd" or "th", for a number above zero.
std::string NumberSuffix(int number);
/// A, B, ... Z, AA, AB, ... counting from 0: the names of slots and teams.
std::string ToHumanLetters(int index);
/// Up to 9999; a letter in brackets stands for a thousand times its value.
std::string RomanNumerals(int number);

}  // namespace quorvel::SharedUtility
