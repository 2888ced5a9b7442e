#pragma once

#include <optional>
#include <string>

#include <fmt/format.h>

namespace quorvel {

/// How records show their fields in log lines: "True" or "False", and nothing for an absent value.
inline std::string LogText(bool value) {
    return value ? "True" : "False";
}

template <class T>
std::string LogText(const std::optional<T>& value) {
    if constexpr (std::is_same_v<T, bool>) {
        return value ? LogText(*value) : "";
    } else {
        return value ? fmt::format("{}", *value) : "";
    }
}

}  // namespace quorvel
