#pragma once

#include <algorithm>

namespace quorvel::SharedUtility {

/// Equality that ignores the order of entries, at every level of nesting. The `==` of a `Dictionary` or `HashSet`
/// also compares their order.
template <class T>
bool SameContents(const T& first, const T& second) {
    if constexpr (requires { first.has_value(); }) {
        return first && second ? SameContents(*first, *second) : !first && !second;
    } else if constexpr (requires { typename T::mapped_type; }) {
        return first.size() == second.size() && std::all_of(first.begin(), first.end(), [&](const auto& entry) {
                   const auto match = second.find(entry.first);
                   return match != second.end() && SameContents(entry.second, match->second);
               });
    } else if constexpr (requires { typename T::key_type; }) {
        return first.size() == second.size() &&
               std::all_of(first.begin(), first.end(), [&](const auto& item) { return second.contains(item); });
    } else {
        return first == second;
    }
}

}  // namespace quorvel::SharedUtility
