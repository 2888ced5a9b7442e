#include "shared/idle/saves/kelv_document_checks.hpp"

#include <cctype>
#include <charconv>
#include <cmath>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "shared/foundation/core/exceptions.hpp"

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

}  // namespace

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
