#include "shared/idle/saves/kelv_document_checks.hpp"

#include <cmath>
#include <vector>

#include <fmt/format.h>

#include "shared/foundation/numbers/parsing.hpp"

namespace quorvel::KelvDocumentChecks {
namespace {

/// What the lists of the documents put between their numbers.
constexpr std::string_view kSeparators = ",;|= ";

bool IsFinite(std::string_view token) {
    // Only words read as numbers that are not finite; a plain number that overflows does not read at all.
    if (token.find_first_of("INin") == std::string_view::npos) {
        return true;
    }
    const std::optional<double> number = SharedUtility::TryParseDouble(token);
    return !number || std::isfinite(*number);
}

void CheckAttributes(XmlElement element) {
    for (const auto& [name, value] : element.Attributes()) {
        std::size_t start = 0;
        while (start <= value.size()) {
            const std::size_t end = std::min(value.find_first_of(kSeparators, start), value.size());
            if (!IsFinite(value.substr(start, end - start))) {
                throw FormatError(fmt::format("The attribute {} of <{}> holds a number that is not finite: {}", name,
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
