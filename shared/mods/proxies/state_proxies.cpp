/*
 * Builds the tables of named keys through which Lua scripts read, and in some cases change, a game
 * standing, its territories and army counts. Each table lives in a function-local static, and the
 * ModProxyRO and ModProxyRW functions at the end wrap a real object with the matching table.
 * Reading a key runs a small lambda that converts the C++ value to Lua, often by wrapping a child
 * object in a further proxy, so a script walks from standing to territory to armies one proxy at a
 * time. The custom writers for territories and cards go the other way: they convert the Lua value,
 * validate it, and only then store it in the real object.
 */
#include "shared/mods/proxies/state_proxies.hpp"

#include "shared/authority/game/server_game.hpp"
#include "shared/model/cards/card_game.hpp"
#include "shared/model/standing/game_standing.hpp"
#include "shared/model/standing/territory_standing.hpp"
#include "shared/model/units/armies.hpp"
#include "shared/mods/proxies/card_proxies.hpp"
#include "shared/mods/proxies/order_proxies.hpp"
#include "shared/mods/proxies/proxy_keys.hpp"
#include "shared/mods/proxies/unit_proxies.hpp"

namespace quorvel::mods {
namespace {

const ProxyKeys<TestProxy2>& TestProxy2Keys() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for proxies that are made later.
    static const auto keys =
        ProxyKeys<TestProxy2>("TestProxy2").Field("StringField", &TestProxy2::StringField).ListWritable("StringField");
    return keys;
}

// Turns a member function of Armies into a one-argument Lua function. The stored armies are the
// left operand and the script's argument the right one: with 5 armies stored and 3 passed to
// Subtract, the call is five.Subtract(three), never the reverse. The answer is a new proxy, so
// neither operand changes and calls can be chained.
LuaValue ArmiesFunction(const Armies& armies, Armies (Armies::*operation)(const Armies&) const, LuaScript& script) {
    // The armies are captured by value, so the function keeps working on the amount it was read
    // from even if the territory changes later. The script is captured by reference and must
    // outlive the function.
    return MakeHostFunction<1>([armies, operation, &script](const LuaValue& other) {
        return ModProxyRO((armies.*operation)(ArmiesFromLua(script, other)), script);
    });
}

const ProxyKeys<Armies>& ArmiesKeys() {
    static const auto keys =
        ProxyKeys<Armies>("Armies")
            .Read("Fogged", [](Armies& armies, ProxyContext&) { return ToLua(armies.Fogged()); })
            .Read("NumArmies", [](Armies& armies, ProxyContext&) { return ToLua(armies.NumArmies()); })
            .Read("ArmiesOrZero", [](Armies& armies, ProxyContext&) { return ToLua(armies.ArmiesOrZero()); })
            .Read("SpecialUnits",
                  [](Armies& armies, ProxyContext& context) {
                      // The lambda captures by reference, so it may only run while this reader is
                      // still active. Lambdas handed to the dictionary exports of the standing
                      // capture their owner explicitly instead.
                      return ExportToLua_List(armies.SpecialUnits(), [&](const SpecialUnitPtr& unit) {
                          return ModProxyRO(unit, context.Script);
                      });
                  })
            .Read("IsEmpty", [](Armies& armies, ProxyContext&) { return ToLua(armies.IsEmpty()); })
            .Read("DefensePower", [](Armies& armies, ProxyContext&) { return ToLua(armies.DefensePower()); })
            .Read("AttackPower", [](Armies& armies, ProxyContext&) { return ToLua(armies.AttackPower()); })
            .Function("Add", [](Armies& armies,
                                ProxyContext& context) { return ArmiesFunction(armies, &Armies::Add, context.Script); })
            .Function("Subtract", [](Armies& armies, ProxyContext& context) {
                return ArmiesFunction(armies, &Armies::Subtract, context.Script);
            });
    return keys;
}

// Keys of one territory. The custom writers call a ValidateModSet function before they assign, so
// a value rejected there by an exception leaves the territory as it was. Keep that order when
// adding a writer.
const ProxyKeys<TerritoryStanding>& TerritoryKeys() {
    using T = TerritoryStanding;
    static const auto keys =
        ProxyKeys<T>("TerritoryStanding")
            .Field("FogLevel")
            .Read("IsNeutral", [](T& territory, ProxyContext&) { return ToLua(territory.IsNeutral()); })
            .Read("HasStructures", [](T& territory, ProxyContext&) { return ToLua(territory.HasStructures()); })
            .Field("ID")
            .Field("OwnerPlayerID")
            .Read("NumArmies",
                  [](T& territory, ProxyContext& context) { return ModProxyRO(territory.NumArmies, context.Script); })
            .Read("Structures",
                  [](T& territory, ProxyContext& context) {
                      return ExportToLua_DictionaryViaMetatable(
                          context.Script, territory.Structures, IntegerKey<StructureType>,
                          [](StructureType type) { return ToLua(type); }, [](int count) { return ToLua(count); });
                  })
            .WriteField("OwnerPlayerID", &T::OwnerPlayerID,
                        [](T&, PlayerIDType owner, ProxyContext& context) {
                            // Unlike the checks for NumArmies and Structures, which look only at
                            // the new value, this one also needs the game the script runs in.
                            T::ValidateModSet_OwnerPlayerID(GameOf(context), owner);
                        })
            .Write("NumArmies",
                   [](T& territory, const LuaValue& value, ProxyContext& context) {
                       // Nil is tested before the conversion so that the script gets a message
                       // about this key rather than one from ArmiesFromLua.
                       if (IsNil(value)) {
                           Throw("Armies cannot be nil");
                       }
                       Armies armies = ArmiesFromLua(context.Script, value);
                       T::ValidateModSet_NumArmies(armies);
                       territory.NumArmies = std::move(armies);
                   })
            .Write("Structures", [](T& territory, const LuaValue& value, ProxyContext&) {
                if (IsNil(value)) {
                    throw std::invalid_argument("Structures cannot be nil");
                }
                auto structures =
                    ImportFromLua_Dictionary<StructureType, int>(value, IntegerKey<StructureType>, FromLua<int>);
                T::ValidateModSet_Structures(structures);
                // Structures points to const counts, so a write swaps in a whole new dictionary
                // instead of editing the old one. Whoever still holds the previous pointer goes on
                // seeing the previous counts. A script that adds one structure must therefore
                // assign the complete set, as entries it leaves out are gone.
                territory.Structures = std::make_shared<const StructureCounts>(std::move(structures));
            });
    return keys;
}

// Keys of a whole standing. Cards is the only one with a writer; territories are changed one at a
// time through the proxies found under Territories.
const ProxyKeys<GameStanding>& StandingKeys() {
    using S = GameStanding;
    static const auto keys =
        ProxyKeys<S>("GameStanding")
            .Read("Territories",
                  [](S&, ProxyContext& context) {
                      // Children share ownership of the standing that holds them.
                      const auto owner = context.SelfAs<S>();
                      // The script and the flag are taken out of the context so that the lambda
                      // below doesn't depend on the context living beyond this read.
                      LuaScript& script = context.Script;
                      const bool readWrite = context.ReadWrite;
                      return ExportToLua_DictionaryViaMetatable(
                          script,
                          std::shared_ptr<const Dictionary<TerritoryIDType, TerritoryStanding>>(owner,
                                                                                                &owner->Territories),
                          IntegerKey<TerritoryIDType>, [](TerritoryIDType id) { return ToLua(id); },
                          [owner, &script, readWrite](const TerritoryStanding& territory) {
                              // This aliasing pointer shares the standing's reference count but
                              // points at one territory inside it, so no territory is copied and a
                              // write through the child lands in the standing itself. The cast
                              // drops the const that the dictionary view added; on the read-only
                              // path the pointer is made const again, which also selects the
                              // ModProxyRO overload.
                              auto child =
                                  std::shared_ptr<TerritoryStanding>(owner, const_cast<TerritoryStanding*>(&territory));
                              return readWrite ? ModProxyRW(child, script)
                                               : ModProxyRO(std::shared_ptr<const TerritoryStanding>(child), script);
                          });
                  })
            .Read("Cards",
                  [](S&, ProxyContext& context) {
                      const auto owner = context.SelfAs<S>();
                      LuaScript& script = context.Script;
                      const bool readWrite = context.ReadWrite;
                      return ExportToLua_DictionaryViaMetatable(
                          script, std::shared_ptr<const Dictionary<PlayerIDType, PlayerCards>>(owner, &owner->Cards),
                          IntegerKey<PlayerIDType>, [](PlayerIDType id) { return ToLua(id); },
                          [owner, &script, readWrite](const PlayerCards& cards) {
                              // Works as for territories: the entry is reached in place, and the
                              // parent's access decides whether the child can be written.
                              const std::shared_ptr<PlayerCards> child(owner, const_cast<PlayerCards*>(&cards));
                              return readWrite ? ModProxyRW(child, script)
                                               : ModProxyRO(std::shared_ptr<const PlayerCards>(child), script);
                          });
                  })
            .Read("ActiveCards",
                  [](S& standing, ProxyContext& context) {
                      const auto owner = context.SelfAs<S>();
                      return ExportToLua_List(standing.ActiveCards, [&](const ActiveCard& card) {
                          // Active cards are wrapped read-only even when the standing itself is
                          // writable, since ReadWrite is not consulted here.
                          return ModProxyRO(std::shared_ptr<const ActiveCard>(owner, &card), context.Script);
                      });
                  })
            .Read("Resources",
                  [](S&, ProxyContext& context) {
                      const auto owner = context.SelfAs<S>();
                      LuaScript& script = context.Script;
                      return ExportToLua_DictionaryViaMetatable(
                          script,
                          std::shared_ptr<const Dictionary<PlayerIDType, ResourceAmounts>>(owner, &owner->Resources),
                          IntegerKey<PlayerIDType>, [](PlayerIDType id) { return ToLua(id); },
                          [owner, &script](const ResourceAmounts& amounts) {
                              // Resources form two levels, player and then resource type. The
                              // inner dictionary is again an aliasing pointer into the standing,
                              // so it keeps the standing alive while a script holds only one
                              // player's amounts.
                              return ExportToLua_DictionaryViaMetatable(
                                  script, std::shared_ptr<const ResourceAmounts>(owner, &amounts),
                                  IntegerKey<ResourceType>, [](ResourceType type) { return ToLua(type); },
                                  [](int amount) { return ToLua(amount); });
                          });
                  })
            .Read("IncomeMods",
                  [](S& standing, ProxyContext& context) {
                      return ExportToLua_List(standing.IncomeMods(),
                                              [&](const IncomeMod& mod) { return ModProxyRO(mod, context.Script); });
                  })
            .Function(
                "NumResources",
                [](S& standing, ProxyContext&) {
                    return LuaValue(MakeHostFunction<2>([&standing](const LuaValue& player, const LuaValue& type) {
                        return ToLua(standing.NumResources(FromLua<PlayerIDType>(player), FromLua<ResourceType>(type)));
                    }));
                })
            .Write("Cards", [](S& standing, const LuaValue& value, ProxyContext& context) {
                if (IsNil(value)) {
                    throw std::invalid_argument("Cards cannot be nil");
                }
                // One ProxyCopies serves the entire assignment, so it sees every element of the
                // new table. The lambda returns by value, which puts a PlayerCards of its own into
                // the dictionary for each player.
                ProxyCopies copies(context.Script, "PlayerCards");
                auto cards = ImportFromLua_Dictionary<PlayerIDType, PlayerCards>(
                    value, IntegerKey<PlayerIDType>,
                    [&](const LuaValue& element) { return *copies.Take<PlayerCards>(element); });
                // Validation covers the complete new dictionary before anything is replaced, so an
                // exception here leaves the old cards in place.
                S::ValidateModSet_Cards(GameOf(context), cards);
                ReplaceContainer(context, standing.Cards, std::move(cards));
            });
    return keys;
}

}  // namespace

LuaValue ModProxyRO(std::shared_ptr<const TestProxy2> real, LuaScript& script) {
    return TestProxy2Keys().RO(std::move(real), script);
}

// Wraps a private copy, which makes the proxy a snapshot: if a territory goes from 5 armies to 8,
// a proxy read earlier still reports 5. To change a territory, a script assigns a new value to its
// NumArmies key.
LuaValue ModProxyRO(const Armies& real, LuaScript& script) {
    const auto copy = std::make_shared<Armies>(real);
    return ArmiesKeys().RO(copy, script);
}

// Returns a copy of the wrapped object, so the NumArmies writer can move the result into a
// territory without disturbing the proxy the script still holds.
Armies ArmiesFromLua(LuaScript& script, const LuaValue& value) {
    return *RequiredProxyObject<Armies>(script, value, "Armies");
}

LuaValue ModProxyRO(std::shared_ptr<const TerritoryStanding> real, LuaScript& script) {
    return TerritoryKeys().RO(std::move(real), script);
}

// Uses the same key table as the read-only overload, so a key added to TerritoryKeys shows up in
// both.
LuaValue ModProxyRW(std::shared_ptr<TerritoryStanding> real, LuaScript& script) {
    return TerritoryKeys().RW(std::move(real), script);
}

LuaValue ModProxyRO(std::shared_ptr<const GameStanding> real, LuaScript& script) {
    return StandingKeys().RO(std::move(real), script);
}

// Write access passes down to the children under Territories and Cards, which check the flag when
// they are read.
LuaValue ModProxyRW(std::shared_ptr<GameStanding> real, LuaScript& script) {
    return StandingKeys().RW(std::move(real), script);
}

}  // namespace quorvel::mods
