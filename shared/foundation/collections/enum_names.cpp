/*
 * Translates between enumeration values and names by searching the caller's table from the front,
 * so the first matching row wins.
 */
#include "shared/foundation/collections/enum_names.hpp"

#include <algorithm>

#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/foundation/text/unicode.hpp"

namespace quorvel {

std::string EnumName(std::span<const EnumMember> members, std::int64_t value) {
    const auto member = std::ranges::find(members, value, &EnumMember::Value);
    return member == members.end() ? fmt::to_string(value) : std::string(member->Name);
}

std::optional<std::int64_t> ParseEnumValue(std::span<const EnumMember> members, std::string_view text) {
    // A number skips the table, so the caller must check that it fits the enumeration.
    if (const auto number = SharedUtility::TryParseLong(text)) {
        return number;
    }
    std::int64_t value = 0;
    for (const std::string& name : Split(text, ",")) {
        const auto member = std::ranges::find(members, Trim(name), &EnumMember::Name);
        if (member == members.end()) {
            return std::nullopt;
        }
        // Names with values 1 and 4 give 5.
        value |= member->Value;
    }
    return value;
}

}  // namespace quorvel
