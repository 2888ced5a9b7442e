/*
 * Gives Lua scripts views of orders, their results and the parts of events, each driven by a
 * static key table that says which names a script can read or write. The public functions at the
 * end switch on the object's Kind, cast the shared pointer to the matching class and hand it to
 * that class's table, which is built on first use and then reused. Readers either point into the
 * live object while sharing its ownership, or wrap a copy when the value is computed. Writers
 * convert the Lua value before they store it. Events that mods made get the last state of their
 * modifications copied in by a separate step.
 */
#include "shared/mods/proxies/order_proxies.hpp"

#include <cmath>

#include <nlohmann/json.hpp>

#include "shared/authority/game/server_game.hpp"
#include "shared/foundation/json/json_value.hpp"
#include "shared/model/orders/all_orders.hpp"
#include "shared/model/units/special_unit.hpp"
#include "shared/mods/proxies/card_proxies.hpp"
#include "shared/mods/proxies/proxy_keys.hpp"
#include "shared/mods/proxies/state_proxies.hpp"
#include "shared/mods/proxies/unit_proxies.hpp"

namespace quorvel::mods {
namespace {

// The second argument is the common base of the orders, the same type that OrderFromLua asks for
// when a script hands an order back.
template <class Order>
using OrderKeys = ProxyKeys<Order, GameOrder>;
template <class Result>
using ResultKeys = ProxyKeys<Result, GameOrderResult>;

// The keys of every order, in the places that the kinds give them.

template <class Order>
LuaValue OccursInPhase(Order& order, ProxyContext&) {
    // This reader and the three after it are free templates, not part of one shared chain, because
    // the tables place these keys in different orders.
    return ToLua(order.OccursInPhase());
}
template <class Order>
LuaValue ResultsKnown(Order& order, ProxyContext&) {
    return ToLua(order.ResultsKnown());
}
template <class Order>
LuaValue CanHaveCost(Order& order, ProxyContext&) {
    return ToLua(order.CanHaveCost());
}
template <class Order>
LuaValue CardIDOf(Order& order, ProxyContext&) {
    return ToLua(order.CardID());
}

/// The player, the result and the standing updates, which close the keys of every order but an event.
template <class Order>
OrderKeys<Order> Closed(OrderKeys<Order>&& keys) {
    // The builder calls run on a moved table and return it, so a table is passed along a chain and
    // must not be used again under its old name.
    return std::move(keys)
        .Field("PlayerID", &GameOrder::PlayerID)
        .Read("ResultObj",
              [](Order& order, ProxyContext& context) {
                  // The pointer is converted to the base result so that the result overload
                  // chooses the key table by Kind. An order that has no result yet yields an empty
                  // value through that overload's null check.
                  return ModProxyRO(std::shared_ptr<const GameOrderResult>(order.ResultObj), context.Script);
              })
        .Read("StandingUpdates",
              [](Order& order, ProxyContext& context) -> LuaValue {
                  // An absent list and an empty list differ for a script: the first reads as an
                  // empty value, the second as a list with no elements.
                  if (!order.StandingUpdates) {
                      return {};
                  }
                  // SelfAs supplies a pointer that owns the order. The element pointers below
                  // borrow that ownership.
                  const auto self = context.SelfAs<Order>();
                  return ExportToLua_List(*order.StandingUpdates, [&](const TerritoryStanding& territory) {
                      // The aliasing constructor makes a pointer to the territory that shares
                      // ownership with the order. A script that keeps one territory therefore
                      // keeps the whole order alive, and nothing is copied.
                      return ModProxyRO(std::shared_ptr<const TerritoryStanding>(self, &territory), context.Script);
                  });
              })
        .ListWritable("PlayerID")
        .ListWritable("ResultObj")
        .ListWritable("StandingUpdates");
}

/// A field of the order's own list, which mods may read but never write.
template <class Order>
OrderKeys<Order> Own(OrderKeys<Order>&& keys, const char* name) {
    // The field is found by its name alone, so the text must match a field of the kind itself.
    // Inherited members, such as PlayerID, are registered with a member pointer instead.
    return std::move(keys).Field(name).ListWritable(name);
}

// Shows a map from some integer-like key to int. Callers pass a pointer into their own object that
// shares its ownership, so the view reads the live map. The key type comes from the map, which
// lets card, territory, resource and structure counts share this one function.
template <class Dict>
LuaValue IntegerDictionary(ProxyContext& context, const std::shared_ptr<const Dict>& dict) {
    using Key = typename Dict::key_type;
    // IntegerKey turns a key given by the script into Key, and the first lambda turns a Key back
    // into a Lua value for the script. Both directions are needed, since scripts look entries up
    // as well as walk them.
    return ExportToLua_DictionaryViaMetatable(
        context.Script, dict, IntegerKey<Key>, [](const Key& key) { return ToLua(key); },
        [](int value) { return ToLua(value); });
}

// A script can reach an attack's result by two names: Result, placed among the first keys here,
// and ResultObj, which Closed adds near the end. Both lead to the same kind of proxy.
const OrderKeys<GameOrderAttackTransfer>& AttackTransferKeys() {
    using O = GameOrderAttackTransfer;
    // A local static is initialised once, even when several threads arrive together, and the
    // returned reference stays valid until the program ends. The other key functions rely on the
    // same rule.
    static const auto keys = [] {
        auto built = OrderKeys<O>("GameOrderAttackTransfer")
                         .Read("OccursInPhase", OccursInPhase<O>)
                         .Read("Result",
                               [](O& order, ProxyContext& context) -> LuaValue {
                                   // Until the order has been given a result there is nothing to
                                   // cast, so the check must come before the call to As.
                                   if (!order.ResultObj) {
                                       return {};
                                   }
                                   // The value of the As call is discarded and the base pointer is
                                   // what gets passed on. The overload for results then picks the
                                   // attack table from the result's own Kind.
                                   const auto result = std::static_pointer_cast<const GameOrderResult>(order.ResultObj);
                                   (void)result->As<GameOrderAttackTransferResult>();
                                   return ModProxyRO(result, context.Script);
                               })
                         .Read("ResultsKnown", ResultsKnown<O>)
                         .Read("CanHaveCost", CanHaveCost<O>);
        // Own consumes the table and returns it, hence the assignment on each line. The order of
        // these lines is the order in which the keys are added, so moving one changes what a
        // script meets when it walks them.
        built = Own(std::move(built), "From");
        built = Own(std::move(built), "To");
        built = Own(std::move(built), "AttackTransfer");
        built = Own(std::move(built), "AttackTeammates");
        built = Own(std::move(built), "ByPercent");
        // NumArmies is read through a proxy of its own here because an attack's armies are an
        // object, not a plain number. That is why it does not go through Own.
        built = std::move(built)
                    .Read("NumArmies",
                          [](O& order, ProxyContext& context) { return ModProxyRO(order.NumArmies, context.Script); })
                    .ListWritable("NumArmies");
        // Closed must come last, since it adds the shared keys after the kind's own ones.
        return Closed(std::move(built));
    }();
    return keys;
}

// The cost key comes before the results key here, the reverse of Standard, so this table spells
// out its first keys. NumArmies is an ordinary field of a deployment, unlike the armies of an
// attack.
const OrderKeys<GameOrderDeploy>& DeployKeys() {
    using O = GameOrderDeploy;
    static const auto keys = [] {
        auto built = OrderKeys<O>("GameOrderDeploy")
                         .Read("OccursInPhase", OccursInPhase<O>)
                         .Read("CanHaveCost", CanHaveCost<O>)
                         .Read("ResultsKnown", ResultsKnown<O>);
        built = Own(std::move(built), "DeployOn");
        built = Own(std::move(built), "NumArmies");
        built = Own(std::move(built), "Free");
        return Closed(std::move(built));
    }();
    return keys;
}

// The usual opening: phase, results known, cost. Kinds with another order, such as deployments,
// custom orders and purchases, list the three readers themselves; using this for them would
// reorder their keys.
template <class O>
OrderKeys<O> Standard(const char* name) {
    return OrderKeys<O>(name)
        .Read("OccursInPhase", OccursInPhase<O>)
        .Read("ResultsKnown", ResultsKnown<O>)
        .Read("CanHaveCost", CanHaveCost<O>);
}

// Both of this kind's own values live inside the order, so they are exposed through pointers that
// share the order's ownership.
const OrderKeys<GameOrderReceiveCard>& ReceiveCardKeys() {
    using O = GameOrderReceiveCard;
    static const auto keys =
        Closed(Standard<O>("GameOrderReceiveCard")
                   .Read("CardIDs",
                         [](O& order, ProxyContext& context) {
                             // The pointer addresses the CardIDs member but owns the order, so the
                             // view stays valid after this reader returns and makes no copy of the
                             // map.
                             return IntegerDictionary(context, std::shared_ptr<const Dictionary<CardIDType, int>>(
                                                                   context.SelfAs<O>(), &order.CardIDs));
                         })
                   .Read("InstancesCreated",
                         [](O& order, ProxyContext& context) {
                             // Taken once, outside the element function, so that all the card
                             // proxies made by this read share one owner.
                             const auto self = context.SelfAs<O>();
                             return ExportToLua_List(order.InstancesCreated, [&](const CardInstance& card) {
                                 return ModProxyRO(std::shared_ptr<const CardInstance>(self, &card), context.Script);
                             });
                         })
                   .ListWritable("CardIDs")
                   .ListWritable("InstancesCreated"));
    return keys;
}

// A discard names its card with a field of its own, so Own finds CardInstanceID by name. Card
// plays inherit theirs and add it in CardPlayClosed.
const OrderKeys<GameOrderDiscard>& DiscardKeys() {
    using O = GameOrderDiscard;
    static const auto keys = Closed(Own(Standard<O>("GameOrderDiscard"), "CardInstanceID"));
    return keys;
}

// The modifications of a boss event use the same key table as those of an ordinary event, but are
// handed out read-only.
const OrderKeys<GameOrderBossEvent>& BossEventKeys() {
    using O = GameOrderBossEvent;
    static const auto keys = [] {
        auto built = Own(Standard<O>("GameOrderBossEvent"), "SpecialUnitID");
        built = Own(std::move(built), "BossIndex");
        built = std::move(built)
                    .Read("ModifyTerritories",
                          [](O& order, ProxyContext& context) {
                              const auto self = context.SelfAs<O>();
                              // Each proxy points at the element inside the order's list. The
                              // capture of self by reference is fine because the list is exported
                              // before this reader returns, while each pointer made inside keeps
                              // its own share.
                              return ExportToLua_List(order.ModifyTerritories, [&](const TerritoryModification& mod) {
                                  return ModProxyRO(std::shared_ptr<const TerritoryModification>(self, &mod),
                                                    context.Script);
                              });
                          })
                    .ListWritable("ModifyTerritories");
        return Closed(std::move(built));
    }();
    return keys;
}

// Payload and Message are given as plain fields. The cost is optional and is a map, so it needs a
// reader of its own.
const OrderKeys<GameOrderCustom>& CustomKeys() {
    using O = GameOrderCustom;
    static const auto keys = [] {
        auto built = OrderKeys<O>("GameOrderCustom")
                         .Read("OccursInPhase", OccursInPhase<O>)
                         .Read("CanHaveCost", CanHaveCost<O>)
                         .Read("ResultsKnown", ResultsKnown<O>);
        built = Own(std::move(built), "Message");
        built = Own(std::move(built), "Payload");
        built = std::move(built)
                    .Read("CostOpt",
                          [](O& order, ProxyContext& context) -> LuaValue {
                              // An order without a cost reads as an empty value, which a script
                              // can tell from a cost map that has no entries. The check also
                              // guards the dereference below.
                              if (!order.CostOpt) {
                                  return {};
                              }
                              // Dereferencing the optional and taking the address gives the map
                              // stored inside the order, not a temporary one, so sharing the
                              // order's ownership is enough to keep it alive.
                              return IntegerDictionary(context, std::shared_ptr<const ResourceAmounts>(
                                                                    context.SelfAs<O>(), &*order.CostOpt));
                          })
                    .ListWritable("CostOpt");
        built = Own(std::move(built), "OccursInPhaseOpt");
        return Closed(std::move(built));
    }();
    return keys;
}

// The three own fields go between the opening keys and the shared closing ones, in the order they
// are added here.
const OrderKeys<GameOrderStateTransition>& StateTransitionKeys() {
    using O = GameOrderStateTransition;
    static const auto keys = [] {
        auto built = Own(Standard<O>("GameOrderStateTransition"), "NewState");
        built = Own(std::move(built), "TurningIntoAI");
        built = Own(std::move(built), "TakingOverForAI");
        return Closed(std::move(built));
    }();
    return keys;
}

// The worn-off card is itself an order. It goes through the card play dispatcher, so a script sees
// the keys of the real kind of card, for example TerritoryID and GiftTo when a gift wore off.
const OrderKeys<ActiveCardWoreOff>& WoreOffKeys() {
    using O = ActiveCardWoreOff;
    static const auto keys = Closed(
        Standard<O>("ActiveCardWoreOff")
            .Read("Card", [](O& order, ProxyContext& context) { return CardPlayProxyRO(order.Card, context.Script); })
            .ListWritable("Card"));
    return keys;
}

// BuildCities maps a territory to a count. The view reads it in place from the order, as the card
// counts of a received card are read.
const OrderKeys<GameOrderPurchase>& PurchaseKeys() {
    using O = GameOrderPurchase;
    static const auto keys =
        Closed(OrderKeys<O>("GameOrderPurchase")
                   .Read("OccursInPhase", OccursInPhase<O>)
                   .Read("CanHaveCost", CanHaveCost<O>)
                   .Read("ResultsKnown", ResultsKnown<O>)
                   .Read("BuildCities",
                         [](O& order, ProxyContext& context) {
                             return IntegerDictionary(context, std::shared_ptr<const Dictionary<TerritoryIDType, int>>(
                                                                   context.SelfAs<O>(), &order.BuildCities));
                         })
                   .ListWritable("BuildCities"));
    return keys;
}

// Card plays: their own properties, the phase and card, the own fields, then the card instance and the rest.

template <class O>
OrderKeys<O> CardPlay(OrderKeys<O>&& keys) {
    // Differs from Standard by the CardID key, which stands second. The kind's own fields are
    // added after these four.
    return std::move(keys)
        .Read("OccursInPhase", OccursInPhase<O>)
        .Read("CardID", CardIDOf<O>)
        .Read("ResultsKnown", ResultsKnown<O>)
        .Read("CanHaveCost", CanHaveCost<O>);
}

// Ends the table of a card play with CardInstanceID followed by the keys that Closed adds.
template <class O>
OrderKeys<O> CardPlayClosed(OrderKeys<O>&& keys) {
    // The card instance is the family's, and no kind's list holds it.
    return Closed(
        std::move(keys).Field("CardInstanceID", &GameOrderPlayCard::CardInstanceID).ListWritable("CardInstanceID"));
}

// For card plays with no keys of their own. The static belongs to the template instance, so the
// name counts only on the first call for a given O. Each class must always be passed the same
// name.
template <class O>
const OrderKeys<O>& CardPlayKeys(const char* name) {
    static const auto keys = CardPlayClosed(CardPlay(OrderKeys<O>(name)));
    return keys;
}

/// A card play whose own keys are the fields of its list.
template <class O>
const OrderKeys<O>& ListedCardPlayKeys(const char* name) {
    // Fields adds the whole field list of the class at this point, so a field added to that list
    // becomes a key for scripts without a change here.
    static const auto keys = CardPlayClosed(CardPlay(OrderKeys<O>(name)).Fields(FieldKeys::ListedWritable));
    return keys;
}

/// A card play whose own keys are two fields of its list, in the order that mods have always walked them.
template <class O>
const OrderKeys<O>& CardPlayKeys(const char* name, const char* first, const char* second) {
    // The calls nest, so the inner one runs first and adds its key first. For a gift the walk is
    // OccursInPhase, CardID, ResultsKnown, CanHaveCost, TerritoryID, GiftTo, CardInstanceID,
    // PlayerID, ResultObj, StandingUpdates. As above, only the first call's texts take effect.
    static const auto keys = CardPlayClosed(Own(Own(CardPlay(OrderKeys<O>(name)), first), second));
    return keys;
}

// Armies and Result come before the phase and card keys for an airlift, so the table is started by
// hand and only then passed through CardPlay.
const OrderKeys<GameOrderPlayCardAirlift>& AirliftKeys() {
    using O = GameOrderPlayCardAirlift;
    static const auto keys = [] {
        auto built =
            OrderKeys<O>("GameOrderPlayCardAirlift")
                .Read("Armies",
                      [](O& order, ProxyContext& context) { return ModProxyRO(order.Armies(), context.Script); })
                .ListWritable("Armies")
                .Read("Result", [](O& order, ProxyContext& context) -> LuaValue {
                    // An airlift that has not been carried out has no result, and the cast below
                    // needs one.
                    if (!order.ResultObj) {
                        return {};
                    }
                    (void)order.ResultObj->template As<GameOrderPlayCardAirliftResult>();
                    // The base pointer is passed on, so the result overload selects the airlift
                    // result table by Kind, as it does when a script reads ResultObj.
                    return ModProxyRO(std::shared_ptr<const GameOrderResult>(order.ResultObj), context.Script);
                });
        built = CardPlay(std::move(built));
        built = Own(std::move(built), "FromTerritoryID");
        built = Own(std::move(built), "ToTerritoryID");
        return CardPlayClosed(std::move(built));
    }();
    return keys;
}

// This kind holds CardInstanceID in its own field list and shows no CardID key. It therefore uses
// Standard and Closed; CardPlayClosed would add the instance a second time.
const OrderKeys<GameOrderPlayCardFogged>& FoggedCardKeys() {
    using O = GameOrderPlayCardFogged;
    static const auto keys = Closed(Own(Standard<O>("GameOrderPlayCardFogged"), "CardInstanceID"));
    return keys;
}

// Events, territory modifications, income modifications and rectangles.

using PlayerResources = GameOrderEvent::PlayerResources;

/// The metadata without one of its entries.
std::optional<std::string> RemoveMetadataEntry(const std::optional<std::string>& metadata, std::string_view key) {
    // Absent metadata is parsed as an empty object, so removing an entry that was never set is
    // harmless. The other entries stay, which matters because several event properties are kept
    // side by side in this one text.
    JsonValue object = JsonValueUtility::ParseObjectOrEmpty(metadata);
    return JsonValueUtility::Print(JsonValueUtility::RemoveMember(object, key));
}

/// Sides that are not finite numbers could not be stored.
void CheckRectangle(const RectangleVM& rectangle) {
    // Each side is tested by itself: NaN and both infinities are refused, while zero, negative
    // sides and a Right smaller than Left pass this check.
    for (const float side : {rectangle.Left, rectangle.Top, rectangle.Right, rectangle.Bottom}) {
        if (!std::isfinite(side)) {
            Throw("The sides of a rectangle must be finite numbers");
        }
    }
}

// Shows a map of maps, such as player 3 holding resource 1 with amount 50, which a script reads
// with two lookups. The outer map must be shared, since the inner views depend on it.
template <class Inner>
LuaValue NestedDictionary(ProxyContext& context, std::shared_ptr<const Dictionary<PlayerIDType, Inner>> dict) {
    using InnerKey = typename Inner::key_type;
    LuaScript& script = context.Script;
    // The value function captures dict by copy, so the outer map lives as long as that function
    // does, even after the reader that made it has returned.
    return ExportToLua_DictionaryViaMetatable(
        script, dict, IntegerKey<PlayerIDType>, [](PlayerIDType id) { return ToLua(id); },
        [dict, &script](const Inner& inner) {
            // The inner view points at a map stored within the outer one and shares the outer
            // one's ownership. A script may keep just the inner table and drop the outer one.
            return ExportToLua_DictionaryViaMetatable(
                script, std::shared_ptr<const Inner>(dict, &inner), IntegerKey<InnerKey>,
                [](const InnerKey& key) { return ToLua(key); }, [](int value) { return ToLua(value); });
        });
}

// The reverse of NestedDictionary: a Lua table such as player 3 to a table of resource 1 to 50
// becomes plain maps. The result holds its own data, so later changes to the script's table do not
// reach the order.
template <class Inner>
Dictionary<PlayerIDType, Inner> ImportNested(const LuaValue& value) {
    using InnerKey = typename Inner::key_type;
    return ImportFromLua_Dictionary<PlayerIDType, Inner>(value, IntegerKey<PlayerIDType>, [](const LuaValue& inner) {
        return ImportFromLua_Dictionary<InnerKey, int>(inner, IntegerKey<InnerKey>, FromLua<int>);
    });
}

// Serves both read-only and writable events. It does not go through Closed, so events show neither
// ResultObj nor StandingUpdates, and PlayerID comes first. Most of the optional properties are
// reached through accessor calls and cleared by removing a metadata entry; SetResourceOpt is a
// member and is viewed in place.
const OrderKeys<GameOrderEvent>& EventKeys() {
    using O = GameOrderEvent;
    static const auto keys =
        OrderKeys<O>("GameOrderEvent")
            .Field("PlayerID", &GameOrder::PlayerID)
            .Field("ModID")
            .Read("IncomeMods",
                  [](O& order, ProxyContext& context) {
                      // Every element is wrapped as a read-only copy. To change one, a script has
                      // to assign a new list to IncomeMods.
                      return ExportToLua_List(order.IncomeMods(),
                                              [&](const IncomeMod& mod) { return ModProxyRO(mod, context.Script); });
                  })
            .Read("AddResourceOpt",
                  [](O& order, ProxyContext& context) -> LuaValue {
                      // The accessor's answer is a local of this reader, so it is moved into a
                      // shared map before the view is made. A view that pointed at the local would
                      // dangle on return.
                      auto resources = order.AddResourceOpt();
                      return resources ? NestedDictionary(
                                             context, std::make_shared<const PlayerResources>(std::move(*resources)))
                                       : LuaValue();
                  })
            .Read("AddCardPiecesOpt",
                  [](O& order, ProxyContext& context) -> LuaValue {
                      auto pieces = order.AddCardPiecesOpt();
                      return pieces ? NestedDictionary(context, std::make_shared<const GameOrderEvent::PlayerPieces>(
                                                                    std::move(*pieces)))
                                    : LuaValue();
                  })
            .Read("RemoveWholeCardsOpt",
                  [](O& order, ProxyContext& context) -> LuaValue {
                      // The map here is flat, one card instance for each player, so it needs the
                      // single-level view and not NestedDictionary.
                      auto cards = order.RemoveWholeCardsOpt();
                      if (!cards) {
                          return {};
                      }
                      // The card instance is given as the bare id inside its wrapper type. The
                      // writer below wraps the id again, so a value read here can be written back.
                      return ExportToLua_DictionaryViaMetatable(
                          context.Script, std::make_shared<const GameOrderEvent::PlayerWholeCards>(std::move(*cards)),
                          IntegerKey<PlayerIDType>, [](PlayerIDType id) { return ToLua(id); },
                          [](CardInstanceIDType id) { return ToLua(id.GetValue()); });
                  })
            .Read("JumpToActionSpotOpt",
                  [](O& order, ProxyContext& context) -> LuaValue {
                      const auto spot = order.JumpToActionSpotOpt();
                      // The rectangle is copied by its proxy function, so it is fine that spot
                      // ends with this reader.
                      return spot ? ModProxyRO(*spot, context.Script) : LuaValue();
                  })
            .Read("OccursInPhase", OccursInPhase<O>)
            .Read("TouchesCards", [](O& order, ProxyContext&) { return ToLua(order.TouchesCards()); })
            .Read("ResultsKnown", ResultsKnown<O>)
            .Read("CanHaveCost", CanHaveCost<O>)
            .Read("SetResourceOpt",
                  [](O& order, ProxyContext& context) -> LuaValue {
                      // Without a value there is no map to point at, so this must come before the
                      // dereference in the view.
                      if (!order.SetResourceOpt) {
                          return {};
                      }
                      // The scope stays open until the return value has been built. It names the
                      // same optional that the writer below passes to ReplaceContainer, which ties
                      // the views to the container they point into.
                      const LuaScript::Within within(context.Script, &order.SetResourceOpt);
                      return NestedDictionary(
                          context, std::shared_ptr<const PlayerResources>(context.SelfAs<O>(), &*order.SetResourceOpt));
                  })
            .Write("IncomeMods",
                   [](O& order, const LuaValue& value, ProxyContext& context) {
                       // Assigning nil deletes the entry from the metadata and leaves the others
                       // as they were. The return keeps nil away from the list conversion.
                       if (IsNil(value)) {
                           order.MetadataOpt = RemoveMetadataEntry(order.MetadataOpt, "IncomeMods");
                           return;
                       }
                       // One ProxyCopies object serves the whole list, so the copies of all the
                       // elements are counted together and not one by one.
                       ProxyCopies copies(context.Script, "IncomeMod");
                       // The list is converted completely before SetIncomeMods is called. An
                       // element that fails to convert by throwing leaves the event's former mods
                       // in place.
                       order.SetIncomeMods(ImportFromLua_List<IncomeMod>(
                           value, [&](const LuaValue& element) { return *copies.Take<IncomeMod>(element); }));
                   })
            .Write("AddResourceOpt",
                   [](O& order, const LuaValue& value, ProxyContext& context) {
                       if (IsNil(value)) {
                           order.MetadataOpt = RemoveMetadataEntry(order.MetadataOpt, "AddResourceOpt");
                           return;
                       }
                       // Convert, validate, then store. If either of the first two steps throws,
                       // the event still holds its old value.
                       auto resources = ImportNested<ResourceAmounts>(value);
                       O::ValidateModSet_Resources(GameOf(context), resources);
                       order.SetAddResourceOpt(resources);
                   })
            .Write("AddCardPiecesOpt",
                   [](O& order, const LuaValue& value, ProxyContext& context) {
                       if (IsNil(value)) {
                           order.MetadataOpt = RemoveMetadataEntry(order.MetadataOpt, "AddCardPiecesOpt");
                           return;
                       }
                       auto pieces = ImportNested<Dictionary<CardIDType, int>>(value);
                       // The check gets the running game through the context, since it is a static
                       // function that is not given the order.
                       O::ValidateModSet_AddCardPiecesOpt(GameOf(context), pieces);
                       order.SetAddCardPiecesOpt(pieces);
                   })
            .Write("RemoveWholeCardsOpt",
                   [](O& order, const LuaValue& value, ProxyContext&) {
                       if (IsNil(value)) {
                           order.MetadataOpt = RemoveMetadataEntry(order.MetadataOpt, "RemoveWholeCardsOpt");
                           return;
                       }
                       // The result is one card instance for each player key. Each value is read
                       // as a Guid and wrapped, the inverse of what the reader gives out.
                       order.SetRemoveWholeCardsOpt(ImportFromLua_Dictionary<PlayerIDType, CardInstanceIDType>(
                           value, IntegerKey<PlayerIDType>,
                           [](const LuaValue& id) { return CardInstanceIDType(FromLua<Guid>(id)); }));
                   })
            .Write("JumpToActionSpotOpt",
                   [](O& order, const LuaValue& value, ProxyContext& context) {
                       // A value with no rectangle behind it is not an error: it leaves spot
                       // empty, and the property is then cleared below.
                       const auto spot = ProxyObject<RectangleVM>(context.Script, value);
                       if (spot) {
                           // The sides are checked before the setter runs, so a refused rectangle
                           // does not alter the event.
                           CheckRectangle(*spot);
                       }
                       order.SetJumpToActionSpotOpt(spot ? std::optional(*spot) : std::nullopt);
                   })
            .Write("SetResourceOpt", [](O& order, const LuaValue& value, ProxyContext& context) {
                // This property is a member of the event, not a metadata entry, so nil empties the
                // optional and the metadata is left alone.
                if (IsNil(value)) {
                    ReplaceContainer(context, order.SetResourceOpt, {});
                    return;
                }
                auto resources = ImportNested<ResourceAmounts>(value);
                O::ValidateModSet_Resources(GameOf(context), resources);
                // The replacement goes through ReplaceContainer, not a plain assignment, because
                // views handed out earlier may point into the old map.
                ReplaceContainer(context, order.SetResourceOpt, {std::move(resources)});
            });
    return keys;
}

// Shared by the writers for setting and for adding structures, so both accept the same keys and
// counts. Nil is handled by the callers beforehand.
StructureCounts ImportStructures(const LuaValue& value) {
    return ImportFromLua_Dictionary<StructureType, int>(value, IntegerKey<StructureType>, FromLua<int>);
}

// The structures argument must be a member of the modification that self owns. The view keeps its
// address and relies on self for its lifetime, so a local or a copy would not do.
LuaValue StructuresView(ProxyContext& context, const std::shared_ptr<TerritoryModification>& self,
                        const std::optional<StructureCounts>& structures) {
    // An absent map reads as an empty value, which leaves a map with no entries distinguishable
    // from it.
    if (!structures) {
        return {};
    }
    // Opened on the optional itself, the same object that the writers hand to ReplaceContainer
    // when they swap the map.
    const LuaScript::Within within(context.Script, &structures);
    return IntegerDictionary(context, std::shared_ptr<const StructureCounts>(self, &*structures));
}

// One table serves both the read-only and the writable proxy. TerritoryID can be read but has no
// writer, so a script cannot move a modification to another territory through it.
const ProxyKeys<TerritoryModification>& TerritoryModificationKeys() {
    using T = TerritoryModification;
    static const auto keys =
        ProxyKeys<T>("TerritoryModification")
            .Field("TerritoryID", &T::TerritoryID)
            .Field("SetOwnerOpt", &T::SetOwnerOpt)
            .Field("SetArmiesTo", &T::SetArmiesTo)
            .Field("AddArmies", &T::AddArmies)
            .Read("AddSpecialUnits",
                  [](T& mod, ProxyContext& context) {
                      // Reading hands out the unit pointers as they are, under read-only proxies.
                      // Writing takes copies instead, so units are not shared with the proxies
                      // they were assigned from.
                      return ExportToLua_List(mod.AddSpecialUnits, [&](const SpecialUnitPtr& unit) {
                          return ModProxyRO(unit, context.Script);
                      });
                  })
            .Read("SetStructuresOpt",
                  [](T& mod, ProxyContext& context) {
                      return StructuresView(context, context.SelfAs<T>(), mod.SetStructuresOpt);
                  })
            .Read("AddStructuresOpt",
                  [](T& mod, ProxyContext& context) {
                      return StructuresView(context, context.SelfAs<T>(), mod.AddStructuresOpt);
                  })
            .Read("RemoveSpecialUnitsOpt",
                  [](T& mod, ProxyContext&) -> LuaValue {
                      // The ids are exported as a plain list of values, so nothing in it refers
                      // back to the modification.
                      if (!mod.RemoveSpecialUnitsOpt) {
                          return {};
                      }
                      return ExportToLua_List(*mod.RemoveSpecialUnitsOpt, [](const Guid& id) { return ToLua(id); });
                  })
            .WriteField("SetOwnerOpt", &T::SetOwnerOpt,
                        [](T&, const std::optional<PlayerIDType>& owner, ProxyContext& context) {
                            // The check runs on the owner after conversion from Lua. It takes the
                            // game from the context, whereas the armies check below looks at the
                            // number alone.
                            T::ValidateModSet_SetOwnerOpt(GameOf(context), owner);
                        })
            .WriteField(
                "SetArmiesTo", &T::SetArmiesTo,
                [](T&, const std::optional<int>& armies, ProxyContext&) { T::ValidateModSet_SetArmiesTo(armies); })
            .WriteField("AddArmies", &T::AddArmies)
            .Write("AddSpecialUnits",
                   [](T& mod, const LuaValue& value, ProxyContext& context) {
                       // The list is never absent: nil empties it.
                       SpecialUnitList units;
                       // Nil skips the conversion and leaves the local list empty, so the
                       // assignment below clears the units.
                       if (!IsNil(value)) {
                           ProxyCopies copies(context.Script, "SpecialUnit");
                           units = ImportFromLua_List<SpecialUnitPtr>(
                               value, [&](const LuaValue& element) { return copies.Take<SpecialUnit>(element); });
                       }
                       // The whole new list is checked before the old one is replaced, so a throw
                       // here leaves the former units untouched.
                       T::ValidateModSet_AddSpecialUnits(units);
                       mod.AddSpecialUnits = std::move(units);
                   })
            .Write("SetStructuresOpt",
                   [](T& mod, const LuaValue& value, ProxyContext& context) {
                       std::optional<StructureCounts> structures;
                       // Nil leaves the optional empty, and the empty value still passes through
                       // the validator before it is stored.
                       if (!IsNil(value)) {
                           structures = ImportStructures(value);
                       }
                       T::ValidateModSet_SetStructuresOpt(structures);
                       ReplaceContainer(context, mod.SetStructuresOpt, std::move(structures));
                   })
            .Write("AddStructuresOpt",
                   [](T& mod, const LuaValue& value, ProxyContext& context) {
                       // Nil becomes an absent map, and a table becomes a new map even when it has
                       // no entries. The conversion is an argument, so it finishes before the old
                       // container is touched.
                       ReplaceContainer(
                           context, mod.AddStructuresOpt,
                           IsNil(value) ? std::nullopt : std::optional<StructureCounts>(ImportStructures(value)));
                   })
            .Write("RemoveSpecialUnitsOpt", [](T& mod, const LuaValue& value, ProxyContext&) {
                // Unlike the special units above, this set can be absent, so nil and an empty
                // table are stored differently. As a hash set it keeps a repeated id once.
                mod.RemoveSpecialUnitsOpt =
                    IsNil(value) ? std::nullopt
                                 : std::optional<HashSet<Guid>>(ImportFromLua_HashSet<Guid>(value, FromLua<Guid>));
            });
    return keys;
}

// No writers are registered: the proxy wraps a copy, and a script changes income by assigning a
// list to the event's IncomeMods.
const ProxyKeys<IncomeMod>& IncomeModKeys() {
    static const auto keys = ProxyKeys<IncomeMod>("IncomeMod")
                                 .Field("PlayerID", &IncomeMod::PlayerID)
                                 .Field("Mod", &IncomeMod::Mod)
                                 .Field("Message", &IncomeMod::Message)
                                 .Field("BonusID", &IncomeMod::BonusID)
                                 .ListWritable("PlayerID")
                                 .ListWritable("Mod")
                                 .ListWritable("Message")
                                 .ListWritable("BonusID");
    return keys;
}

// Also without writers. A script that wants another spot assigns a whole rectangle to
// JumpToActionSpotOpt, where the sides are checked.
const ProxyKeys<RectangleVM>& RectangleKeys() {
    static const auto keys = ProxyKeys<RectangleVM>("RectangleVM")
                                 .Field("Top", &RectangleVM::Top)
                                 .Field("Left", &RectangleVM::Left)
                                 .Field("Right", &RectangleVM::Right)
                                 .Field("Bottom", &RectangleVM::Bottom)
                                 .ListWritable("Top")
                                 .ListWritable("Left")
                                 .ListWritable("Right")
                                 .ListWritable("Bottom");
    return keys;
}

// Results.

using AttackResult = GameOrderAttackTransferResult;

// Shared by the three army fields of an attack result; the member pointer says which one is
// written. For example, a write to ActualArmies passes that member and leaves both killed counts
// alone.
void WriteArmies(Armies AttackResult::*member, AttackResult& result, const LuaValue& value, ProxyContext& context) {
    // These fields are plain Armies with no absent state, so nil has nothing to map to and is
    // refused.
    if (IsNil(value)) {
        Throw("Armies cannot be nil");
    }
    Armies armies = ArmiesFromLua(context.Script, value);
    // The validator takes no argument, so it judges the result and not the new armies. It stands
    // between conversion and assignment, so a throw from either step keeps the old value.
    result.ValidateModSet_Armies();
    result.*member = std::move(armies);
}

// Luck is optional, so nil is allowed here, unlike for armies: it becomes an empty optional, which
// the validator also sees before it is stored.
void WriteLuck(std::optional<float> AttackResult::*member, AttackResult& result, const LuaValue& value) {
    const std::optional<float> luck = FromLuaOpt<float>(value);
    result.ValidateModSet_Luck(luck);
    result.*member = luck;
}

// Serves the read-only view and the writable one. IsAttack, IsSuccessful and IsNullified have
// readers only, so through this table a script changes armies, luck and unit damage but not those
// answers directly.
const ResultKeys<AttackResult>& AttackResultKeys() {
    using R = AttackResult;
    static const auto keys =
        ResultKeys<R>("GameOrderAttackTransferResult")
            .Field("IsAttack")
            .Field("IsSuccessful")
            .Read("IsNullified", [](R& result, ProxyContext&) { return ToLua(result.IsNullified()); })
            .Read("AttackingArmiesKilled",
                  [](R& result, ProxyContext& context) {
                      return ModProxyRO(result.AttackingArmiesKilled, context.Script);
                  })
            .Read("DefendingArmiesKilled",
                  [](R& result, ProxyContext& context) {
                      return ModProxyRO(result.DefendingArmiesKilled, context.Script);
                  })
            .Read("ActualArmies",
                  [](R& result, ProxyContext& context) { return ModProxyRO(result.ActualArmies, context.Script); })
            .Field("OffenseLuck")
            .Field("DefenseLuck")
            .Read("DamageToSpecialUnits",
                  [](R& result, ProxyContext& context) {
                      // A write replaces the map, so the view keeps a copy of the one it was read from.
                      return ExportToLua_DictionaryViaMetatable(
                          context.Script, std::make_shared<const Dictionary<Guid, int>>(result.DamageToSpecialUnits),
                          FromLua<Guid>, [](const Guid& id) { return ToLua(id); },
                          [](int damage) { return ToLua(damage); });
                  })
            .Write("AttackingArmiesKilled",
                   [](R& result, const LuaValue& value, ProxyContext& context) {
                       WriteArmies(&R::AttackingArmiesKilled, result, value, context);
                   })
            .Write("DefendingArmiesKilled",
                   [](R& result, const LuaValue& value, ProxyContext& context) {
                       WriteArmies(&R::DefendingArmiesKilled, result, value, context);
                   })
            .Write("ActualArmies", [](R& result, const LuaValue& value,
                                      ProxyContext& context) { WriteArmies(&R::ActualArmies, result, value, context); })
            .Write("OffenseLuck",
                   [](R& result, const LuaValue& value, ProxyContext&) { WriteLuck(&R::OffenseLuck, result, value); })
            .Write("DefenseLuck",
                   [](R& result, const LuaValue& value, ProxyContext&) { WriteLuck(&R::DefenseLuck, result, value); })
            .Write("DamageToSpecialUnits", [](R& result, const LuaValue& value, ProxyContext&) {
                // The map is not optional. A script that wants no damage assigns an empty table,
                // not nil.
                if (IsNil(value)) {
                    Throw("DamageToSpecialUnits cannot be nil");
                }
                // Keys are unit ids read as Guids and values are whole numbers. The map is
                // complete before validation, which may then look at all entries together.
                auto damage = ImportFromLua_Dictionary<Guid, int>(value, FromLua<Guid>, FromLua<int>);
                result.ValidateModSet_DamageToSpecialUnits(damage);
                result.DamageToSpecialUnits = std::move(damage);
            });
    return keys;
}

// ActualArmies is a plain number here, while the key of the same name on an attack result is an
// armies proxy. A script that needs special units as well reads ArmiesAirlifted.
const ResultKeys<GameOrderPlayCardAirliftResult>& AirliftResultKeys() {
    using R = GameOrderPlayCardAirliftResult;
    static const auto keys =
        ResultKeys<R>("GameOrderPlayCardAirliftResult")
            // What was really airlifted; records that hold only a count give it through the same value.
            .Read("ActualArmies",
                  [](R& result, ProxyContext&) { return ToLua(result.GetArmiesAirlifted().NumArmies()); })
            .Read("ArmiesAirlifted",
                  [](R& result, ProxyContext& context) -> LuaValue {
                      // Copes with a result that has no armies object: the script then gets an
                      // empty value here but can still read the count from ActualArmies.
                      return result.ArmiesAirlifted ? ModProxyRO(*result.ArmiesAirlifted, context.Script) : LuaValue();
                  })
            .ListWritable("ActualArmies")
            .ListWritable("ArmiesAirlifted");
    return keys;
}

// The only own key of an event's result is the list of cards that it created.
const ResultKeys<GameOrderEventResult>& EventResultKeys() {
    using R = GameOrderEventResult;
    static const auto keys =
        ResultKeys<R>("GameOrderEventResult").Read("CardInstancesCreated", [](R& result, ProxyContext& context) {
            // Each card is copied into its own shared object, so the proxies do not depend on how
            // long the list given by the accessor lives.
            return ExportToLua_List(result.CardInstancesCreated(), [&](const CardInstance& card) {
                return ModProxyRO(std::make_shared<const CardInstance>(card), context.Script);
            });
        });
    return keys;
}

/// The results that answer only the meta keys, one key table for each kind.
const ResultKeys<GameOrderResult>& PlainResultKeys(OrderKind kind) {
    // Built in one go for all tokens from 0 up to and including Purchase, so that a kind's number
    // is its index. Kinds that have a table of their own get an entry too; leaving them out would
    // shift the ones after them.
    static const auto tables = [] {
        std::vector<ResultKeys<GameOrderResult>> built;
        for (int token = 0; token <= static_cast<int>(OrderKind::Purchase); ++token) {
            built.emplace_back(std::string(OrderTypeName(static_cast<OrderKind>(token))) + "Result");
        }
        return built;
    }();
    // A kind numbered above Purchase has no entry, and at then throws std::out_of_range. Adding a
    // kind after Purchase means moving the bound of the loop.
    return tables.at(static_cast<std::size_t>(kind));
}

}  // namespace

// Entry point for an order of unknown kind. A null pointer gives an empty value, which lets
// callers pass optional orders without a check of their own.
LuaValue ModProxyRO(std::shared_ptr<const GameOrder> real, LuaScript& script) {
    if (!real) {
        return {};
    }
    // The class is deduced from the key table, so each case names only its table. The cast is
    // static and checks nothing at run time, so a table must stand beside the Kind of its own
    // class.
    const auto as = [&]<class O>(const OrderKeys<O>& keys) {
        return keys.RO(std::static_pointer_cast<const O>(real), script);
    };
    switch (real->Kind()) {
        case OrderKind::AttackTransfer: return as(AttackTransferKeys());
        case OrderKind::Deploy: return as(DeployKeys());
        case OrderKind::StateTransition: return as(StateTransitionKeys());
        case OrderKind::ReceiveCard: return as(ReceiveCardKeys());
        case OrderKind::ActiveCardWoreOff: return as(WoreOffKeys());
        case OrderKind::Discard: return as(DiscardKeys());
        // Listed here because the card play dispatcher has no case for it and would throw.
        case OrderKind::PlayCardFogged: return as(FoggedCardKeys());
        case OrderKind::BossEvent: return as(BossEventKeys());
        case OrderKind::Event: return as(EventKeys());
        case OrderKind::Custom: return as(CustomKeys());
        case OrderKind::Purchase: return as(PurchaseKeys());
        // Picks have no key table, so asking for one is a logic error and not an empty value.
        case OrderKind::Pick: throw std::logic_error("No handler for base type GameOrder");
        // Whatever kind is not listed above is taken to be a card play, by an unchecked cast. A
        // new kind that is not one needs its own case before this line.
        default: return CardPlayProxyRO(std::static_pointer_cast<const GameOrderPlayCard>(real), script);
    }
}

// Reached from the order dispatcher and also directly, for the card inside a worn-off order. That
// is why it tests for null again.
LuaValue CardPlayProxyRO(std::shared_ptr<const GameOrderPlayCard> real, LuaScript& script) {
    if (!real) {
        return {};
    }
    // The same pairing rule holds as in the order dispatcher: the cast follows the table's class,
    // and the case label has to agree with it.
    const auto as = [&]<class O>(const OrderKeys<O>& keys) {
        return keys.RO(std::static_pointer_cast<const O>(real), script);
    };
    switch (real->Kind()) {
        case OrderKind::PlayCardReinforcement:
            return as(CardPlayKeys<GameOrderPlayCardReinforcement>("GameOrderPlayCardReinforcement"));
        case OrderKind::PlayCardSpy: return as(ListedCardPlayKeys<GameOrderPlayCardSpy>("GameOrderPlayCardSpy"));
        case OrderKind::PlayCardAbandon:
            return as(ListedCardPlayKeys<GameOrderPlayCardAbandon>("GameOrderPlayCardAbandon"));
        case OrderKind::PlayCardOrderPriority:
            return as(CardPlayKeys<GameOrderPlayCardOrderPriority>("GameOrderPlayCardOrderPriority"));
        case OrderKind::PlayCardOrderDelay:
            return as(CardPlayKeys<GameOrderPlayCardOrderDelay>("GameOrderPlayCardOrderDelay"));
        case OrderKind::PlayCardAirlift: return as(AirliftKeys());
        case OrderKind::PlayCardGift:
            // The two names pick the overload that adds just these fields, in this order, in place
            // of the class's full field list.
            return as(CardPlayKeys<GameOrderPlayCardGift>("GameOrderPlayCardGift", "TerritoryID", "GiftTo"));
        case OrderKind::PlayCardDiplomacy:
            return as(ListedCardPlayKeys<GameOrderPlayCardDiplomacy>("GameOrderPlayCardDiplomacy"));
        case OrderKind::PlayCardSanctions:
            return as(ListedCardPlayKeys<GameOrderPlayCardSanctions>("GameOrderPlayCardSanctions"));
        case OrderKind::PlayCardReconnaissance:
            return as(ListedCardPlayKeys<GameOrderPlayCardReconnaissance>("GameOrderPlayCardReconnaissance"));
        case OrderKind::PlayCardSurveillance:
            return as(ListedCardPlayKeys<GameOrderPlayCardSurveillance>("GameOrderPlayCardSurveillance"));
        case OrderKind::PlayCardBlockade:
            return as(ListedCardPlayKeys<GameOrderPlayCardBlockade>("GameOrderPlayCardBlockade"));
        case OrderKind::PlayCardBomb: return as(ListedCardPlayKeys<GameOrderPlayCardBomb>("GameOrderPlayCardBomb"));
        // A card kind without a case throws, with the order's own text in the message, so a newly
        // added card cannot reach scripts without a key table.
        default: throw std::logic_error("No handler for base type " + real->ToString());
    }
}

// Results are told apart by the kind of the order they belong to. A null result gives an empty
// value, which is what ResultObj relies on.
LuaValue ModProxyRO(std::shared_ptr<const GameOrderResult> real, LuaScript& script) {
    if (!real) {
        return {};
    }
    switch (real->Kind()) {
        case OrderKind::AttackTransfer:
            return AttackResultKeys().RO(std::static_pointer_cast<const AttackResult>(real), script);
        case OrderKind::PlayCardAirlift:
            return AirliftResultKeys().RO(std::static_pointer_cast<const GameOrderPlayCardAirliftResult>(real), script);
        case OrderKind::Event:
            return EventResultKeys().RO(std::static_pointer_cast<const GameOrderEventResult>(real), script);
        case OrderKind::Pick: throw std::logic_error("No handler for base type GameOrderResult");
        // The remaining kinds need no cast, because their tables are made for the base result.
        // They differ from each other only in the type name.
        default: return PlainResultKeys(real->Kind()).RO(real, script);
    }
}

// Uses the same table as the read-only view of an attack result; calling RW in place of RO is what
// makes the registered writers available.
LuaValue ModProxyRW(std::shared_ptr<GameOrderAttackTransferResult> real, LuaScript& script) {
    return AttackResultKeys().RW(std::move(real), script);
}

// Takes a pointer to a non-const event, so a caller that holds a const one can only reach the
// read-only dispatcher.
LuaValue ModProxyRW(std::shared_ptr<GameOrderEvent> real, LuaScript& script) {
    return EventKeys().RW(std::move(real), script);
}

LuaValue ModProxyRO(std::shared_ptr<const TerritoryModification> real, LuaScript& script) {
    return TerritoryModificationKeys().RO(std::move(real), script);
}

// The writers change the modification behind the pointer directly. For a modification that a mod
// put into an event, TakeInModMadeModifications later copies the changed state across.
LuaValue ModProxyRW(std::shared_ptr<TerritoryModification> real, LuaScript& script) {
    return TerritoryModificationKeys().RW(std::move(real), script);
}

// The mod is copied into a shared object because the caller's reference may be to a temporary or
// to a list element. The proxy does not follow later changes to the original.
LuaValue ModProxyRO(const IncomeMod& real, LuaScript& script) {
    return IncomeModKeys().RO(std::make_shared<const IncomeMod>(real), script);
}

// Copies for the same reason: the event's reader passes a rectangle that is local to it.
LuaValue ModProxyRO(const RectangleVM& real, LuaScript& script) {
    return RectangleKeys().RO(std::make_shared<const RectangleVM>(real), script);
}

// Asks for the base class, so the caller gets an order of whatever kind and has to look at Kind
// before casting.
std::shared_ptr<GameOrder> OrderFromLua(LuaScript& script, const LuaValue& value) {
    return ProxyObject<GameOrder>(script, value);
}

// Ends in a plain delete, so the modification must have been made with a single-object new.
void ModMadeModificationDeleter::operator()(TerritoryModification* modification) const {
    delete modification;
}

// Beyond freeing the event, the type of this deleter marks it as made by a mod, and its Sources
// travel with the shared pointer. An event created with another deleter is not recognised below.
void ModMadeEventDeleter::operator()(GameOrderEvent* event) const {
    delete event;
}

// Copies the current state of the modifications that a script still holds into the event that
// lists them. Edits made after the event was created would otherwise not be in it.
void TakeInModMadeModifications(LuaScript& script, const std::shared_ptr<GameOrder>& order) {
    // The lookup goes by the deleter in the shared ownership record, so it also works after
    // conversion to a pointer to GameOrder. Null means that the order is of another origin, and it
    // is left as it is.
    const ModMadeEventDeleter* made = std::get_deleter<ModMadeEventDeleter>(order);
    if (!made) {
        return;
    }
    // What a modification holds may have grown since, so its copies are charged and bounded again, all before any
    // is taken.
    ProxyCopies copies(script, "TerritoryModification");
    // This pass only charges. If a charge throws, none of the event's modifications has been
    // overwritten yet, so the event is not left half updated.
    for (const auto& source : made->Sources) {
        if (source) {
            copies.Charge(*source);
        }
    }
    // The cast to an event relies on the deleter found above, which is declared for GameOrderEvent
    // alone.
    auto& modifications = order->As<GameOrderEvent>().TerritoryModifications;
    // Sources and TerritoryModifications correspond by position. With sources A, null, C, places 0
    // and 2 are overwritten and place 1 keeps what it had.
    for (std::size_t place = 0; place < made->Sources.size(); ++place) {
        if (made->Sources[place]) {
            // The copy leaves the source with the script, so the step can be repeated to pick up
            // further edits. More sources than modifications would make at throw when it reaches a
            // filled place past the end.
            modifications.at(place) = *made->Sources[place];
        }
    }
}

}  // namespace quorvel::mods
