#include "shared/foundation/text/phrases.hpp"

#include <array>
#include <cstdlib>
#include <stdexcept>

#include <fmt/format.h>

#include "shared/foundation/core/assert.hpp"

namespace quorvel::SharedUtility {
namespace {

std::string_view RomanNumeral(int place, std::int64_t digit) {
    static constexpr std::array<std::array<std::string_view, 10>, 4> kDigits = {{
        {"", "I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX"},
        {"", "X", "XX", "XXX", "XL", "L", "LX", "LXX", "LXXX", "XC"},
        {"", "C", "CC", "CCC", "CD", "D", "DC", "DCC", "DCCC", "CM"},
        {"", "M", "MM", "MMM", "M(V)", "(V)", "(V)M", "(V)MM", "(V)MMM", "M(X)"},
    }};
    if (digit > 9) {
        throw std::runtime_error(fmt::format("x = {}, y={}", place, digit));
    }
    return kDigits[place][digit];
}

}  // namespace

std::string JoinStrings(const std::vector<std::string>& items, std::string_view separator) {
    return fmt::to_string(fmt::join(items, separator));
}

std::string AppendInEnglish(const std::vector<std::string>& items, std::string_view conjunction) {
    if (items.size() <= 2) {
        return JoinStrings(items, fmt::format(" {} ", conjunction));
    }
    return fmt::format("{}, {} {}", fmt::join(items.begin(), items.end() - 1, ", "), conjunction, items.back());
}

std::string FormatWithNoun(std::int64_t count, std::string_view noun, bool canBePlural, std::string_view numberSuffix) {
    return fmt::format("{}{} {}{}", count, numberSuffix, noun, count != 1 && canBePlural ? "s" : "");
}

std::string NumberSuffix(int number) {
    Assert::Fatal(number > 0, "Num 0 or negative");
    const bool isTeen = number % 100 / 10 == 1;
    switch (isTeen ? 0 : number % 10) {
        case 1: return "st";
        case 2: return "nd";
        case 3: return "rd";
        default: return "th";
    }
}

std::string ToHumanLetters(int index) {
    constexpr int kLetters = 26;
    std::string letters;
    do {
        letters.insert(letters.begin(), static_cast<char>('A' + index % kLetters));
        index = index / kLetters - 1;
    } while (index >= 0);
    return letters;
}

std::string RomanNumerals(int number) {
    if (number == 0) {
        throw InvalidOperationException("Zero passed to RomanNumberals");
    }
    const std::int64_t size = std::abs(std::int64_t{number});
    return fmt::format("{}{}{}{}{}", number < 0 ? "-" : "", RomanNumeral(3, size / 1000),
                       RomanNumeral(2, size / 100 % 10), RomanNumeral(1, size / 10 % 10), RomanNumeral(0, size % 10));
}

}  // namespace quorvel::SharedUtility
