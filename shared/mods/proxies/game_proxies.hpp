#pragma once

#include <memory>

#include "shared/mods/host/lua_script.hpp"

namespace quorvel {
struct GamePlayer;
class GameZk;
class PlayerIncome;
class ServerGame;
struct ClanPlayerInfo;
struct GameColor;
struct GameTurn;
struct PendingStateTransition;
}  // namespace quorvel

// The proxies of the game record, its players and the server's side of a game. All are read-only.
namespace quorvel::mods {

LuaValue ModProxyRO(std::shared_ptr<const GameZk> real, LuaScript& script);
LuaValue ModProxyRO(std::shared_ptr<const GamePlayer> real, LuaScript& script);
LuaValue ModProxyRO(std::shared_ptr<const ClanPlayerInfo> real, LuaScript& script);
LuaValue ModProxyRO(const GameColor& real, LuaScript& script);
LuaValue ModProxyRO(const PlayerIncome& real, LuaScript& script);
/// The game is not owned: a script never outlives the game that it runs for.
LuaValue ModProxyRO(ServerGame& real, LuaScript& script);
LuaValue ModProxyRO(std::shared_ptr<const GameTurn> real, LuaScript& script);
LuaValue ModProxyRO(std::shared_ptr<const PendingStateTransition> real, LuaScript& script);

}  // namespace quorvel::mods
