#pragma once

#include <concepts>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include <fmt/format.h>

#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/enum_names.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/foundation/text/unicode.hpp"

namespace quorvel::SharedUtility {

/// The text of a value in a join: its own `ToString`, 15 digits of a double, "True" or "False", "[key, value]";
/// nothing for an absent value.
template <class T>
std::string TextOf(const T& value) {
    if constexpr (std::is_pointer_v<T>) {
        return value ? TextOf(*value) : std::string();
    } else if constexpr (requires { value.ToString(); }) {
        return value.ToString();
    } else if constexpr (requires { value.first, value.second; }) {
        return fmt::format("[{}, {}]", TextOf(value.first), TextOf(value.second));
    } else if constexpr (requires { value.has_value(); }) {
        return value ? TextOf(*value) : std::string();
    } else if constexpr (std::same_as<T, double>) {
        return DoubleToString(value);
    } else if constexpr (std::same_as<T, bool>) {
        return value ? "True" : "False";
    } else if constexpr (std::is_enum_v<T>) {
        return EnumName(value);
    } else {
        return fmt::format("{}", value);
    }
}

std::string JoinToStrings(auto&& items, std::string_view separator = {}) {
    std::string text;
    std::string_view gap;
    for (const auto& item : items) {
        text += std::exchange(gap, separator);
        text += TextOf(item);
    }
    return text;
}

/// One entry for each element, like `ToDictionary`; a repeated key throws with the texts of the key and of both values.
template <class Range, class MakeKey, class MakeValue>
auto ToDictionaryWithMessageOnConflict(Range&& items, MakeKey makeKey, MakeValue makeValue) {
    Dictionary<Projected<MakeKey, Range>, Projected<MakeValue, Range>> dictionary;
    for (auto&& item : items) {
        auto key = std::invoke(makeKey, item);
        auto value = std::invoke(makeValue, item);
        if (const auto* existing = GetValueOrNull(dictionary, key)) {
            detail::ThrowError(fmt::format("Duplicate key {} newvalue={} existingvalue={}", TextOf(key), TextOf(value),
                                           TextOf(*existing)));
        }
        dictionary.emplace(std::move(key), std::move(value));
    }
    return dictionary;
}

/// Splits at the first separator and converts both halves.
auto ParseKeyValuePair(std::string_view text, char separator, auto getKey, auto getValue) {
    const std::size_t at = text.find(separator);
    Assert::Fatal(at != std::string_view::npos, "sep not found");
    return std::pair{getKey(text.substr(0, at)), getValue(text.substr(at + 1))};
}

/// Reads a member's name, several joined by commas (their union), or any number that the enumeration can hold.
template <class Enum>
std::optional<Enum> EnumTryParse(std::string_view text) {
    using Number = std::underlying_type_t<Enum>;
    if (const auto number = TryParseLong(text)) {
        return std::in_range<Number>(*number) ? std::optional(static_cast<Enum>(*number)) : std::nullopt;
    }
    Number value = 0;
    for (const std::string& name : quorvel::Split(text, ",")) {
        const auto member = ParseEnumName<Enum>(Trim(name));
        if (!member) {
            return std::nullopt;
        }
        value |= static_cast<Number>(*member);
    }
    return static_cast<Enum>(value);
}

}  // namespace quorvel::SharedUtility
