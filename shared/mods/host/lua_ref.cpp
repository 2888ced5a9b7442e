#include "shared/mods/host/lua_ref.hpp"

#include <lua.hpp>

namespace quorvel::mods {

std::shared_ptr<const LuaRef> LuaRef::Make(lua_State* state, int index, std::shared_ptr<bool> alive) {
    lua_pushvalue(state, index);
    const int reference = luaL_ref(state, LUA_REGISTRYINDEX);
    return std::shared_ptr<const LuaRef>(new LuaRef(state, reference, std::move(alive)));
}

LuaRef::~LuaRef() {
    if (*_alive) {
        luaL_unref(_state, LUA_REGISTRYINDEX, _reference);
    }
}

bool LuaRef::PushInto(lua_State* state) const {
    if (!*_alive || state != _state) {
        return false;
    }
    lua_rawgeti(state, LUA_REGISTRYINDEX, _reference);
    return true;
}

}  // namespace quorvel::mods
