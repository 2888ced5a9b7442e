// What the interpreter would otherwise make differ from run to run, made the same on every seat: every seat and the
// server must reach the same game from the same orders, whatever a mod's code does.
//
// The interpreter offers no way to set either through its API, so the host's build renames the two calls in its
// archive (cmake/lua_host_archive.cmake) to these.

#include <cstddef>
#include <cstdint>

#include <lua.hpp>

namespace {

/// The seed of every interpreter's string hash. Any number does; it is fixed so that a table of texts is laid out,
/// and walked by `pairs`, the same in every run.
constexpr unsigned int kStringHashSeed = 0x5157'3172u;

/// Where each interpreter keeps the numbers that it shows in place of addresses, by the value that each stands for.
constexpr const char* kShownNumbers = "quorvel.shown";

}  // namespace

// Called where the interpreter hashes the clock and a few addresses into the seed of a new state's string hash.
extern "C" unsigned int QuorvelLuaSeed(const char* /*addresses*/, std::size_t /*bytes*/, unsigned int /*clock*/) {
    return kStringHashSeed;
}

// Called where `tostring` and the functions that share it would show the address of a table, a function or another
// object. It stands in a number, 1 for the first value so shown in the interpreter, 2 for the next, and the same
// number for the same value while it lives: the text is the same in every run, and tells one value from another as
// the address did. The numbers are kept in a table with weak keys, so that they keep no value alive.
extern "C" const void* QuorvelLuaShownPointer(lua_State* state, int index) {
    index = lua_absindex(state, index);
    lua_getfield(state, LUA_REGISTRYINDEX, kShownNumbers);
    if (lua_isnil(state, -1)) {
        lua_pop(state, 1);
        lua_createtable(state, 0, 1);
        lua_createtable(state, 0, 1);
        lua_pushliteral(state, "k");
        lua_setfield(state, -2, "__mode");
        lua_setmetatable(state, -2);
        lua_pushvalue(state, -1);
        lua_setfield(state, LUA_REGISTRYINDEX, kShownNumbers);
    }
    lua_pushvalue(state, index);
    lua_rawget(state, -2);
    auto number = static_cast<std::uintptr_t>(lua_tointeger(state, -1));
    lua_pop(state, 1);
    if (number == 0) {
        // The count of numbers given lies under the key 0, which no value shown can be.
        lua_rawgeti(state, -1, 0);
        number = static_cast<std::uintptr_t>(lua_tointeger(state, -1)) + 1;
        lua_pop(state, 1);
        lua_pushinteger(state, static_cast<lua_Integer>(number));
        lua_rawseti(state, -2, 0);
        lua_pushvalue(state, index);
        lua_pushinteger(state, static_cast<lua_Integer>(number));
        lua_rawset(state, -3);
    }
    lua_pop(state, 1);
    return reinterpret_cast<const void*>(number);
}
