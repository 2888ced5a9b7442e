#pragma once

#include "shared/model/mods/mod_table.hpp"
#include "shared/mods/host/lua_value.hpp"

namespace quorvel::mods {

/// A stored table as a new Lua table: every number as it was stored.
LuaValue ToLua(const ModTable& table);
/// A Lua table as stored data. Functions and proxies' objects cannot be stored.
ModTable ModTableFromLua(const LuaValue& value);

}  // namespace quorvel::mods
