#pragma once

#include <memory>

struct lua_State;

namespace quorvel::mods {

/// Keeps a Lua value alive for the host, in the interpreter's registry, for as long as the interpreter lives.
class LuaRef {
public:
    static std::shared_ptr<const LuaRef> Make(lua_State* state, int index, std::shared_ptr<bool> alive);
    ~LuaRef();
    LuaRef(const LuaRef&) = delete;
    LuaRef& operator=(const LuaRef&) = delete;

    /// False, pushing nothing, when the value belongs to another interpreter or its interpreter has ended.
    bool PushInto(lua_State* state) const;

private:
    LuaRef(lua_State* state, int reference, std::shared_ptr<bool> alive)
        : _state(state), _reference(reference), _alive(std::move(alive)) {}

    lua_State* _state;
    int _reference;
    std::shared_ptr<bool> _alive;
};

}  // namespace quorvel::mods
