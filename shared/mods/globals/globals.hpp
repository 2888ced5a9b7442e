#pragma once

#include <optional>
#include <string>

#include "shared/mods/host/lua_script.hpp"

namespace quorvel::mods {

/// Installs `uuid`, `NewGuid` and the table `Zk` of enumerations and constructors.
void RegisterGlobals(LuaScript& script);

/// The constructor table behind a key of `Zk`, or nothing for a key that names none.
std::optional<LuaValue> ConstructorTable(const std::string& key, LuaScript& script);

}  // namespace quorvel::mods
