#pragma once

#include <memory>

#include "shared/mods/host/lua_script.hpp"

namespace quorvel {
class SpecialUnit;
struct CustomSpecialUnitBuilder;
}  // namespace quorvel

namespace quorvel::mods {

/// The read-only proxy of the unit's own kind.
LuaValue ModProxyRO(const std::shared_ptr<const SpecialUnit>& real, LuaScript& script);
LuaValue ModProxyRW(std::shared_ptr<CustomSpecialUnitBuilder> real, LuaScript& script);

/// The unit behind a proxy of any kind of unit; nil gives null.
std::shared_ptr<const SpecialUnit> SpecialUnitFromLua(LuaScript& script, const LuaValue& value);

}  // namespace quorvel::mods
