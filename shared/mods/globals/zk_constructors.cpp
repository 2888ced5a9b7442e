/*
 * Holds the table of functions with which a mod makes orders, cards, units and the records they
 * carry, and looks one up for a key of Zk. The table is built once and shared by all scripts; the
 * script that called is passed in with each call. A looked-up function cuts its arguments to the
 * declared number, and the maker reads them by position, with nil for those left out. Small
 * readers settle what nil means for each kind of argument: an error, an absent value or an empty
 * list. Makers convert from left to right, so that with several bad arguments the first one is
 * reported.
 */
#include <type_traits>

#include <fmt/format.h>

#include "shared/authority/game/server_game.hpp"
#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/model/cards/player_cards.hpp"
#include "shared/model/game/game_color.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/mods/mod.hpp"
#include "shared/model/orders/all_orders.hpp"
#include "shared/model/settings/custom_scenario.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/units/bosses.hpp"
#include "shared/model/units/custom_special_unit.hpp"
#include "shared/model/units/special_unit.hpp"
#include "shared/mods/globals/globals.hpp"
#include "shared/mods/proxies/card_proxies.hpp"
#include "shared/mods/proxies/order_proxies.hpp"
#include "shared/mods/proxies/proxy_keys.hpp"
#include "shared/mods/proxies/settings_proxies.hpp"
#include "shared/mods/proxies/state_proxies.hpp"
#include "shared/mods/proxies/unit_proxies.hpp"

// The constructors of `Zk`: each converts its arguments in order, builds the object with the model's own factory
// and hands back its proxy.
namespace quorvel::mods {
namespace {

using Args = std::span<const LuaValue>;
using Build = std::function<LuaValue(LuaScript& script, Args args)>;
using Function = ConstructorFunction;

// The functions under one key of Zk. An entry is a name, the number of arguments passed on and the
// maker. The number must cover the highest index that the maker reads, as arguments beyond it are
// cut off and would read as nil.
struct Constructors {
    ConstructorList Functions;
};

// Lua lets a caller leave out trailing arguments, so a position past the end reads as nil. With
// two arguments given, index 3 is nil and not a read past the span.
LuaValue Arg(Args args, std::size_t index) {
    return index < args.size() ? args[index] : LuaValue();
}

int Int(Args args, std::size_t index) {
    return FromLua<int>(Arg(args, index));
}

template <class ID>
ID Id(Args args, std::size_t index) {
    return ID(Int(args, index));
}

// Inside this namespace the plain name CardInstance finds this function, which is why the type is
// written quorvel::CardInstance throughout.
CardInstanceIDType CardInstance(Args args, std::size_t index) {
    return CardInstanceIDType(FromLua<Guid>(Arg(args, index)));
}

Armies ArmiesArg(LuaScript& script, Args args, std::size_t index) {
    const LuaValue value = Arg(args, index);
    // Tested here so that a mod reads a message about armies; whatever is not nil goes on to
    // ArmiesFromLua.
    if (IsNil(value)) {
        Throw("Armies cannot be nil");
    }
    return ArmiesFromLua(script, value);
}

// Keeps nil apart from an empty text, which the callers need: RequiredText refuses the first and
// lets the second through.
std::optional<std::string> Text(Args args, std::size_t index) {
    const LuaValue value = Arg(args, index);
    return IsNil(value) ? std::nullopt : std::optional(ImportFromLua_String(value));
}

std::string RequiredText(Args args, std::size_t index, const char* what) {
    auto text = Text(args, index);
    if (!text) {
        Throw(fmt::format("{} cannot be nil", what));
    }
    return std::move(*text);
}

// Nil or a missing argument means an empty list. A caller for which nil must be an error has to
// test for it before, as GameOrderReceiveCard does.
template <class T, class Read>
std::vector<T> ListArg(Args args, std::size_t index, Read read) {
    const LuaValue value = Arg(args, index);
    return IsNil(value) ? std::vector<T>() : ImportFromLua_List<T>(value, read);
}

/// Copies of the objects behind a list of proxies, charged and bounded as the game copies them.
template <class T>
std::vector<T> CopiedProxies(LuaScript& script, Args args, std::size_t index, std::string_view kind) {
    ProxyCopies copies(script, kind);
    // Each element is dereferenced into the result, so a later change that the mod makes through
    // its proxy does not reach these objects.
    return ListArg<T>(args, index, [&](const LuaValue& element) { return *copies.Take<T>(element); });
}

// Nil gives no table at all, which differs from an empty one; the caller decides whether the two
// mean the same. GameOrderCustom passes the difference on, GameOrderReceiveCard turns nil into an
// empty table.
template <class K>
std::optional<Dictionary<K, int>> IntegerTable(Args args, std::size_t index) {
    const LuaValue value = Arg(args, index);
    if (IsNil(value)) {
        return std::nullopt;
    }
    return ImportFromLua_Dictionary<K, int>(value, IntegerKey<K>, FromLua<int>);
}

const GameSettings& SettingsOf(LuaScript& script) {
    // A script may run without a game, so the pointer is tested. The reference returned belongs to
    // the game and is meant for use within the call, not for keeping.
    ServerGame* game = script.Token().Game;
    if (!game) {
        throw std::logic_error("GameOrderReceiveCard needs the game that the mod runs for");
    }
    return game->Settings();
}

/// Built from arguments converted left to right: a braced list fixes the order, a call's arguments would not.
template <class T, class... Converted>
std::shared_ptr<T> MadeInOrder(std::tuple<Converted...> converted) {
    // The tuple is complete before this runs, so moving its values out in whatever order the call
    // picks no longer changes which conversion fails first.
    return std::apply([](auto&&... values) { return std::make_shared<T>(std::move(values)...); }, std::move(converted));
}

/// An order made by a mod, and read-only to it.
LuaValue Order(LuaScript& script, std::shared_ptr<GameOrder> order) {
    // The pointer is made const before it is wrapped, so the proxy is that of a constant order.
    // Orders pass through here unless the mod is to go on filling them in, as with GameOrderEvent.
    return ModProxyRO(std::shared_ptr<const GameOrder>(std::move(order)), script);
}

// The card comes first and the player second. GameOrderDiscard takes them the other way round.
template <class O, class... Ids>
Build CardPlay() {
    return [](LuaScript& script, Args args) {
        return Order(script, MadeInOrder<O>(std::tuple{CardInstance(args, 0), Id<PlayerIDType>(args, 1)}));
    };
}

// As CardPlay, with a third argument whose ID type the caller picks: a player for a spy card, a
// territory for a bomb card, a bonus for surveillance.
template <class O, class Target>
Build CardPlayOn() {
    return [](LuaScript& script, Args args) {
        return Order(script,
                     MadeInOrder<O>(std::tuple{CardInstance(args, 0), Id<PlayerIDType>(args, 1), Id<Target>(args, 2)}));
    };
}

// For units whose Create takes the owner alone. Both results are wrapped as a constant
// SpecialUnit, so a mod gets the same kind of proxy whatever the unit is. Boss3 takes one more
// argument and is written out by itself.
template <class Unit>
Constructors UnitConstructors() {
    return {{{"CreateForScenario", 0,
              [](LuaScript& script, Args) {
                  return ModProxyRO(std::shared_ptr<const SpecialUnit>(Unit::CreateForScenario()), script);
              }},
             {"Create", 1, [](LuaScript& script, Args args) {
                  return ModProxyRO(std::shared_ptr<const SpecialUnit>(Unit::Create(Id<PlayerIDType>(args, 0))),
                                    script);
              }}}};
}

/// The hand of cards and the cards in it.
void AddCardInstanceConstructors(Dictionary<std::string, Constructors>& table) {
    table["PlayerCards"] = {{{"Create", 1, [](LuaScript& script, Args args) {
                                  auto cards = std::make_shared<PlayerCards>();
                                  // Only the owner is set here. The proxy is writable, so the mod
                                  // can fill in the rest of the hand.
                                  cards->ID = Id<PlayerIDType>(args, 0);
                                  return ModProxyRW(cards, script);
                              }}}};
    table["ReinforcementCardInstance"] = {
        {{"Create", 1, [](LuaScript& script, Args args) {
              return ModProxyRW(
                  std::make_shared<quorvel::CardInstance>(ReinforcementCardInstance::Create(Int(args, 0))), script);
          }}}};
    table["NoParameterCardInstance"] = {
        {{"Create", 1, [](LuaScript& script, Args args) {
              return ModProxyRW(
                  std::make_shared<quorvel::CardInstance>(NoParameterCardInstance::Create(Id<CardIDType>(args, 0))),
                  script);
          }}}};
}

/// Armies and the special units that stand among them.
void AddUnitConstructors(Dictionary<std::string, Constructors>& table) {
    table["Armies"] = {{{"Create", 2, [](LuaScript& script, Args args) {
                             const int count = Int(args, 0);
                             ProxyCopies copies(script, "SpecialUnit");
                             // The count has been converted by now, so a bad count is reported
                             // before a bad unit. With a nil list the armies have no special
                             // units: Create(5, nil) gives 5 armies alone.
                             SpecialUnitList units = ListArg<SpecialUnitPtr>(
                                 args, 1, [&](const LuaValue& unit) { return copies.Take<SpecialUnit>(unit); });
                             return ModProxyRO(Armies(count, std::move(units)), script);
                         }}}};
    table["Commander"] = UnitConstructors<Commander>();
    table["Boss1"] = UnitConstructors<Boss1>();
    table["Boss2"] = UnitConstructors<Boss2>();
    table["Boss3"] = {{{"CreateForScenario", 0,
                        [](LuaScript& script, Args) {
                            return ModProxyRO(std::shared_ptr<const SpecialUnit>(Boss3::CreateForScenario()), script);
                        }},
                       {"Create", 2, [](LuaScript& script, Args args) {
                            // The tuple fixes the order of conversion, owner and then number,
                            // which a direct call would leave open.
                            return ModProxyRO(std::shared_ptr<const SpecialUnit>(std::apply(
                                                  Boss3::Create, std::tuple{Id<PlayerIDType>(args, 0), Int(args, 1)})),
                                              script);
                        }}}};
    table["Boss4"] = UnitConstructors<Boss4>();
    table["CustomSpecialUnit"] = UnitConstructors<CustomSpecialUnit>();
    table["CustomSpecialUnitBuilder"] = {
        {{"Create", 1,
          [](LuaScript& script, Args args) {
              return ModProxyRW(std::make_shared<CustomSpecialUnitBuilder>(
                                    CustomSpecialUnitBuilder::Create(Id<PlayerIDType>(args, 0))),
                                script);
          }},
         {"CreateCopy", 1, [](LuaScript& script, Args args) {
              const auto unit = RequiredProxyObject<SpecialUnit>(script, Arg(args, 0), "CustomSpecialUnit");
              // The cast below is unchecked and holds only because of this test. Any proxy of a
              // special unit gets this far, a Commander too, and reading that as a custom unit
              // would be undefined.
              if (unit->Kind() != SpecialUnitKind::CustomSpecialUnit) {
                  throw std::invalid_argument("CreateCopy takes a custom special unit");
              }
              return ModProxyRW(std::make_shared<CustomSpecialUnitBuilder>(
                                    CustomSpecialUnitBuilder::CreateCopy(static_cast<const CustomSpecialUnit&>(*unit))),
                                script);
          }}}};
}

/// The small records that orders carry.
void AddValueConstructors(Dictionary<std::string, Constructors>& table) {
    table["TerritoryModification"] = {{{"Create", 1, [](LuaScript& script, Args args) {
                                            // The deleter's type serves as a mark: GameOrderEvent
                                            // asks each modification for it to tell those made
                                            // here from others. make_shared cannot carry a
                                            // deleter, so switching to it would lose the mark
                                            // without any error at compile time.
                                            std::shared_ptr<TerritoryModification> mod(new TerritoryModification(),
                                                                                       ModMadeModificationDeleter());
                                            mod->TerritoryID = Id<TerritoryIDType>(args, 0);
                                            return ModProxyRW(mod, script);
                                        }}}};
    table["IncomeMod"] = {{{"Create", 4, [](LuaScript& script, Args args) {
                                // A braced list is evaluated from left to right, so the player is
                                // converted before the amount.
                                IncomeMod mod{.PlayerID = Id<PlayerIDType>(args, 0), .Mod = Int(args, 1)};
                                // A nil message is stored as an empty text, which the length test
                                // below lets through.
                                mod.Message = Text(args, 2).value_or("");
                                // Each standing keeps its modifications, and each explanation of income shows them.
                                if (const int length = Utf16Length(mod.Message);
                                    length > GameOrder::kMaxMessageLength) {
                                    Throw(
                                        fmt::format("An income modification's message may be at most {} characters "
                                                    "long, and is {}",
                                                    GameOrder::kMaxMessageLength, length));
                                }
                                // With nil the record keeps the BonusID it was created with.
                                // Converting nil to a number instead would mix up "no bonus" with
                                // a bonus.
                                if (!IsNil(Arg(args, 3))) {
                                    mod.BonusID = Id<BonusIDType>(args, 3);
                                }
                                return ModProxyRO(mod, script);
                            }}}};
    table["RectangleVM"] = {{{"Create", 4, [](LuaScript& script, Args args) {
                                  // The braces fix the order here too: the four numbers are
                                  // converted as the mod wrote them.
                                  const RectangleVM rectangle{
                                      FromLua<float>(Arg(args, 0)), FromLua<float>(Arg(args, 1)),
                                      FromLua<float>(Arg(args, 2)), FromLua<float>(Arg(args, 3))};
                                  return ModProxyRO(rectangle, script);
                              }}}};

    // Orders.
}

/// Every order that a mod may add, card plays included.
void AddOrderConstructors(Dictionary<std::string, Constructors>& table) {
    table["GameOrderDeploy"] = {{{"Create", 4, [](LuaScript& script, Args args) {
                                      // The arguments go into locals one after another because
                                      // make_shared would leave their order open. The other makers
                                      // that do not use MadeInOrder do the same.
                                      const PlayerIDType player = Id<PlayerIDType>(args, 0);
                                      const int armies = Int(args, 1);
                                      const auto on = Id<TerritoryIDType>(args, 2);
                                      // Nil is a free deploy.
                                      const bool free = IsNil(Arg(args, 3)) || FromLua<bool>(Arg(args, 3));
                                      return Order(script, std::make_shared<GameOrderDeploy>(player, armies, on, free));
                                  }}}};
    table["GameOrderAttackTransfer"] = {
        {{"Create", 7, [](LuaScript& script, Args args) {
              const PlayerIDType player = Id<PlayerIDType>(args, 0);
              const auto from = Id<TerritoryIDType>(args, 1);
              const auto to = Id<TerritoryIDType>(args, 2);
              // Mods pass the number found in Zk.AttackTransferEnum, which is read as a byte and
              // cast back to the enumeration.
              const auto kind = static_cast<AttackTransferEnum>(FromLua<std::uint8_t>(Arg(args, 3)));
              const bool byPercent = FromLua<bool>(Arg(args, 4));
              Armies armies = ArmiesArg(script, args, 5);
              const bool teammates = FromLua<bool>(Arg(args, 6));
              // Comes after all the conversions, so an argument that cannot be converted is
              // reported before two equal territories are.
              Assert::Fatal(from != to, "From and to are identical");
              return Order(script, std::make_shared<GameOrderAttackTransfer>(player, from, to, kind, byPercent,
                                                                             std::move(armies), teammates));
          }}}};
    table["GameOrderReceiveCard"] = {
        {{"Create", 3, [](LuaScript& script, Args args) {
              const PlayerIDType player = Id<PlayerIDType>(args, 0);
              // ListArg would take nil for an empty list. Here a mod that receives no cards has to
              // say so with an empty table.
              if (IsNil(Arg(args, 1))) {
                  Throw("instancesCreated cannot be nil");
              }
              ProxyCopies copies(script, "CardInstance");
              std::vector<quorvel::CardInstance> cards = ImportFromLua_List<quorvel::CardInstance>(
                  Arg(args, 1), [&](const LuaValue& card) { return *copies.Take<quorvel::CardInstance>(card); });
              // Nil pieces are the same as none. The table maps a card ID to a number, so {[1] =
              // 3} stands for 3 pieces of the card with ID 1.
              auto pieces = IntegerTable<CardIDType>(args, 2).value_or(Dictionary<CardIDType, int>());
              // The one order here that depends on the game's settings, so it fails with a
              // logic_error in a script that has no game.
              return Order(script, GameOrderReceiveCard::CreateForMod(SettingsOf(script), player, std::move(cards),
                                                                      std::move(pieces)));
          }}}};
    table["GameOrderDiscard"] = {{{"Create", 2, [](LuaScript& script, Args args) {
                                       // Player first and then the card, unlike the card plays
                                       // that follow.
                                       return Order(script, MadeInOrder<GameOrderDiscard>(std::tuple{
                                                                Id<PlayerIDType>(args, 0), CardInstance(args, 1)}));
                                   }}}};
    table["GameOrderPlayCardReinforcement"] = {{{"Create", 2, CardPlay<GameOrderPlayCardReinforcement>()}}};
    table["GameOrderPlayCardOrderPriority"] = {{{"Create", 2, CardPlay<GameOrderPlayCardOrderPriority>()}}};
    table["GameOrderPlayCardOrderDelay"] = {{{"Create", 2, CardPlay<GameOrderPlayCardOrderDelay>()}}};
    table["GameOrderPlayCardSpy"] = {{{"Create", 3, CardPlayOn<GameOrderPlayCardSpy, PlayerIDType>()}}};
    table["GameOrderPlayCardSanctions"] = {{{"Create", 3, CardPlayOn<GameOrderPlayCardSanctions, PlayerIDType>()}}};
    table["GameOrderPlayCardAbandon"] = {{{"Create", 3, CardPlayOn<GameOrderPlayCardAbandon, TerritoryIDType>()}}};
    table["GameOrderPlayCardBlockade"] = {{{"Create", 3, CardPlayOn<GameOrderPlayCardBlockade, TerritoryIDType>()}}};
    table["GameOrderPlayCardBomb"] = {{{"Create", 3, CardPlayOn<GameOrderPlayCardBomb, TerritoryIDType>()}}};
    table["GameOrderPlayCardReconnaissance"] = {
        {{"Create", 3, CardPlayOn<GameOrderPlayCardReconnaissance, TerritoryIDType>()}}};
    table["GameOrderPlayCardSurveillance"] = {
        {{"Create", 3, CardPlayOn<GameOrderPlayCardSurveillance, BonusIDType>()}}};
    // Takes two players, with the territory between them: positions 1 and 3 are not
    // interchangeable.
    table["GameOrderPlayCardGift"] = {{{"Create", 4, [](LuaScript& script, Args args) {
                                            return Order(script,
                                                         MadeInOrder<GameOrderPlayCardGift>(std::tuple{
                                                             CardInstance(args, 0), Id<PlayerIDType>(args, 1),
                                                             Id<TerritoryIDType>(args, 2), Id<PlayerIDType>(args, 3)}));
                                        }}}};
    table["GameOrderPlayCardDiplomacy"] = {
        {{"Create", 4, [](LuaScript& script, Args args) {
              // All three IDs after the card are players, so the compiler cannot catch a swapped
              // pair; the order in the tuple must match the order's constructor.
              return Order(script, MadeInOrder<GameOrderPlayCardDiplomacy>(
                                       std::tuple{CardInstance(args, 0), Id<PlayerIDType>(args, 1),
                                                  Id<PlayerIDType>(args, 2), Id<PlayerIDType>(args, 3)}));
          }}}};
    table["GameOrderPlayCardAirlift"] = {{{"Create", 5, [](LuaScript& script, Args args) {
                                               const auto card = CardInstance(args, 0);
                                               const auto player = Id<PlayerIDType>(args, 1);
                                               const auto from = Id<TerritoryIDType>(args, 2);
                                               const auto to = Id<TerritoryIDType>(args, 3);
                                               // Converted last and moved into the order; nil is
                                               // refused here, as it is for an attack.
                                               Armies armies = ArmiesArg(script, args, 4);
                                               return Order(script, std::make_shared<GameOrderPlayCardAirlift>(
                                                                        card, player, from, to, std::move(armies)));
                                           }}}};
    table["GameOrderBossEvent"] = {
        {{"Create", 3, [](LuaScript& script, Args args) {
              return Order(script, MadeInOrder<GameOrderBossEvent>(std::tuple{
                                       Id<PlayerIDType>(args, 0), FromLua<Guid>(Arg(args, 1)), Int(args, 2)}));
          }}}};
    table["GameOrderCustom"] = {{{"Create", 5, [](LuaScript& script, Args args) {
                                      const auto player = Id<PlayerIDType>(args, 0);
                                      std::string message = RequiredText(args, 1, "message");
                                      std::string payload = RequiredText(args, 2, "payload");
                                      // Nil leaves the cost absent, and an empty table gives a
                                      // cost with no entries; the order is told which of the two
                                      // it was.
                                      auto cost = IntegerTable<ResourceType>(args, 3);
                                      // Stays empty when the mod names no phase, so that the order
                                      // can tell this from a phase with the value 0.
                                      std::optional<TurnPhase> phase;
                                      if (!IsNil(Arg(args, 4))) {
                                          phase = static_cast<TurnPhase>(FromLua<std::uint8_t>(Arg(args, 4)));
                                      }
                                      return Order(script, std::make_shared<GameOrderCustom>(player, std::move(message),
                                                                                             std::move(payload),
                                                                                             std::move(cost), phase));
                                  }}}};
    table["GameOrderEvent"] = {
        {{"Create", 6, [](LuaScript& script, Args args) {
              const auto player = Id<PlayerIDType>(args, 0);
              std::string message = RequiredText(args, 1, "message");
              // Nil leaves the set absent, which is not the same as an empty set of players; both
              // reach the event as they are.
              std::optional<HashSet<PlayerIDType>> visibleTo;
              if (!IsNil(Arg(args, 2))) {
                  visibleTo = ImportFromLua_HashSet<PlayerIDType>(Arg(args, 2), FromLua<PlayerIDType>);
              }
              // The mod's own modifications stay the event's until it is added to a turn; see
              // TakeInModMadeModifications.
              ModMadeEventDeleter made;
              std::vector<TerritoryModification> mods;
              {
                  ProxyCopies copies(script, "TerritoryModification");
                  for (auto& source : ListArg<std::shared_ptr<TerritoryModification>>(
                           args, 3,
                           [&](const LuaValue& element) { return copies.Take<TerritoryModification>(element); })) {
                      mods.push_back(*source);
                      // Kept in step with mods: entry i belongs to modification i, and null stands
                      // for one that was not made by the constructor above. A list of own,
                      // foreign, own gives own, null, own. Leaving the null out would shift every
                      // later entry to the wrong modification.
                      made.Sources.push_back(std::get_deleter<ModMadeModificationDeleter>(source) ? source : nullptr);
                  }
              }
              std::optional<GameOrderEvent::PlayerResources> resources;
              if (!IsNil(Arg(args, 4))) {
                  // A table of tables: the outer key is a player, the inner one a resource. {[7] =
                  // {[r] = 50}} gives player 7 the amount 50 of resource r. Nil leaves the whole
                  // argument absent.
                  resources = ImportFromLua_Dictionary<PlayerIDType, ResourceAmounts>(
                      Arg(args, 4), IntegerKey<PlayerIDType>, [](const LuaValue& inner) {
                          return ImportFromLua_Dictionary<ResourceType, int>(inner, IntegerKey<ResourceType>,
                                                                             FromLua<int>);
                      });
              }
              auto incomeMods = CopiedProxies<IncomeMod>(script, args, 5, "IncomeMod");
              // Writable, unlike the orders made through Order, so a mod can go on changing the
              // event after creating it. It needs new with an explicit deleter, because
              // make_shared has no place for the list of sources.
              return ModProxyRW(
                  std::shared_ptr<GameOrderEvent>(new GameOrderEvent(player, std::move(message), std::move(visibleTo),
                                                                     std::move(mods), std::move(resources), incomeMods),
                                                  std::move(made)),
                  script);
          }}}};
}

const Dictionary<std::string, Constructors>& AllConstructors() {
    // Filled at the first use and constant from then on; the language makes sure that this happens
    // once even if two threads arrive together. The functions given to scripts point into it, so
    // no entry may be added or removed later.
    static const auto all = [] {
        Dictionary<std::string, Constructors> table;
        AddCardInstanceConstructors(table);
        AddUnitConstructors(table);
        AddValueConstructors(table);
        AddOrderConstructors(table);
        Dictionary<std::string, ConstructorList> cards;
        AddCardSettingsConstructors(cards);
        // A dictionary hands out its entries as constants: the lists are moved out through `value()`.
        for (auto entry = cards.begin(); entry != cards.end(); ++entry) {
            // Assigning through [] replaces an entry that is already there, so a card settings key
            // equal to an earlier one would take its place.
            table[entry->first] = {std::move(entry.value())};
        }
        table["CustomScenario"] = {{{"Create", 1, [](LuaScript& script, Args args) {
                                         const auto map = ProxyObject<MapDetails>(script, Arg(args, 0));
                                         // When the argument holds no map object, the scenario
                                         // starts empty instead of being laid out for a map.
                                         return ModProxyRW(map ? std::make_shared<CustomScenario>(*map)
                                                               : std::make_shared<CustomScenario>(),
                                                           script);
                                     }}}};
        return table;
    }();
    return all;
}

}  // namespace

// Returns a table whose functions are looked up as they are read, so asking for the key alone
// builds no constructor. An unknown key is no error at this level, as Zk has other values to try.
std::optional<LuaValue> ConstructorTable(const std::string& key, LuaScript& script) {
    const auto found = AllConstructors().find(key);
    if (found == AllConstructors().end()) {
        return std::nullopt;
    }
    const std::string name = found->first;
    // The table is static and does not change, so this pointer stays good. The script pointer next
    // to it is good only while that script lives.
    const Constructors* constructors = &found->second;
    LuaScript* owner = &script;
    return script.LuaMetatable(
        std::nullopt, std::nullopt,
        [name, constructors, owner](const std::string& function) -> LuaValue {
            for (const Function& candidate : constructors->Functions) {
                if (function == candidate.Name) {
                    // The returned function has its own copy of the maker and of the argument
                    // count, and does not rely on the entry it came from.
                    const Build make = candidate.Make;
                    const std::size_t arity = static_cast<std::size_t>(candidate.Arity);
                    return std::make_shared<const HostFunction>(HostFunction{[make, arity, owner](Args args) {
                        // Surplus arguments are dropped and missing ones stay missing: with an
                        // arity of 4, six arguments become four, while two stay two and the maker
                        // reads nil for the rest. Without the min, first() would be asked for more
                        // than the span holds, which is undefined.
                        return std::vector<LuaValue>{make(*owner, args.first(std::min(arity, args.size())))};
                    }});
                }
            }
            // A misspelt function fails when it is read, with both names in the message, before
            // anything is called.
            Throw(fmt::format("Key {} does not exist in {}", function, name));
        },
        [name](const std::optional<std::string>&, const LuaValue&) { Throw(name + " is not writable"); });
}

}  // namespace quorvel::mods
