#pragma once

#include <memory>

#include "shared/mods/host/lua_script.hpp"

namespace quorvel {
struct ActiveCard;
struct CardInstance;
struct PlayerCards;
}  // namespace quorvel

namespace quorvel::mods {

/// A Reinforcement card, which has armies, or a card of any other kind.
LuaValue ModProxyRO(std::shared_ptr<const CardInstance> real, LuaScript& script);
LuaValue ModProxyRW(std::shared_ptr<CardInstance> real, LuaScript& script);
LuaValue ModProxyRO(std::shared_ptr<const PlayerCards> real, LuaScript& script);
LuaValue ModProxyRW(std::shared_ptr<PlayerCards> real, LuaScript& script);
LuaValue ModProxyRO(std::shared_ptr<const ActiveCard> real, LuaScript& script);

}  // namespace quorvel::mods
