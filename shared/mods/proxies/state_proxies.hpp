#pragma once

#include <memory>
#include <string>

#include "shared/mods/host/lua_script.hpp"

namespace quorvel {
class Armies;
struct GameStanding;
struct TerritoryStanding;
}  // namespace quorvel

// The factories of the proxies of a game's state. Read-only proxies refuse every write; read-write ones check each
// write with the model's own check before it lands. Null objects give nil.
namespace quorvel::mods {

/// The smallest proxy: one text.
struct TestProxy2 {
    std::string StringField;
};

LuaValue ModProxyRO(std::shared_ptr<const TestProxy2> real, LuaScript& script);

/// Armies are values: the proxy holds a copy.
LuaValue ModProxyRO(const Armies& real, LuaScript& script);
/// The armies behind a proxy, or a script error naming what was found instead.
Armies ArmiesFromLua(LuaScript& script, const LuaValue& value);

LuaValue ModProxyRO(std::shared_ptr<const TerritoryStanding> real, LuaScript& script);
LuaValue ModProxyRW(std::shared_ptr<TerritoryStanding> real, LuaScript& script);

LuaValue ModProxyRO(std::shared_ptr<const GameStanding> real, LuaScript& script);
LuaValue ModProxyRW(std::shared_ptr<GameStanding> real, LuaScript& script);

}  // namespace quorvel::mods
