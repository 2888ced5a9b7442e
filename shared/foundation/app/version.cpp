/*
 * Compares versions as lists of integers, so v5.10.0 is newer than v5.9.0 although it sorts
 * earlier as text.
 */
#include "shared/foundation/app/version.hpp"

#include <algorithm>
#include <vector>

#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/text/strings.hpp"

namespace quorvel::Version {
namespace {

std::vector<int> NumbersOf(std::string_view version) {
    // The search gives npos for an empty text or one of nothing but v's; the minimum keeps the
    // removal within the view.
    version.remove_prefix(std::min(version.find_first_not_of('v'), version.size()));
    std::vector<int> numbers;
    for (const std::string& part : SharedUtility::SplitOnChar(version, '.')) {
        numbers.push_back(SharedUtility::ParseIntOr(part, 0));
    }
    return numbers;
}

}  // namespace

int CompareVersions(std::string_view first, std::string_view second) {
    const auto order = NumbersOf(first) <=> NumbersOf(second);
    return (order > 0) - (order < 0);
}

}  // namespace quorvel::Version
