#include "shared/mods/host/lua_conversion.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/model/mods/script_error.hpp"

namespace quorvel::mods {

std::int32_t SaturateToInt32(double number) {
    if (std::isnan(number)) {
        return 0;
    }
    if (std::isinf(number)) {
        return std::numeric_limits<std::int32_t>::min();
    }
    const double truncated = std::trunc(number);
    if (truncated >= 2147483647.0) {
        return std::numeric_limits<std::int32_t>::max();
    }
    if (truncated <= -2147483648.0) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(truncated);
}

std::optional<std::int32_t> ParseInt32(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') {
            return std::nullopt;
        }
    }
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

namespace {

template <class T>
const T* As(const LuaValue& value) {
    return std::get_if<T>(&value);
}

}  // namespace

void Throw(const std::string& message) {
    throw ScriptError(message);
}

std::string NumberText(double number) {
    if (std::trunc(number) == number && std::abs(number) < 1e15) {
        return fmt::format("{}", static_cast<std::int64_t>(number));
    }
    return SharedUtility::DoubleToString(number);
}

std::int32_t ImportFromLua_Int32(const LuaValue& value) {
    if (IsNil(value)) {
        Throw("Found nil, expected integer");
    }
    if (const auto* number = As<std::int32_t>(value)) {
        return *number;
    }
    if (const auto* number = As<double>(value)) {
        return SaturateToInt32(*number);
    }
    if (const auto* number = As<float>(value)) {
        return SaturateToInt32(*number);
    }
    if (const auto* text = As<std::string>(value)) {
        if (const auto parsed = ParseInt32(*text)) {
            return *parsed;
        }
        Throw(fmt::format("Found string of ({}), expected Integer", *text));
    }
    Throw(fmt::format("Found {}, expected integer", KindName(value)));
}

double ImportFromLua_Double(const LuaValue& value) {
    if (IsNil(value)) {
        Throw("Found nil, expected Double");
    }
    if (const auto* number = As<double>(value)) {
        return *number;
    }
    if (const auto* number = As<std::int32_t>(value)) {
        return *number;
    }
    if (const auto* number = As<float>(value)) {
        return *number;
    }
    Throw(fmt::format("Found {}, expected double", KindName(value)));
}

float ImportFromLua_Single(const LuaValue& value) {
    if (IsNil(value)) {
        Throw("Found nil, expected Double");
    }
    if (const auto* number = As<float>(value)) {
        return *number;
    }
    if (const auto* number = As<double>(value)) {
        // Beyond the range of a float the nearest one is infinite.
        if (std::isfinite(*number) && std::abs(*number) > std::numeric_limits<float>::max()) {
            return std::copysign(std::numeric_limits<float>::infinity(),
                                 static_cast<float>(std::signbit(*number) ? -1 : 1));
        }
        return static_cast<float>(*number);
    }
    if (const auto* number = As<std::int32_t>(value)) {
        return static_cast<float>(*number);
    }
    Throw(fmt::format("Found {}, expected Single", KindName(value)));
}

std::uint8_t ImportFromLua_Byte(const LuaValue& value) {
    if (IsNil(value)) {
        Throw("Found nil, expected byte");
    }
    if (const auto* number = As<std::uint8_t>(value)) {
        return *number;
    }
    if (const auto* number = As<std::int32_t>(value)) {
        return static_cast<std::uint8_t>(static_cast<std::uint32_t>(*number) & 0xFF);
    }
    const auto wrap = [](double number) {
        // Beyond the range the nearest bound is taken before the low byte, so positive infinity gives 255 as every
        // number above the range does; NaN and negative infinity give 0.
        if (std::isnan(number) || number == -std::numeric_limits<double>::infinity()) {
            return std::uint8_t{0};
        }
        if (number == std::numeric_limits<double>::infinity()) {
            return std::uint8_t{0xFF};
        }
        return static_cast<std::uint8_t>(static_cast<std::uint32_t>(SaturateToInt32(number)) & 0xFF);
    };
    if (const auto* number = As<double>(value)) {
        return wrap(*number);
    }
    if (const auto* number = As<float>(value)) {
        return wrap(*number);
    }
    Throw(fmt::format("Found {}, expected Byte", KindName(value)));
}

bool ImportFromLua_Boolean(const LuaValue& value) {
    if (IsNil(value)) {
        return false;
    }
    if (const auto* flag = As<bool>(value)) {
        return *flag;
    }
    Throw(fmt::format("Found {}, expected Boolean", KindName(value)));
}

Guid ImportFromLua_Guid(const LuaValue& value) {
    if (IsNil(value)) {
        Throw("Found nil, expected Guid");
    }
    const auto* text = As<std::string>(value);
    if (!text) {
        Throw(fmt::format("Found {}, expected Guid", KindName(value)));
    }
    std::string_view body = *text;
    while (!body.empty() && std::isspace(static_cast<unsigned char>(body.front()))) {
        body.remove_prefix(1);
    }
    while (!body.empty() && std::isspace(static_cast<unsigned char>(body.back()))) {
        body.remove_suffix(1);
    }
    if (body.size() == 38 &&
        ((body.front() == '{' && body.back() == '}') || (body.front() == '(' && body.back() == ')'))) {
        body = body.substr(1, 36);
    }
    const bool grouped = body.size() == 36 && body[8] == '-' && body[13] == '-' && body[18] == '-' && body[23] == '-';
    if (grouped || body.size() == 32) {
        if (const auto guid = Guid::TryParse(body)) {
            return *guid;
        }
    }
    Throw("The following string did not parse to a Guid: " + *text);
}

std::string ImportFromLua_String(const LuaValue& value) {
    if (IsNil(value)) {
        Throw("Found nil, expected string");
    }
    return std::visit(
        [&]<class T>(const T& held) -> std::string {
            if constexpr (std::is_same_v<T, std::string>) {
                return held;
            } else if constexpr (std::is_same_v<T, bool>) {
                return held ? "True" : "False";
            } else if constexpr (std::is_same_v<T, std::uint8_t> || std::is_same_v<T, std::int32_t>) {
                return fmt::format("{}", held);
            } else if constexpr (std::is_floating_point_v<T>) {
                return NumberText(held);
            } else {
                return LuaTypeName(value);
            }
        },
        value);
}

TimeSpan ImportFromLua_TimeSpan(const LuaValue& value) {
    if (IsNil(value)) {
        Throw("Found nil, expected number of seconds for TimeSpan");
    }
    const auto* seconds = As<double>(value);
    if (!seconds) {
        throw std::invalid_argument(fmt::format("Cannot take a {} as a number of seconds", LuaTypeName(value)));
    }
    const double milliseconds = std::round(*seconds * 1000);
    if (std::isnan(milliseconds) || std::abs(milliseconds) > 9.2e14) {
        throw std::out_of_range("The number of seconds is beyond what a time span holds");
    }
    return TimeSpan::FromMilliseconds(milliseconds);
}

LuaFunction ImportFromLua_Function(const LuaValue& value) {
    if (IsNil(value)) {
        Throw("Found nil, expected Function");
    }
    if (const auto* function = As<LuaFunction>(value)) {
        return *function;
    }
    Throw(fmt::format("Found {}, expected Function", KindName(value)));
}

LuaValue ExportToLua_String(const std::optional<std::string>& value) {
    return value ? LuaValue(*value) : LuaValue();
}

LuaValue ExportToLua_Guid(const Guid& value) {
    return value.ToString();
}

LuaValue ExportToLua_DateTime(const DateTime& value) {
    const CivilTime time = value.Civil();
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}:000", time.Year, time.Month, time.Day, time.Hour,
                       time.Minute, time.Second);
}

LuaValue ExportToLua_TimeSpan(TimeSpan value) {
    return SharedUtility::DoubleToString(value.TotalSeconds());
}

LuaValue ExportToLua_ByteArray(const std::vector<std::uint8_t>& bytes) {
    return ExportToLua_List(bytes, [](std::uint8_t byte) { return ExportToLua_Byte(byte); });
}

const HostMap& ImportTable(const LuaValue& value) {
    if (IsNil(value)) {
        Throw("Expected table, found nil");
    }
    const auto* map = As<std::shared_ptr<const HostMap>>(value);
    if (!map || !*map) {
        Throw("Expected table, found " + KindName(value));
    }
    return **map;
}

void CheckEnumerableLength(std::size_t length) {
    // A script error rather than a failed assertion: the table is the mod's, and its report should say so.
    if (length > MaxEnumerableLength) {
        Throw("Tables too big");
    }
}

void CheckArrayIndex(std::int32_t index, std::size_t length) {
    if (index < 1 || static_cast<std::size_t>(index) > length) {
        Throw(fmt::format("Expected a lua array, therefore indexes must be between 1 and {}.  Found an index of {}",
                          length, index));
    }
}

void SortByKey(HostMap& map) {
    const auto rank = [](const LuaValue& key) {
        if (std::holds_alternative<double>(key)) {
            return 0;
        }
        if (std::holds_alternative<std::string>(key)) {
            return 1;
        }
        return std::holds_alternative<bool>(key) ? 2 : 3;
    };
    std::ranges::stable_sort(map.Entries, [&](const auto& first, const auto& second) {
        const int firstRank = rank(first.first);
        const int secondRank = rank(second.first);
        if (firstRank != secondRank) {
            return firstRank < secondRank;
        }
        switch (firstRank) {
            case 0: return std::get<double>(first.first) < std::get<double>(second.first);
            case 1: return std::get<std::string>(first.first) < std::get<std::string>(second.first);
            case 2: return !std::get<bool>(first.first) && std::get<bool>(second.first);
            default: return false;
        }
    });
}

}  // namespace quorvel::mods
