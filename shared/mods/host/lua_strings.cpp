#include "shared/mods/host/lua_strings.hpp"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include <lua.hpp>

#include "shared/foundation/text/unicode.hpp"
#include "shared/mods/host/lua_metering.hpp"

namespace quorvel::mods {
namespace {

using Charge = std::function<void(std::int64_t)>;

int StringRep(lua_State* state) {
    std::size_t length = 0;
    std::size_t separatorLength = 0;
    const char* text = luaL_checklstring(state, 1, &length);
    const std::int64_t count = CheckedInteger(state, 2);
    const char* separator = luaL_optlstring(state, 3, "", &separatorLength);
    if (count <= 0 || length + separatorLength == 0) {
        lua_pushliteral(state, "");
        return 1;
    }
    const auto times = static_cast<double>(count);
    const double total = static_cast<double>(length) * times + static_cast<double>(separatorLength) * (times - 1);
    if (total > lua_tonumber(state, lua_upvalueindex(2))) {
        return luaL_error(state, "resulting string too large");
    }
    (*static_cast<const Charge*>(lua_touserdata(state, lua_upvalueindex(1))))(count / 16);
    luaL_Buffer buffer;
    char* out = luaL_buffinitsize(state, &buffer, static_cast<std::size_t>(total));
    for (std::int64_t index = 0; index < count; ++index) {
        std::memcpy(out, text, length);
        out += length;
        if (index + 1 < count) {
            std::memcpy(out, separator, separatorLength);
            out += separatorLength;
        }
    }
    luaL_pushresultsize(&buffer, static_cast<std::size_t>(total));
    return 1;
}

std::string_view CheckText(lua_State* state, int index) {
    std::size_t length = 0;
    const char* text = luaL_checklstring(state, index, &length);
    return {text, length};
}

const Charge& StringChargeOf(lua_State* state) {
    return *static_cast<const Charge*>(lua_touserdata(state, lua_upvalueindex(1)));
}

/// The call and the bytes that the comparison may read.
void ChargeComparison(lua_State* state, std::string_view text, std::string_view part) {
    StringChargeOf(state)(3 + TextWork(std::min(text.size(), part.size())));
}

int StartsWith(lua_State* state) {
    const std::string_view text = CheckText(state, 1);
    const std::string_view prefix = CheckText(state, 2);
    ChargeComparison(state, text, prefix);
    lua_pushboolean(state, text.starts_with(prefix));
    return 1;
}

int EndsWith(lua_State* state) {
    const std::string_view text = CheckText(state, 1);
    const std::string_view suffix = CheckText(state, 2);
    ChargeComparison(state, text, suffix);
    lua_pushboolean(state, text.ends_with(suffix));
    return 1;
}

int Contains(lua_State* state) {
    const std::string_view text = CheckText(state, 1);
    const std::string_view part = CheckText(state, 2);
    StringChargeOf(state)(3 + TextWork(text.size() + part.size()));
    lua_pushboolean(state, FindText(text, part, 0) != std::string_view::npos);
    return 1;
}

/// The code points of a UTF-8 text, as `string.byte` gives its bytes: string.unicode(s [, i [, j]]), i and j
/// counting characters.
int Unicode(lua_State* state) {
    const std::string_view text = CheckText(state, 1);
    StringChargeOf(state)(3 + TextWork(text.size()));
    const std::u32string points = ToCodePoints(text);
    const auto size = static_cast<std::int64_t>(points.size());
    std::int64_t first = CheckedInteger(state, 2, 1);
    std::int64_t last = CheckedInteger(state, 3, first);
    first = first < 0 ? std::max<std::int64_t>(size + first + 1, 1) : std::max<std::int64_t>(first, 1);
    last = last < 0 ? size + last + 1 : std::min(last, size);
    if (first > last) {
        return 0;
    }
    luaL_checkstack(state, static_cast<int>(last - first + 1), "string slice too long");
    StringChargeOf(state)(last - first + 1);
    for (std::int64_t index = first; index <= last; ++index) {
        lua_pushinteger(state, static_cast<lua_Integer>(points[static_cast<std::size_t>(index - 1)]));
    }
    return static_cast<int>(last - first + 1);
}

}  // namespace

std::size_t FindText(std::string_view text, std::string_view part, std::size_t from) {
    if (from > text.size()) {
        return std::string_view::npos;
    }
    if (part.empty()) {
        return from;
    }
    // The C library's search takes time in proportion to the text and the part, however they repeat, where a
    // naive search takes their product.
    const void* found = memmem(text.data() + from, text.size() - from, part.data(), part.size());
    return found ? static_cast<std::size_t>(static_cast<const char*>(found) - text.data()) : std::string_view::npos;
}

void InstallStringExtras(lua_State* state, int stringTable, const Charge& charge, std::size_t memoryLimit) {
    lua_pushlightuserdata(state, const_cast<Charge*>(&charge));
    lua_pushnumber(state, static_cast<lua_Number>(memoryLimit));
    lua_pushcclosure(state, StringRep, 2);
    lua_setfield(state, stringTable, "rep");
    for (const auto& [name, function] : std::initializer_list<std::pair<const char*, lua_CFunction>>{
             {"startsWith", StartsWith}, {"endsWith", EndsWith}, {"contains", Contains}, {"unicode", Unicode}}) {
        lua_pushlightuserdata(state, const_cast<Charge*>(&charge));
        lua_pushcclosure(state, function, 1);
        lua_setfield(state, stringTable, name);
    }
}

}  // namespace quorvel::mods
