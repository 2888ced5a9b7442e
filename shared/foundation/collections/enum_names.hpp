#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include <fmt/format.h>

namespace quorvel {

/// A row of an enumeration's table of names.
struct EnumMember {
    template <class Enum>
    constexpr EnumMember(Enum value, std::string_view name) : Value(static_cast<std::int64_t>(value)), Name(name) {}

    std::int64_t Value;
    std::string_view Name;
};

/// An enumeration beside which `std::span<const EnumMember> EnumMembers(Enum)` is declared. It prints by name.
template <class Enum>
concept NamedEnum = std::is_enum_v<Enum> && requires(Enum value) { EnumMembers(value); };

std::string EnumName(std::span<const EnumMember> members, std::int64_t value);
std::optional<std::int64_t> ParseEnumValue(std::span<const EnumMember> members, std::string_view text);

/// The member's name, or the number of a value that has none.
template <NamedEnum Enum>
std::string ToString(Enum value) {
    return EnumName(EnumMembers(value), static_cast<std::int64_t>(value));
}

namespace SharedUtility {

/// Reads a member's name, several joined by commas (their union), or any number that the enumeration can hold.
template <NamedEnum Enum>
std::optional<Enum> EnumTryParse(std::string_view text) {
    const auto value = ParseEnumValue(EnumMembers(Enum{}), text);
    if (!value || !std::in_range<std::underlying_type_t<Enum>>(*value)) {
        return std::nullopt;
    }
    return static_cast<Enum>(*value);
}

}  // namespace SharedUtility
}  // namespace quorvel

template <quorvel::NamedEnum Enum>
struct fmt::formatter<Enum> : fmt::formatter<std::string> {
    auto format(Enum value, format_context& context) const {
        return formatter<std::string>::format(quorvel::ToString(value), context);
    }
};
