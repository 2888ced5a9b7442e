#include "shared/mods/host/lua_metering.hpp"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>

#include <fmt/format.h>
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
        case LibraryWork::Compare:
            if (lua_type(state, 1) == LUA_TSTRING && lua_type(state, 2) == LUA_TSTRING) {
                return TextWork(std::min(lua_rawlen(state, 1), lua_rawlen(state, 2)));
            }
            return 0;
        case LibraryWork::Text: return lua_type(state, 1) == LUA_TSTRING ? TextWork(lua_rawlen(state, 1)) : 0;
        case LibraryWork::Key: return lua_type(state, 2) == LUA_TSTRING ? TextWork(lua_rawlen(state, 2)) : 0;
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

}  // namespace

void OneNaN(lua_State* state) {
    const int arguments = lua_gettop(state);
    for (int index = 1; index <= arguments; ++index) {
        if (lua_type(state, index) == LUA_TNUMBER) {
            if (const lua_Number number = lua_tonumber(state, index); std::isnan(number)) {
                lua_pushnumber(state, std::fabs(number));
                lua_replace(state, index);
            }
        }
    }
}

namespace {

int Metered(lua_State* state) {
    const auto* function = static_cast<const LibraryFunction*>(lua_touserdata(state, lua_upvalueindex(2)));
    const ChargeFunction& charge = ChargeOf(state);
    ClampIntegerArguments(state, function->IntegerArguments, function->Narrow ? kNarrowEdge : kIntegerEdge);
    OneNaN(state);
    const int arguments = lua_gettop(state);
    charge(1 + arguments + WorkBefore(state, function->Work));
    // The library's functions keep no upvalues of their own, so the original runs in this very call: its errors
    // name the function as the mod called it.
    const int results = lua_tocfunction(state, lua_upvalueindex(1))(state);
    charge(results);
    return results;
}

// table.sort as the library does it, the same quicksort with the same choices, so that a list sorts the same;
// but each comparison is charged as it is made, by the bytes of the texts it compares, so that neither long texts
// nor an order that makes the quicksort quadratic cost more than they are charged.

/// Whether the value at `a` sorts before the one at `b`, either by the mod's function or by `<`.
bool SortLess(lua_State* state, int a, int b) {
    const ChargeFunction& charge = *static_cast<const ChargeFunction*>(lua_touserdata(state, lua_upvalueindex(1)));
    if (!lua_isnil(state, 2)) {
        charge(1);
        lua_pushvalue(state, 2);
        lua_pushvalue(state, a - 1);
        lua_pushvalue(state, b - 2);
        lua_call(state, 2, 1);
        const bool less = lua_toboolean(state, -1) != 0;
        lua_pop(state, 1);
        return less;
    }
    std::int64_t work = 1;
    if (lua_type(state, a) == LUA_TSTRING && lua_type(state, b) == LUA_TSTRING) {
        work += TextWork(std::min(lua_rawlen(state, a), lua_rawlen(state, b)));
    }
    charge(work);
    return lua_compare(state, a, b, LUA_OPLT) != 0;
}

void SetTwo(lua_State* state, int i, int j) {
    lua_rawseti(state, 1, i);
    lua_rawseti(state, 1, j);
}

void SortRange(lua_State* state, int l, int u) {
    while (l < u) {
        lua_rawgeti(state, 1, l);
        lua_rawgeti(state, 1, u);
        if (SortLess(state, -1, -2)) {
            SetTwo(state, l, u);
        } else {
            lua_pop(state, 2);
        }
        if (u - l == 1) {
            break;
        }
        int i = l + (u - l) / 2;
        lua_rawgeti(state, 1, i);
        lua_rawgeti(state, 1, l);
        if (SortLess(state, -2, -1)) {
            SetTwo(state, i, l);
        } else {
            lua_pop(state, 1);
            lua_rawgeti(state, 1, u);
            if (SortLess(state, -1, -2)) {
                SetTwo(state, i, u);
            } else {
                lua_pop(state, 2);
            }
        }
        if (u - l == 2) {
            break;
        }
        lua_rawgeti(state, 1, i);
        lua_pushvalue(state, -1);
        lua_rawgeti(state, 1, u - 1);
        SetTwo(state, i, u - 1);
        i = l;
        int j = u - 1;
        for (;;) {
            while (lua_rawgeti(state, 1, ++i), SortLess(state, -1, -2)) {
                if (i >= u) {
                    luaL_error(state, "invalid order function for sorting");
                }
                lua_pop(state, 1);
            }
            while (lua_rawgeti(state, 1, --j), SortLess(state, -3, -1)) {
                if (j <= l) {
                    luaL_error(state, "invalid order function for sorting");
                }
                lua_pop(state, 1);
            }
            if (j < i) {
                lua_pop(state, 3);
                break;
            }
            SetTwo(state, i, j);
        }
        lua_rawgeti(state, 1, u - 1);
        lua_rawgeti(state, 1, i);
        SetTwo(state, u - 1, i);
        // The smaller part is sorted by recursion, the larger one by the loop, so that the depth stays logarithmic.
        if (i - l < u - i) {
            j = l;
            i = i - 1;
            l = i + 2;
        } else {
            j = i + 1;
            i = u;
            u = j - 2;
        }
        SortRange(state, j, i);
    }
}

int Sort(lua_State* state) {
    luaL_checktype(state, 1, LUA_TTABLE);
    const std::int64_t length = luaL_len(state, 1);
    luaL_argcheck(state, length <= std::numeric_limits<int>::max(), 1, "array too big");
    luaL_checkstack(state, 40, "");
    if (!lua_isnoneornil(state, 2)) {
        luaL_checktype(state, 2, LUA_TFUNCTION);
    }
    lua_settop(state, 2);
    SortRange(state, 1, static_cast<int>(length));
    return 0;
}

}  // namespace

void InstallSort(lua_State* state, int table, const ChargeFunction& charge) {
    lua_pushlightuserdata(state, const_cast<ChargeFunction*>(&charge));
    lua_pushcclosure(state, Sort, 1);
    lua_setfield(state, table, "sort");
}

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

std::string_view NumberWord(double number) {
    if (std::isnan(number)) {
        return "nan";
    }
    if (std::isinf(number)) {
        return number > 0 ? "inf" : "-inf";
    }
    return {};
}

}  // namespace quorvel::mods

// The interpreter's archive calls this in place of sprintf (cmake/lua_host_archive.cmake). Every number that the
// interpreter makes a text of goes through its own format here, and is written as the C library writes it, but for
// NaN and the infinities, which are the same words everywhere. Any other format, string.format's, is the C library's.
namespace {
/// The room that the interpreter gives a `%p`, less its end.
constexpr std::size_t kShownPointerLength = 4 * sizeof(void*) + 7;
}  // namespace

extern "C" int QuorvelLuaSprintf(char* out, const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    int written = 0;
    if (std::strcmp(format, LUA_NUMBER_FMT) == 0) {
        const double number = va_arg(arguments, double);
        if (const std::string_view word = quorvel::mods::NumberWord(number); !word.empty()) {
            word.copy(out, word.size());
            out[word.size()] = '\0';
            written = static_cast<int>(word.size());
        } else {
            written = std::snprintf(out, LUAI_MAXNUMBER2STR, LUA_NUMBER_FMT, number);
        }
    } else if (std::strcmp(format, "%p") == 0) {
        // What stands in a value's address (QuorvelLuaShownPointer), written the same way on every device.
        const auto shown = reinterpret_cast<std::uintptr_t>(va_arg(arguments, void*));
        const auto end = fmt::format_to_n(out, kShownPointerLength, "0x{:08x}", shown);
        *end.out = '\0';
        written = static_cast<int>(end.out - out);
    } else {
        written = std::vsprintf(out, format, arguments);
    }
    va_end(arguments);
    return written;
}
