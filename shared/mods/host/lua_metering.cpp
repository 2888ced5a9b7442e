#include "shared/mods/host/lua_metering.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string_view>

#include <lua.hpp>

namespace quorvel::mods {
namespace {

/// Integers beyond this are clamped to it: every double up to it is exact, and no sum of two of them overflows.
constexpr double kIntegerEdge = 9007199254740992.0;
constexpr double kNarrowEdge = 1073741823.0;
/// Copying, comparing or converting this many bytes in C costs about one instruction.
constexpr std::int64_t kBytesPerInstruction = 4;

const ChargeFunction& ChargeOf(lua_State* state) {
    return *static_cast<const ChargeFunction*>(lua_touserdata(state, lua_upvalueindex(3)));
}

/// The number at an index, converting a numeric text as the library would; nothing for any other value.
std::optional<double> NumberAt(lua_State* state, int index) {
    const int kind = lua_type(state, index);
    if (kind != LUA_TNUMBER && kind != LUA_TSTRING) {
        return std::nullopt;
    }
    int isNumber = 0;
    const double number = lua_tonumberx(state, index, &isNumber);
    return isNumber ? std::optional<double>(number) : std::nullopt;
}

void ClampIntegerArguments(lua_State* state, std::uint32_t arguments, double edge) {
    const int count = lua_gettop(state);
    for (int index = 1; index <= count; ++index) {
        const bool integer = arguments == kEveryArgument || (index <= 32 && (arguments & (1u << (index - 1))) != 0);
        if (!integer) {
            continue;
        }
        const std::optional<double> number = NumberAt(state, index);
        if (!number) {
            continue;
        }
        if (std::isnan(*number)) {
            luaL_argerror(state, index, "number has no integer representation");
        }
        lua_pushnumber(state, std::fmax(-edge, std::fmin(edge, std::trunc(*number))));
        lua_replace(state, index);
    }
}

/// string.format casts the numbers of its integer conversions unchecked, so each is checked against the range of
/// its conversion first.
void CheckFormatIntegers(lua_State* state) {
    std::size_t length = 0;
    const char* format = luaL_checklstring(state, 1, &length);
    const std::string_view text(format, length);
    int argument = 1;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] != '%') {
            continue;
        }
        if (++at < text.size() && text[at] == '%') {
            continue;
        }
        while (at < text.size() && std::strchr("-+ #0123456789.", text[at]) != nullptr) {
            ++at;
        }
        if (at >= text.size()) {
            return;
        }
        ++argument;
        const char conversion = text[at];
        double low = 0;
        double high = 0;
        if (conversion == 'd' || conversion == 'i') {
            low = -9223372036854775808.0;
            high = 9223372036854775808.0;
        } else if (conversion == 'o' || conversion == 'u' || conversion == 'x' || conversion == 'X') {
            low = 0;
            high = 18446744073709551616.0;
        } else if (conversion == 'c') {
            low = -2147483648.0;
            high = 2147483648.0;
        } else {
            continue;
        }
        const std::optional<double> number = NumberAt(state, argument);
        if (number && !(*number >= low && *number < high)) {
            luaL_argerror(state, argument, "number has no integer representation");
        }
    }
}

std::int64_t ListLength(lua_State* state, int index) {
    return lua_type(state, index) == LUA_TTABLE ? static_cast<std::int64_t>(lua_rawlen(state, index)) : 0;
}

/// What a call costs before it runs, from its arguments.
std::int64_t WorkBefore(lua_State* state, LibraryWork work) {
    switch (work) {
        case LibraryWork::Sort: {
            const auto n = static_cast<double>(ListLength(state, 1));
            return n < 2 ? 0 : static_cast<std::int64_t>(n * std::ceil(std::log2(n)));
        }
        case LibraryWork::Concat: {
            const std::int64_t first = CheckedInteger(state, 3, 1);
            const std::int64_t last = CheckedInteger(state, 4, ListLength(state, 1));
            return last >= first ? last - first + 1 : 0;
        }
        case LibraryWork::Insert:
            return lua_gettop(state) >= 3 ? std::max<std::int64_t>(0, ListLength(state, 1) - CheckedInteger(state, 2))
                                          : 0;
        case LibraryWork::Remove:
            return lua_gettop(state) >= 2 ? std::max<std::int64_t>(0, ListLength(state, 1) - CheckedInteger(state, 2))
                                          : 0;
        case LibraryWork::Format: CheckFormatIntegers(state); return 0;
        case LibraryWork::None: return 0;
    }
    return 0;
}

int Metered(lua_State* state) {
    const auto* function = static_cast<const LibraryFunction*>(lua_touserdata(state, lua_upvalueindex(2)));
    const ChargeFunction& charge = ChargeOf(state);
    ClampIntegerArguments(state, function->IntegerArguments, function->Narrow ? kNarrowEdge : kIntegerEdge);
    const int arguments = lua_gettop(state);
    charge(1 + arguments + WorkBefore(state, function->Work));
    // The library's functions keep no upvalues of their own, so the original runs in this very call: its errors
    // name the function as the mod called it.
    const int results = lua_tocfunction(state, lua_upvalueindex(1))(state);
    charge(results);
    return results;
}

}  // namespace

void CopyMetered(lua_State* state, int from, std::initializer_list<LibraryFunction> functions,
                 const ChargeFunction& charge) {
    // The rules live as long as the interpreter: each is kept in a userdata of its own, held by its closure.
    lua_createtable(state, 0, static_cast<int>(functions.size()));
    for (const LibraryFunction& function : functions) {
        lua_getfield(state, from, function.Name);
        if (!lua_iscfunction(state, -1)) {
            lua_setfield(state, -2, function.Name);
            continue;
        }
        auto* rule = static_cast<LibraryFunction*>(lua_newuserdata(state, sizeof(LibraryFunction)));
        *rule = function;
        lua_pushlightuserdata(state, const_cast<ChargeFunction*>(&charge));
        lua_pushcclosure(state, Metered, 3);
        lua_setfield(state, -2, function.Name);
    }
}

std::int64_t CheckedInteger(lua_State* state, int index, std::int64_t fallback) {
    if (lua_isnoneornil(state, index)) {
        return fallback;
    }
    return CheckedInteger(state, index);
}

std::int64_t CheckedInteger(lua_State* state, int index) {
    const std::optional<double> number = NumberAt(state, index);
    if (!number) {
        luaL_argerror(state, index, "number expected");
    }
    if (std::isnan(*number)) {
        luaL_argerror(state, index, "number has no integer representation");
    }
    return static_cast<std::int64_t>(std::fmax(-kIntegerEdge, std::fmin(kIntegerEdge, std::trunc(*number))));
}

std::int64_t TextWork(std::size_t bytes) {
    return static_cast<std::int64_t>(bytes) / kBytesPerInstruction;
}

}  // namespace quorvel::mods
