#include "shared/idle/saves/kelv_document_checks.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "shared/foundation/core/exceptions.hpp"
#include "shared/foundation/numbers/parsing.hpp"

namespace quorvel::KelvDocumentChecks {
namespace {

/// What the lists of the documents put between their numbers.
constexpr std::string_view kSeparators = ",;|= ";

/// Whether a token that a reader could take for a number is one that play can use. The words of numbers that are not
/// finite, a number too large or too small for a double, and one written in hexadecimal are not: a reader that
/// takes them for no number at all would read nothing, or 0, where the document meant a number.
bool IsFinite(std::string_view token) {
    std::string_view digits = token;
    if (digits.starts_with('+') || digits.starts_with('-')) {
        digits.remove_prefix(1);
    }
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X') &&
        std::isxdigit(static_cast<unsigned char>(digits[2])) != 0) {
        return false;
    }
    double number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (end != digits.data() + digits.size()) {
        return true;
    }
    return error != std::errc::result_out_of_range && (error != std::errc() || std::isfinite(number));
}

void CheckAttributes(XmlElement element) {
    for (const auto& [name, value] : element.Attributes()) {
        std::size_t start = 0;
        while (start <= value.size()) {
            const std::size_t end = std::min(value.find_first_of(kSeparators, start), value.size());
            if (!IsFinite(value.substr(start, end - start))) {
                throw FormatError(fmt::format("The attribute {} of <{}> holds a number that play cannot use: {}", name,
                                              element.Name(), value.substr(start, end - start)));
            }
            start = end + 1;
        }
    }
}

/// The tokens of an attribute, as the lists of the documents separate them.
std::vector<std::string_view> Tokens(std::string_view value) {
    std::vector<std::string_view> tokens;
    std::size_t start = 0;
    while (start <= value.size()) {
        const std::size_t end = std::min(value.find_first_of(kSeparators, start), value.size());
        tokens.push_back(value.substr(start, end - start));
        start = end + 1;
    }
    return tokens;
}

bool IsNumber(std::string_view token) {
    return SharedUtility::TryParseDouble(token).has_value();
}

/// What is shown of a value that is refused: enough to find it.
std::string Shown(std::string_view value) {
    constexpr std::size_t kShown = 40;
    std::string shown;
    for (const char character : value.substr(0, kShown)) {
        const auto byte = static_cast<unsigned char>(character);
        shown += byte < 0x20 || byte == 0x7F ? fmt::format("\\x{:02X}", byte) : std::string(1, character);
    }
    return value.size() > kShown ? shown + "\u2026" : shown;
}

void CompareNumbers(XmlElement read, XmlElement written, std::string_view what) {
    for (const auto& [name, value] : read.Attributes()) {
        const std::optional<std::string_view> rewritten = written.FindAttribute(std::string(name).c_str());
        if (!rewritten) {
            continue;
        }
        const std::vector<std::string_view> given = Tokens(value);
        const std::vector<std::string_view> kept = Tokens(*rewritten);
        // Where the writer writes numbers only, the document must have given numbers only.
        if (!std::ranges::all_of(kept, IsNumber) || std::ranges::all_of(given, IsNumber)) {
            continue;
        }
        throw FormatError(fmt::format("The {} holds no number in the attribute {} of <{}>: \"{}\"", what, name,
                                      read.Name(), Shown(value)));
    }
}

}  // namespace

void RequireNumbersWhereRead(XmlElement read, XmlElement written, std::string_view what) {
    std::vector<std::pair<XmlElement, XmlElement>> pending{{read, written}};
    while (!pending.empty()) {
        const auto [given, kept] = pending.back();
        pending.pop_back();
        CompareNumbers(given, kept, what);
        // Children are paired in order for as long as they are the same elements.
        const std::vector<XmlElement> givenChildren = given.Children();
        const std::vector<XmlElement> keptChildren = kept.Children();
        for (std::size_t index = 0; index < std::min(givenChildren.size(), keptChildren.size()) &&
                                    givenChildren[index].Name() == keptChildren[index].Name();
             ++index) {
            pending.emplace_back(givenChildren[index], keptChildren[index]);
        }
    }
}

void RequireUtf8(std::string_view document, std::string_view what) {
    const bool marked = document.starts_with("\xFF\xFE") || document.starts_with("\xFE\xFF");
    // Without its mark, UTF-16 shows itself by the zero byte beside each character of its markup.
    const bool zeros = document.size() >= 2 && (document[0] == '\0' || document[1] == '\0');
    if (marked || zeros) {
        throw FormatError(fmt::format("The {} is written in UTF-16: it is read only as UTF-8", what));
    }
}

void RequireFiniteNumbers(XmlElement root) {
    // By a list of its own rather than by recursion, which a deep document would take too far.
    std::vector<XmlElement> pending{root};
    while (!pending.empty()) {
        const XmlElement element = pending.back();
        pending.pop_back();
        CheckAttributes(element);
        const std::vector<XmlElement> children = element.Children();
        pending.insert(pending.end(), children.begin(), children.end());
    }
}

}  // namespace quorvel::KelvDocumentChecks
