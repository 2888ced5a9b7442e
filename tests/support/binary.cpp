#include "tests/support/binary.hpp"

#include <array>
#include <bit>
#include <charconv>

namespace quorvel::test {
namespace {

template <class Number>
Number Parse(std::string_view digits, auto... base) {
    Number number{};
    const char* end = digits.data() + digits.size();
    Assert::Fatal(std::from_chars(digits.data(), end, number, base...).ptr == end, "Bad word: {}", digits);
    return number;
}

template <class Number>
void AppendNumber(Bytes& bytes, std::string_view digits) {
    const auto raw = std::bit_cast<std::array<std::uint8_t, sizeof(Number)>>(Parse<Number>(digits));
    bytes.insert(bytes.end(), raw.begin(), raw.end());
}

void AppendWord(Bytes& bytes, std::string_view word) {
    if (word.starts_with('\'')) {
        Assert::Fatal(word.size() <= 0x80, "Text too long for one length byte");
        bytes.push_back(static_cast<std::uint8_t>(word.size() - 1));
        bytes.insert(bytes.end(), word.begin() + 1, word.end());
    } else if (word.starts_with('#')) {
        AppendNumber<std::int32_t>(bytes, word.substr(1));
    } else if (word.starts_with('~')) {
        AppendNumber<double>(bytes, word.substr(1));
    } else {
        Assert::Fatal(word.size() % 2 == 0, "Odd number of digits: {}", word);
        for (std::size_t i = 0; i < word.size(); i += 2) {
            bytes.push_back(Parse<std::uint8_t>(word.substr(i, 2), 16));
        }
    }
}

}  // namespace

Bytes Hex(std::string_view words) {
    Bytes bytes;
    for (std::size_t start = 0; start < words.size();) {
        const std::size_t end = words[start] == '\'' ? words.find('\'', start + 1) : words.find_first_of(" \n", start);
        AppendWord(bytes, words.substr(start, end - start));
        start = std::min(end, words.size()) + 1;
    }
    return bytes;
}

}  // namespace quorvel::test
