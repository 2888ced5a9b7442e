#pragma once

#include <string_view>

#include <fmt/core.h>

#include "shared/foundation/core/exceptions.hpp"

namespace quorvel::Assert {

/// Throws an `AssertFailedException`.
[[noreturn]] void Fail(std::string_view message);

template <class First, class... Rest>
[[noreturn]] void Fail(fmt::format_string<const First&, const Rest&...> format, const First& first,
                       const Rest&... rest) {
    Fail(fmt::vformat(format, fmt::make_format_args(first, rest...)));
}

/// Throws an `AssertFailedException` unless the condition holds. Assertions are checked in every build.
template <class Condition>
void Fatal(const Condition& condition, std::string_view message = "Assert failed") {
    if (!condition) [[unlikely]] {
        Fail(message);
    }
}

/// The same with a message that is formatted only on failure: `Fatal(n < 4, "Too high, e={}", n)`.
template <class Condition, class First, class... Rest>
void Fatal(const Condition& condition, fmt::format_string<const First&, const Rest&...> format, const First& first,
           const Rest&... rest) {
    if (!condition) [[unlikely]] {
        Fail(format, first, rest...);
    }
}

}  // namespace quorvel::Assert
