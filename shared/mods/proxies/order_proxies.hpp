#pragma once

#include <memory>

#include "shared/mods/host/lua_script.hpp"

namespace quorvel {
class GameOrder;
class GameOrderAttackTransferResult;
class GameOrderEvent;
class GameOrderPlayCard;
class GameOrderResult;
struct IncomeMod;
struct RectangleVM;
struct TerritoryModification;
}  // namespace quorvel

// The proxies of orders, their results, events, territory and income modifications and rectangles. Orders, results
// and card plays are dispatched by their kind.
namespace quorvel::mods {

LuaValue ModProxyRO(std::shared_ptr<const GameOrder> real, LuaScript& script);
LuaValue ModProxyRO(std::shared_ptr<const GameOrderResult> real, LuaScript& script);
LuaValue CardPlayProxyRO(std::shared_ptr<const GameOrderPlayCard> real, LuaScript& script);

LuaValue ModProxyRW(std::shared_ptr<GameOrderAttackTransferResult> real, LuaScript& script);
LuaValue ModProxyRW(std::shared_ptr<GameOrderEvent> real, LuaScript& script);
LuaValue ModProxyRO(std::shared_ptr<const TerritoryModification> real, LuaScript& script);
LuaValue ModProxyRW(std::shared_ptr<TerritoryModification> real, LuaScript& script);
LuaValue ModProxyRO(const IncomeMod& real, LuaScript& script);
LuaValue ModProxyRO(const RectangleVM& real, LuaScript& script);

/// The order behind a proxy of any order kind; nil gives null.
std::shared_ptr<GameOrder> OrderFromLua(LuaScript& script, const LuaValue& value);

}  // namespace quorvel::mods
