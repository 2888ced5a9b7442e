#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

// The names of an enumeration's members, taken from the compiler so that no table has to repeat them. Each use
// looks at every value from -1 up to a limit: keep it out of headers.

namespace quorvel {
namespace enum_names {

inline constexpr int kFirst = -1;

/// The signature ends in "Value = Type::Name]" for a member and in "Value = (Type)7]" for any other value.
template <auto Value>
constexpr auto Signature() {
    return std::string_view(__PRETTY_FUNCTION__);
}

constexpr std::string_view MemberName(std::string_view signature) {
    signature.remove_suffix(1);
    const std::size_t separator = signature.find_last_of(":)");
    return signature[separator] == ':' ? signature.substr(separator + 1) : std::string_view();
}

template <class Enum, int Limit>
inline constexpr auto kNames = []<int... Index>(std::integer_sequence<int, Index...>) {
    return std::array{MemberName(Signature<static_cast<Enum>(kFirst + Index)>())...};
}
(std::make_integer_sequence<int, Limit - kFirst>());

/// No member lies from `Limit` to twice it, where a member added past the limit would have gone unnamed. Members are
/// numbered densely from 0, so a newcomer lands just past the last one.
template <class Enum, int Limit>
inline constexpr bool kFitsBelow = []<int... Index>(std::integer_sequence<int, Index...>) {
    return (MemberName(Signature<static_cast<Enum>(Limit + Index)>()).empty() && ...);
}
(std::make_integer_sequence<int, Limit>());

}  // namespace enum_names

/// The member's name, or the number of a value that is no member. All members must lie below `Limit`.
template <int Limit = 64, class Enum>
std::string EnumName(Enum value) {
    static_assert(enum_names::kFitsBelow<Enum, Limit>, "a member lies at or above the limit: raise it");
    const int number = static_cast<int>(value);
    const bool covered = number >= enum_names::kFirst && number < Limit;
    const std::string_view name = covered ? enum_names::kNames<Enum, Limit>[number - enum_names::kFirst] : "";
    return name.empty() ? std::to_string(number) : std::string(name);
}

/// The member with exactly this name.
template <class Enum, int Limit = 64>
std::optional<Enum> ParseEnumName(std::string_view name) {
    static_assert(enum_names::kFitsBelow<Enum, Limit>, "a member lies at or above the limit: raise it");
    for (int number = enum_names::kFirst; number < Limit && !name.empty(); ++number) {
        if (enum_names::kNames<Enum, Limit>[number - enum_names::kFirst] == name) {
            return static_cast<Enum>(number);
        }
    }
    return std::nullopt;
}

}  // namespace quorvel
