#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shared/foundation/core/containers.hpp"
#include "shared/mods/host/lua_script.hpp"

namespace quorvel {
class CardGame;
class GameSettings;
struct CustomScenario;
struct BonusDetails;
struct MapDetails;
struct TerritoryDetails;
struct PlayerInfo2;
}  // namespace quorvel

// The proxies of a game's settings, card settings, custom scenario and map.
namespace quorvel::mods {

LuaValue ModProxyRO(std::shared_ptr<const GameSettings> real, LuaScript& script);
LuaValue ModProxyRW(std::shared_ptr<GameSettings> real, LuaScript& script);
/// The proxy of the card's own kind.
LuaValue ModProxyRO(std::shared_ptr<const CardGame> real, LuaScript& script);
LuaValue ModProxyRW(std::shared_ptr<CardGame> real, LuaScript& script);
LuaValue ModProxyRO(std::shared_ptr<const CustomScenario> real, LuaScript& script);
LuaValue ModProxyRW(std::shared_ptr<CustomScenario> real, LuaScript& script);
LuaValue ModProxyRO(std::shared_ptr<const MapDetails> real, LuaScript& script);
LuaValue ModProxyRO(std::shared_ptr<const TerritoryDetails> real, LuaScript& script);
LuaValue ModProxyRO(std::shared_ptr<const BonusDetails> real, LuaScript& script);
LuaValue ModProxyRO(std::shared_ptr<const PlayerInfo2> real, LuaScript& script);

struct ConstructorFunction {
    const char* Name;
    int Arity;
    std::function<LuaValue(LuaScript& script, std::span<const LuaValue> args)> Make;
};
using ConstructorList = std::vector<ConstructorFunction>;

/// Adds `Zk.CardGame<kind>.Create` for every kind of card.
void AddCardSettingsConstructors(Dictionary<std::string, ConstructorList>& table);

}  // namespace quorvel::mods
