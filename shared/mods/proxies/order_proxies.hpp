#pragma once

#include <memory>
#include <vector>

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

/// Frees a territory modification that a mod made, which nothing else holds a part of. It marks the modification as
/// the mod's own, so that an event made of it can go on taking in what the mod writes to it.
struct ModMadeModificationDeleter {
    void operator()(TerritoryModification* modification) const;
};

/// Frees an event that a mod made, and keeps the territory modifications that the mod made of its own and put in it,
/// each at its place in the event; the other places hold null.
struct ModMadeEventDeleter {
    std::vector<std::shared_ptr<const TerritoryModification>> Sources;
    void operator()(GameOrderEvent* event) const;
};

/// A mod's territory modifications are its event's until the event is added to a turn, so that what the mod writes
/// to them after making the event still reaches it: this takes in what they are now, charged to the script as the
/// copies that made the event were. Other orders stay as they are.
void TakeInModMadeModifications(LuaScript& script, const std::shared_ptr<GameOrder>& order);

}  // namespace quorvel::mods
