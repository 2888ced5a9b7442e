#include "shared/mods/proxies/settings_proxies.hpp"

#include <fmt/format.h>

#include "shared/model/cards/card_game.hpp"
#include "shared/model/game/game_color.hpp"
#include "shared/model/game/player_info2.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/settings/custom_scenario.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/units/special_unit.hpp"
#include "shared/mods/proxies/game_proxies.hpp"
#include "shared/mods/proxies/proxy_keys.hpp"
#include "shared/mods/proxies/unit_proxies.hpp"

namespace quorvel::mods {
namespace {

// Card settings. Each kind lists its keys in an order of its own, so the kinds name their keys and these tables
// give what each key reads and writes.

template <class K>
using CardSettingKeys = ProxyKeys<K, CardGame>;

template <class K>
using CardRead = typename CardSettingKeys<K>::Get;
template <class K>
using CardWrite = typename CardSettingKeys<K>::Set;

template <class K, class Member, class Owner>
std::pair<CardRead<K>, CardWrite<K>> CardField(Member Owner::*member) {
    return {[member](K& card, ProxyContext&) { return ToLua(card.*member); },
            [member](K& card, const LuaValue& value, ProxyContext&) { card.*member = FromLua<Member>(value); }};
}

template <class K>
Dictionary<std::string, std::pair<CardRead<K>, CardWrite<K>>> CommonCardKeys() {
    Dictionary<std::string, std::pair<CardRead<K>, CardWrite<K>>> keys;
    const auto read = [](auto get) -> std::pair<CardRead<K>, CardWrite<K>> {
        return {[get](K& card, ProxyContext&) { return ToLua(get(card)); }, nullptr};
    };
    keys["FriendlyDescription"] = read([](const K& card) { return card.FriendlyDescription(); });
    keys["CardID"] = read([](const K& card) { return card.CardID(); });
    keys["IsStoredInActiveOrders"] = read([](const K& card) { return card.IsStoredInActiveOrders(); });
    keys["ActiveOrderDuration"] = read([](const K& card) { return card.ActiveOrderDuration(); });
    keys["ActiveCardExpireBehavior"] = read([](const K& card) { return card.ActiveCardExpireBehavior(); });
    keys["Description"] = read([](const K& card) { return card.Description(); });
    keys["ID"] = read([](const K& card) { return card.ID; });
    keys["NumPieces"] = {[](K& card, ProxyContext&) { return ToLua(card.NumPieces); },
                         [](K&, const LuaValue& value, ProxyContext&) {
                             (void)FromLua<int>(value);
                             CardGame::ValidateModSet_NumPieces();
                         }};
    keys["MinimumPiecesPerTurn"] = CardField<K>(&CardGame::MinimumPiecesPerTurn);
    keys["InitialPieces"] = CardField<K>(&CardGame::InitialPieces);
    keys["Weight"] = CardField<K>(&CardGame::Weight);
    return keys;
}

constexpr std::initializer_list<const char*> kCommonWritable = {"NumPieces", "MinimumPiecesPerTurn", "InitialPieces",
                                                                "Weight"};

constexpr std::initializer_list<const char*> kCommonTail = {"ID", "NumPieces", "MinimumPiecesPerTurn", "InitialPieces",
                                                            "Weight"};

std::vector<const char*> Concat(std::initializer_list<const char*> head, std::initializer_list<const char*> tail) {
    std::vector<const char*> all(head);
    all.insert(all.end(), tail);
    return all;
}

template <class K>
CardSettingKeys<K> CardKeysOf(const char* name, Dictionary<std::string, std::pair<CardRead<K>, CardWrite<K>>> own,
                              const std::vector<const char*>& readable,
                              std::initializer_list<const char*> ownWritable) {
    auto all = CommonCardKeys<K>();
    for (auto& [key, entry] : own) {
        all[key] = std::move(entry);
    }
    CardSettingKeys<K> keys(name);
    for (const char* key : readable) {
        keys = std::move(keys).Read(key, all.at(key).first);
    }
    for (const char* key : Concat(ownWritable, kCommonWritable)) {
        keys = std::move(keys).Write(key, all.at(key).second);
    }
    return keys;
}

const std::vector<const char*> kPlainOrder = Concat({"FriendlyDescription", "CardID", "IsStoredInActiveOrders",
                                                     "ActiveOrderDuration", "ActiveCardExpireBehavior", "Description"},
                                                    kCommonTail);

template <class K>
const CardSettingKeys<K>& PlainCardKeys(const char* name) {
    static const auto keys = CardKeysOf<K>(name, {}, kPlainOrder, {});
    return keys;
}

template <class K>
std::pair<CardRead<K>, CardWrite<K>> Duration() {
    return CardField<K>(&K::Duration);
}

const CardSettingKeys<CardGameReinforcement>& ReinforcementCardKeys() {
    using K = CardGameReinforcement;
    static const auto keys = CardKeysOf<K>(
        "CardGameReinforcement",
        {{"Mode",
          {[](K& card, ProxyContext&) { return ToLua(card.Mode); },
           [](K& card, const LuaValue& value, ProxyContext&) {
               const std::uint8_t mode = FromLua<std::uint8_t>(value);
               if (mode > static_cast<std::uint8_t>(ReinforcementCardMode::ProgressiveByTurnNumber)) {
                   Throw(fmt::format("{} is not a ReinforcementCardMode", mode));
               }
               card.Mode = static_cast<ReinforcementCardMode>(mode);
           }}},
         {"FixedArmies", CardField<K>(&K::FixedArmies)},
         {"ProgressivePercentage", CardField<K>(&K::ProgressivePercentage)}},
        Concat({"FriendlyDescription", "CardID", "IsStoredInActiveOrders", "ActiveOrderDuration",
                "ActiveCardExpireBehavior", "Description", "Mode", "FixedArmies", "ProgressivePercentage"},
               kCommonTail),
        {"Mode", "FixedArmies", "ProgressivePercentage"});
    return keys;
}

const CardSettingKeys<CardGameSpy>& SpyCardKeys() {
    using K = CardGameSpy;
    static const auto keys = CardKeysOf<K>(
        "CardGameSpy", {{"Duration", Duration<K>()}, {"CanSpyOnNeutral", CardField<K>(&K::CanSpyOnNeutral)}},
        Concat({"FriendlyDescription", "ActiveCardExpireBehavior", "ActiveOrderDuration", "CardID",
                "IsStoredInActiveOrders", "Description", "Duration", "CanSpyOnNeutral"},
               kCommonTail),
        {"Duration", "CanSpyOnNeutral"});
    return keys;
}

template <class K>
const CardSettingKeys<K>& MultiplyCardKeys(const char* name) {
    static const auto keys = CardKeysOf<K>(
        name,
        {{"MultiplyPercentage", {[](K& card, ProxyContext&) { return ToLua(card.MultiplyPercentage()); }, nullptr}},
         {"MultiplyAmount", CardField<K>(&K::MultiplyAmount)}},
        Concat({"MultiplyPercentage", "FriendlyDescription", "CardID", "IsStoredInActiveOrders", "ActiveOrderDuration",
                "ActiveCardExpireBehavior", "Description", "MultiplyAmount"},
               kCommonTail),
        {"MultiplyAmount"});
    return keys;
}

const CardSettingKeys<CardGameDiplomacy>& DiplomacyCardKeys() {
    using K = CardGameDiplomacy;
    static const auto keys =
        CardKeysOf<K>("CardGameDiplomacy", {{"Duration", Duration<K>()}},
                      Concat({"FriendlyDescription", "ActiveOrderDuration", "CardID", "IsStoredInActiveOrders",
                              "ActiveCardExpireBehavior", "Description", "Duration"},
                             kCommonTail),
                      {"Duration"});
    return keys;
}

const CardSettingKeys<CardGameSanctions>& SanctionsCardKeys() {
    using K = CardGameSanctions;
    static const auto keys = CardKeysOf<K>(
        "CardGameSanctions",
        {{"PercentString", {[](K& card, ProxyContext&) { return ToLua(card.PercentString()); }, nullptr}},
         {"Duration", Duration<K>()},
         {"Percentage", CardField<K>(&K::Percentage)}},
        Concat({"PercentString", "FriendlyDescription", "ActiveOrderDuration", "CardID", "IsStoredInActiveOrders",
                "ActiveCardExpireBehavior", "Description", "Duration", "Percentage"},
               kCommonTail),
        {"Duration", "Percentage"});
    return keys;
}

template <class K>
const CardSettingKeys<K>& SightCardKeys(const char* name) {
    static const auto keys =
        CardKeysOf<K>(name, {{"Duration", Duration<K>()}},
                      Concat({"FriendlyDescription", "ActiveCardExpireBehavior", "ActiveOrderDuration", "CardID",
                              "IsStoredInActiveOrders", "Description", "Duration"},
                             kCommonTail),
                      {"Duration"});
    return keys;
}

template <class Use>
LuaValue DispatchCard(const std::shared_ptr<CardGame>& card, Use use) {
    const auto as = [&]<class K>(const CardSettingKeys<K>& keys) {
        return use(keys, std::static_pointer_cast<K>(card));
    };
    switch (card->ID.GetValue()) {
        case 1: return as(ReinforcementCardKeys());
        case 2: return as(SpyCardKeys());
        case 3: return as(MultiplyCardKeys<CardGameAbandon>("CardGameAbandon"));
        case 4: return as(PlainCardKeys<CardGameOrderPriority>("CardGameOrderPriority"));
        case 5: return as(PlainCardKeys<CardGameOrderDelay>("CardGameOrderDelay"));
        case 6: return as(PlainCardKeys<CardGameAirlift>("CardGameAirlift"));
        case 7: return as(PlainCardKeys<CardGameGift>("CardGameGift"));
        case 8: return as(DiplomacyCardKeys());
        case 9: return as(SanctionsCardKeys());
        case 10: return as(SightCardKeys<CardGameReconnaissance>("CardGameReconnaissance"));
        case 11: return as(SightCardKeys<CardGameSurveillance>("CardGameSurveillance"));
        case 12: return as(MultiplyCardKeys<CardGameBlockade>("CardGameBlockade"));
        case 13: return as(PlainCardKeys<CardGameBomb>("CardGameBomb"));
        default: throw std::logic_error(fmt::format("No handler for base type card {}", card->ID));
    }
}

// Custom scenarios.

const ProxyKeys<CustomScenarioTerritory>& ScenarioTerritoryKeys() {
    using T = CustomScenarioTerritory;
    static const auto keys =
        ProxyKeys<T>("CustomScenarioTerritory")
            .Field("TerritoryID", &T::TerritoryID)
            .Field("InitialArmies", &T::InitialArmies)
            .Field("Slot", &T::Slot)
            .Read("SpecialUnits",
                  [](T& territory, ProxyContext& context) -> LuaValue {
                      if (!territory.SpecialUnits) {
                          return LuaValue();
                      }
                      return ExportToLua_List(*territory.SpecialUnits,
                                              [&](const std::shared_ptr<const SpecialUnit>& unit) {
                                                  return ModProxyRO(unit, context.Script);
                                              });
                  })
            .WriteField("InitialArmies", &T::InitialArmies)
            .WriteField("Slot", &T::Slot)
            .Write("SpecialUnits", [](T& territory, const LuaValue& value, ProxyContext& context) {
                // Nil takes the list away; the game then places no units there.
                std::optional<std::vector<std::shared_ptr<const SpecialUnit>>> units;
                if (!IsNil(value)) {
                    ProxyCopies copies(context.Script, "SpecialUnit");
                    units = ImportFromLua_List<std::shared_ptr<const SpecialUnit>>(
                        value, [&](const LuaValue& unit) { return copies.Take<SpecialUnit>(unit); });
                }
                territory.SpecialUnits = std::move(units);
            });
    return keys;
}

const ProxyKeys<CustomScenario>& ScenarioKeys() {
    using S = CustomScenario;
    static const auto keys =
        ProxyKeys<S>("CustomScenario")
            .Read("Territories",
                  [](S& scenario, ProxyContext& context) {
                      const auto self = context.SelfAs<S>();
                      LuaScript& script = context.Script;
                      const bool readWrite = context.ReadWrite;
                      return ExportToLua_DictionaryViaMetatable(
                          script,
                          std::shared_ptr<const Dictionary<TerritoryIDType, CustomScenarioTerritory>>(
                              self, &scenario.Territories),
                          IntegerKey<TerritoryIDType>, [](TerritoryIDType id) { return ToLua(id); },
                          [self, &script, readWrite](const CustomScenarioTerritory& territory) {
                              const std::shared_ptr<CustomScenarioTerritory> child(
                                  self, const_cast<CustomScenarioTerritory*>(&territory));
                              return readWrite ? ScenarioTerritoryKeys().RW(child, script)
                                               : ScenarioTerritoryKeys().RO(child, script);
                          });
                  })
            .Read("SlotsAvailable", [](S& scenario, ProxyContext&) {
                return ExportToLua_List(scenario.SlotsAvailable(), [](SlotType slot) { return ToLua(slot); });
            });
    return keys;
}

// The map and the records that hang off it.

template <class Dict, class Value>
LuaValue MapDictionary(ProxyContext& context, const Dict& dict, Value value) {
    using Key = typename Dict::key_type;
    LuaScript& script = context.Script;
    const std::shared_ptr<void> owner = context.Self;
    return ExportToLua_DictionaryViaMetatable(
        script, std::shared_ptr<const Dict>(owner, &dict), IntegerKey<Key>, [](const Key& key) { return ToLua(key); },
        [owner, &script, value](const typename Dict::mapped_type& element) { return value(owner, element, script); });
}

template <class T, class Element>
std::shared_ptr<const Element> Child(const std::shared_ptr<void>& owner, const Element& element) {
    return std::shared_ptr<const Element>(owner, &element);
}

const ProxyKeys<TerritoryConnection>& ConnectionKeys() {
    static const auto keys = ProxyKeys<TerritoryConnection>("TerritoryConnection").Fields().ListWritable("Wrap");
    return keys;
}

const ProxyKeys<TerritoryDetails>& TerritoryDetailsKeys() {
    using T = TerritoryDetails;
    static const auto keys =
        ProxyKeys<T>("TerritoryDetails")
            .Field("ID")
            .Field("Name")
            .Read("ConnectedTo",
                  [](T& territory, ProxyContext& context) {
                      return MapDictionary(context, territory.ConnectedTo,
                                           [](const std::shared_ptr<void>& owner, const TerritoryConnection& connection,
                                              LuaScript& script) {
                                               return ConnectionKeys().RO(
                                                   std::shared_ptr<const TerritoryConnection>(owner, &connection),
                                                   script);
                                           });
                  })
            .Read("PartOfBonuses",
                  [](T& territory, ProxyContext&) {
                      return ExportToLua_List(territory.PartOfBonuses, [](BonusIDType id) { return ToLua(id); });
                  })
            .Field("MiddlePointX")
            .Field("MiddlePointY");
    static const auto listed = [] {
        auto copy = keys;
        for (const char* key : {"Name", "ConnectedTo", "PartOfBonuses", "MiddlePointX", "MiddlePointY"}) {
            copy = std::move(copy).ListWritable(key);
        }
        return copy;
    }();
    return listed;
}

const ProxyKeys<BonusDetails>& BonusKeys() {
    using B = BonusDetails;
    static const auto keys =
        ProxyKeys<B>("BonusDetails")
            .Field("ID")
            .Field("Name")
            .Field("Amount")
            .Read("Territories",
                  [](B& bonus, ProxyContext&) {
                      return ExportToLua_List(bonus.Territories, [](TerritoryIDType id) { return ToLua(id); });
                  })
            .Read("Color",
                  [](B& bonus, ProxyContext&) -> LuaValue {
                      // A colour that was stored as absent reads back empty: the bonus has none.
                      if (bonus.Color.empty()) {
                          return {};
                      }
                      return ExportToLua_List(
                          bonus.Color, [](auto byte) { return ExportToLua_Byte(static_cast<std::uint8_t>(byte)); });
                  })
            .ListWritable("Name")
            .ListWritable("Amount")
            .ListWritable("Territories")
            .ListWritable("Color");
    return keys;
}

const ProxyKeys<DistributionMode>& DistributionKeys() {
    static const auto keys = ProxyKeys<DistributionMode>("DistributionMode").Field("ID").Field("Name");
    return keys;
}

const ProxyKeys<MapFamily>& FamilyKeys() {
    using F = MapFamily;
    static const auto keys = [] {
        auto built =
            ProxyKeys<F>("MapFamily")
                .Field("ID")
                .Field("Name")
                .Field("Description")
                .Field("CreatedBy")
                .Field("CreatedOn")
                .Field("DateMadePublic")
                .Field("UnlockLevel")
                .Field("DateLastCleaned")
                .Read("Tags",
                      [](F& family, ProxyContext&) {
                          return ExportToLua_List(family.Tags, [](const std::string& tag) { return ToLua(tag); });
                      })
                .Field("LastModified");
        for (const char* key : {"Name", "Description", "CreatedBy", "CreatedOn", "DateMadePublic", "UnlockLevel",
                                "DateLastCleaned", "Tags", "LastModified"}) {
            built = std::move(built).ListWritable(key);
        }
        return built;
    }();
    return keys;
}

const ProxyKeys<MapDetails>& MapKeys() {
    using M = MapDetails;
    static const auto keys = [] {
        auto built =
            ProxyKeys<M>("MapDetails")
                .Read("IsBigMapFor3d", [](M& map, ProxyContext&) { return ToLua(map.IsBigMapFor3d()); })
                .Field("ID")
                .Read("Territories",
                      [](M& map, ProxyContext& context) {
                          return MapDictionary(context, map.Territories,
                                               [](const std::shared_ptr<void>& owner, const TerritoryDetails& territory,
                                                  LuaScript& script) {
                                                   return TerritoryDetailsKeys().RO(
                                                       std::shared_ptr<const TerritoryDetails>(owner, &territory),
                                                       script);
                                               });
                      })
                .Read("Bonuses",
                      [](M& map, ProxyContext& context) {
                          return MapDictionary(
                              context, map.Bonuses,
                              [](const std::shared_ptr<void>& owner, const BonusDetails& bonus, LuaScript& script) {
                                  return BonusKeys().RO(std::shared_ptr<const BonusDetails>(owner, &bonus), script);
                              });
                      })
                .Read("DistributionModes",
                      [](M& map, ProxyContext& context) {
                          return MapDictionary(
                              context, map.DistributionModes,
                              [](const std::shared_ptr<void>& owner, const DistributionMode& mode, LuaScript& script) {
                                  return DistributionKeys().RO(std::shared_ptr<const DistributionMode>(owner, &mode),
                                                               script);
                              });
                      })
                .Field("DefaultDistributionMode")
                .Field("CreatedOn")
                .Field("FamilyID")
                .Field("OverrideIsBigMapFor3d")
                .Read("FamilyForClient",
                      [](M& map, ProxyContext& context) -> LuaValue {
                          if (!map.FamilyForClient) {
                              return {};
                          }
                          return FamilyKeys().RO(
                              std::shared_ptr<const MapFamily>(context.SelfAs<M>(), &*map.FamilyForClient),
                              context.Script);
                      })
                .Field("LastModified");
        for (const char* key : {"Territories", "Bonuses", "DistributionModes", "DefaultDistributionMode", "CreatedOn",
                                "FamilyID", "OverrideIsBigMapFor3d", "FamilyForClient", "LastModified"}) {
            built = std::move(built).ListWritable(key);
        }
        return built;
    }();
    return keys;
}

const ProxyKeys<PlayerInfo2>& PlayerInfoKeys() {
    using P = PlayerInfo2;
    static const auto keys = [] {
        auto built = ProxyKeys<P>("PlayerInfo2")
                         .Field("Name")
                         .Field("Tag")
                         .Field("Level")
                         .Read("ClanOpt",
                               [](P& player, ProxyContext& context) -> LuaValue {
                                   if (!player.ClanOpt) {
                                       return {};
                                   }
                                   return ModProxyRO(
                                       std::shared_ptr<const ClanPlayerInfo>(context.SelfAs<P>(), &*player.ClanOpt),
                                       context.Script);
                               })
                         .Read("ColorOpt", [](P& player, ProxyContext& context) -> LuaValue {
                             return player.ColorOpt ? ModProxyRO(*player.ColorOpt, context.Script) : LuaValue();
                         });
        for (const char* key : {"Name", "Tag", "Level", "ClanOpt", "ColorOpt"}) {
            built = std::move(built).ListWritable(key);
        }
        return built;
    }();
    return keys;
}

// Settings.

using GS = GameSettings;

/// Reads and writes a member of the settings as it is, after the nil rule of its kind.
template <class Member, class Owner>
void SettingsField(ProxyKeys<GS>& keys, Dictionary<std::string, ProxyKeys<GS>::Set>& writers, const char* key,
                   Member Owner::*member, bool writable) {
    keys = std::move(keys).Field(key, member);
    if (writable) {
        writers[key] = [member](GS& settings, const LuaValue& value, ProxyContext&) {
            if constexpr (std::is_same_v<Member, NullableText>) {
                // Nil stores no text, which reads back as nil.
                settings.*member = IsNil(value) ? NullableText::Null() : NullableText(ImportFromLua_String(value));
            } else if constexpr (requires { typename Member::value_type; }) {
                settings.*member = FromLuaOpt<typename Member::value_type>(value);
            } else {
                settings.*member = FromLua<Member>(value);
            }
        };
    }
}

template <class E>
void EnumField(ProxyKeys<GS>& keys, Dictionary<std::string, ProxyKeys<GS>::Set>& writers, const char* key,
               E GameSettingsBase::*member, int lowest, int highest) {
    keys = std::move(keys).Field(key, member);
    writers[key] = [member, lowest, highest, key](GS& settings, const LuaValue& value, ProxyContext&) {
        const int number = FromLua<std::uint8_t>(value);
        // A number that names no member would fail the game later, far from the mod.
        if (number < lowest || number > highest) {
            Throw(fmt::format("{} is not a valid {}", number, key));
        }
        settings.*member = static_cast<E>(number);
    };
}

const ProxyKeys<GS>& SettingsKeys() {
    static const auto keys = [] {
        ProxyKeys<GS> built("GameSettings");
        Dictionary<std::string, ProxyKeys<GS>::Set> writers;
        const auto read = [&](const char* key, auto get) {
            built = std::move(built).Read(key, [get](GS& settings, ProxyContext&) { return ToLua(get(settings)); });
        };
        const auto field = [&](const char* key, auto member) { SettingsField(built, writers, key, member, false); };
        const auto writable = [&](const char* key, auto member) { SettingsField(built, writers, key, member, true); };

        field("Created", &GS::Created);
        field("StartedBy", &GS::StartedBy);
        field("TournamentID", &GS::TournamentID);
        field("LadderID", &GS::LadderID);
        field("IsQuickmatchGame", &GS::IsQuickmatchGame);
        field("MapTestingGame", &GS::MapTestingGame);
        field("TemplateIDUsed", &GS::TemplateIDUsed);
        field("BankingBootTimes", &GS::BankingBootTimes);
        field("IsArchived", &GS::IsArchived);
        read("MinimumVersionRequired",
             [](const GS& settings) { return static_cast<int>(settings.MinimumVersionRequired); });
        field("CoinEntryFee", &GS::CoinEntryFee);
        field("CoinPrize", &GS::CoinPrize);
        field("SinglePlayer", &GS::SinglePlayer);
        field("TemplateName", &GS::TemplateName);
        built = std::move(built).Read("StartedByInfo", [](GS& settings, ProxyContext& context) {
            return ModProxyRO(settings.StartedByInfo, context.Script);
        });
        field("MegaGame", &GS::MegaGame);
        built = std::move(built).Read("CustomScenario", [](GS& settings, ProxyContext& context) -> LuaValue {
            if (!settings.CustomScenario) {
                return {};
            }
            const std::shared_ptr<CustomScenario> scenario = settings.CustomScenario.Share();
            return context.ReadWrite ? ModProxyRW(scenario, context.Script)
                                     : ModProxyRO(std::shared_ptr<const CustomScenario>(scenario), context.Script);
        });
        field("MapID", &GS::MapID);
        built = std::move(built).Read("Cards", [](GS& settings, ProxyContext& context) {
            const auto self = context.SelfAs<GS>();
            LuaScript& script = context.Script;
            const bool readWrite = context.ReadWrite;
            return ExportToLua_DictionaryViaMetatable(
                script, std::shared_ptr<const CardGames>(self, &settings.Cards), IntegerKey<CardIDType>,
                [](CardIDType id) { return ToLua(id); },
                [&script, readWrite](const ClonePtr<CardGame>& card) -> LuaValue {
                    if (!card) {
                        return {};
                    }
                    const auto child = std::const_pointer_cast<CardGame>(card.Share());
                    return readWrite ? ModProxyRW(child, script)
                                     : ModProxyRO(std::shared_ptr<const CardGame>(child), script);
                });
        });
        built = std::move(built).Read("OverriddenBonuses", [](GS& settings, ProxyContext& context) {
            return ExportToLua_DictionaryViaMetatable(
                context.Script,
                std::shared_ptr<const Dictionary<BonusIDType, int>>(context.SelfAs<GS>(), &settings.OverriddenBonuses),
                IntegerKey<BonusIDType>, [](BonusIDType id) { return ToLua(id); },
                [](int amount) { return ToLua(amount); });
        });
        field("ClanWarTimeslotID", &GS::ClanWarTimeslotID);
        read("MultiPlayer", [](const GS& settings) { return settings.MultiPlayer(); });
        read("IsTournamentLadderQuickmatchOrClanWar",
             [](const GS& settings) { return settings.IsTournamentLadderQuickmatchOrClanWar(); });
        read("IsCoinsGame", [](const GS& settings) { return settings.IsCoinsGame(); });
        read("KillRatesAreModified", [](const GS& settings) { return settings.KillRatesAreModified(); });
        read("OneArmyMustStandGuardOneOrZero",
             [](const GS& settings) { return settings.OneArmyMustStandGuardOneOrZero(); });
        read("DirectBootTimeSummaryString", [](const GS& settings) { return settings.DirectBootTimeSummaryString(); });
        writable("AtStartDivideIntoTeamsOf", &GS::AtStartDivideIntoTeamsOf);
        read("AutoBootEnabled", [](const GS& settings) { return settings.AutoBootEnabled(); });
        read("HasAnySortOfFog", [](const GS& settings) { return settings.HasAnySortOfFog(); });
        read("ForceJoinTime", [](const GS& settings) { return settings.ForceJoinTime(); });
        read("AutoForceJoinTime", [](const GS& settings) { return settings.AutoForceJoinTime(); });
        read("HasSpecialUnits", [](const GS& settings) { return settings.HasSpecialUnits(); });
        read("CommerceGame", [](const GS& settings) { return settings.CommerceGame(); });
        writable("Name", &GS::Name);
        writable("PersonalMessage", &GS::PersonalMessage);
        writable("ArmyCap", &GS::ArmyCap);
        writable("AutomaticTerritoryDistribution", &GS::AutomaticTerritoryDistribution);
        writable("InitialPlayerArmiesPerTerritory", &GS::InitialPlayerArmiesPerTerritory);
        writable("InitialNonDistributionArmies", &GS::InitialNonDistributionArmies);
        writable("MinimumArmyBonus", &GS::MinimumArmyBonus);
        writable("BonusArmyPer", &GS::BonusArmyPer);
        EnumField(built, writers, "FogLevel", &GS::FogLevel, 1, 6);
        writable("DistributionModeID", &GS::DistributionModeID);
        writable("MultiAttack", &GS::MultiAttack);
        writable("LuckModifier", &GS::LuckModifier);
        writable("InitialNeutralsInDistribution", &GS::InitialNeutralsInDistribution);
        writable("LimitDistributionTerritories", &GS::LimitDistributionTerritories);
        writable("DirectBootTime", &GS::DirectBootTime);
        writable("AutoBootTime", &GS::AutoBootTime);
        writable("NumberOfWastelands", &GS::NumberOfWastelands);
        writable("WastelandSize", &GS::WastelandSize);
        writable("NumberOfCardsToReceiveEachTurn", &GS::NumberOfCardsToReceiveEachTurn);
        writable("OffenseKillRate", &GS::OffenseKillRate);
        writable("DefenseKillRate", &GS::DefenseKillRate);
        writable("MaxCardsHold", &GS::MaxCardsHold);
        writable("CardHoldingsAndReceivesFogged", &GS::CardHoldingsAndReceivesFogged);
        writable("CardPlayingsFogged", &GS::CardPlayingsFogged);
        writable("RankedGame", &GS::RankedGame);
        writable("PrivateMessaging", &GS::PrivateMessaging);
        writable("InitialBank", &GS::InitialBank);
        writable("BootedPlayersTurnIntoAIs", &GS::BootedPlayersTurnIntoAIs);
        writable("SurrenderedPlayersTurnIntoAIs", &GS::SurrenderedPlayersTurnIntoAIs);
        writable("AIsSurrenderWhenOneHumanRemains", &GS::AIsSurrenderWhenOneHumanRemains);
        writable("InstantSurrender", &GS::InstantSurrender);
        writable("RealTimeGame", &GS::RealTimeGame);
        EnumField(built, writers, "MoveOrder", &GS::MoveOrder, 0, 2);
        writable("AllowVacations", &GS::AllowVacations);
        EnumField(built, writers, "RoundingMode", &GS::RoundingMode, 0, 1);
        writable("AllowPercentageAttacks", &GS::AllowPercentageAttacks);
        writable("AllowTransferOnly", &GS::AllowTransferOnly);
        writable("AllowAttackOnly", &GS::AllowAttackOnly);
        writable("TimesCanComeBackFromAI", &GS::TimesCanComeBackFromAI);
        writable("LocalDeployments", &GS::LocalDeployments);
        writable("NoSplit", &GS::NoSplit);
        writable("Commanders", &GS::Commanders);
        writable("OneArmyStandsGuard", &GS::OneArmyStandsGuard);
        writable("CommerceArmyCostMultiplier", &GS::CommerceArmyCostMultiplier);
        writable("CommerceCityBaseCost", &GS::CommerceCityBaseCost);

        writers["CustomScenario"] = [](GS& settings, const LuaValue& value, ProxyContext& context) {
            // The settings share the very scenario behind the proxy.
            settings.CustomScenario = ClonePtr<CustomScenario>(ProxyObject<CustomScenario>(context.Script, value));
        };
        writers["Cards"] = [](GS& settings, const LuaValue& value, ProxyContext& context) {
            CardGames cards;
            if (!IsNil(value)) {
                ProxyCopies copies(context.Script, "CardGame");
                for (auto& [id, card] : ImportFromLua_Dictionary<CardIDType, std::shared_ptr<CardGame>>(
                         value, IntegerKey<CardIDType>,
                         [&](const LuaValue& element) { return copies.Take<CardGame>(element); })) {
                    // Card rules read each entry as the kind of its key.
                    if (card->ID != id) {
                        Throw(fmt::format("Cards has the settings of card {} under the key {}", card->ID, id));
                    }
                    cards.emplace(id, ClonePtr<CardGame>(card));
                }
            }
            settings.Cards = std::move(cards);
        };
        writers["OverriddenBonuses"] = [](GS& settings, const LuaValue& value, ProxyContext&) {
            settings.OverriddenBonuses =
                IsNil(value) ? Dictionary<BonusIDType, int>()
                             : ImportFromLua_Dictionary<BonusIDType, int>(value, IntegerKey<BonusIDType>, FromLua<int>);
        };
        for (const char* key : {"CustomScenario",
                                "Cards",
                                "OverriddenBonuses",
                                "AtStartDivideIntoTeamsOf",
                                "Name",
                                "PersonalMessage",
                                "ArmyCap",
                                "AutomaticTerritoryDistribution",
                                "InitialPlayerArmiesPerTerritory",
                                "InitialNonDistributionArmies",
                                "MinimumArmyBonus",
                                "BonusArmyPer",
                                "FogLevel",
                                "DistributionModeID",
                                "MultiAttack",
                                "LuckModifier",
                                "InitialNeutralsInDistribution",
                                "LimitDistributionTerritories",
                                "DirectBootTime",
                                "AutoBootTime",
                                "NumberOfWastelands",
                                "WastelandSize",
                                "NumberOfCardsToReceiveEachTurn",
                                "OffenseKillRate",
                                "DefenseKillRate",
                                "MaxCardsHold",
                                "CardHoldingsAndReceivesFogged",
                                "CardPlayingsFogged",
                                "RankedGame",
                                "PrivateMessaging",
                                "InitialBank",
                                "BootedPlayersTurnIntoAIs",
                                "SurrenderedPlayersTurnIntoAIs",
                                "AIsSurrenderWhenOneHumanRemains",
                                "InstantSurrender",
                                "RealTimeGame",
                                "MoveOrder",
                                "AllowVacations",
                                "RoundingMode",
                                "AllowPercentageAttacks",
                                "AllowTransferOnly",
                                "AllowAttackOnly",
                                "TimesCanComeBackFromAI",
                                "LocalDeployments",
                                "NoSplit",
                                "Commanders",
                                "OneArmyStandsGuard",
                                "CommerceArmyCostMultiplier",
                                "CommerceCityBaseCost"}) {
            built = std::move(built).Write(key, writers.at(key));
        }
        return built;
    }();
    return keys;
}

template <class K>
LuaValue CardConstructor(LuaScript& script, std::span<const LuaValue> args, auto extra) {
    const auto arg = [&](std::size_t index) { return index < args.size() ? args[index] : LuaValue(); };
    auto card = std::make_shared<K>();
    card->NumPieces = FromLua<int>(arg(0));
    card->MinimumPiecesPerTurn = FromLua<int>(arg(1));
    card->Weight = FromLua<double>(arg(2));
    card->InitialPieces = FromLua<int>(arg(3));
    extra(*card, arg);
    return ModProxyRW(std::shared_ptr<CardGame>(std::move(card)), script);
}

template <class K>
ConstructorList CardCreate(int extraArgs, auto extra) {
    return {{"Create", 4 + extraArgs, [extra](LuaScript& script, std::span<const LuaValue> args) {
                 return CardConstructor<K>(script, args, extra);
             }}};
}

const auto kNoExtra = [](auto&, const auto&) {};

}  // namespace

LuaValue ModProxyRO(std::shared_ptr<const GameSettings> real, LuaScript& script) {
    return SettingsKeys().RO(std::move(real), script);
}

LuaValue ModProxyRW(std::shared_ptr<GameSettings> real, LuaScript& script) {
    return SettingsKeys().RW(std::move(real), script);
}

LuaValue ModProxyRO(std::shared_ptr<const CardGame> real, LuaScript& script) {
    if (!real) {
        return {};
    }
    return DispatchCard(std::const_pointer_cast<CardGame>(real), [&](const auto& keys, auto card) {
        return keys.RO(std::shared_ptr<const typename decltype(card)::element_type>(card), script);
    });
}

LuaValue ModProxyRW(std::shared_ptr<CardGame> real, LuaScript& script) {
    if (!real) {
        return {};
    }
    return DispatchCard(real, [&](const auto& keys, auto card) { return keys.RW(card, script); });
}

LuaValue ModProxyRO(std::shared_ptr<const CustomScenario> real, LuaScript& script) {
    return ScenarioKeys().RO(std::move(real), script);
}

LuaValue ModProxyRW(std::shared_ptr<CustomScenario> real, LuaScript& script) {
    return ScenarioKeys().RW(std::move(real), script);
}

LuaValue ModProxyRO(std::shared_ptr<const TerritoryDetails> real, LuaScript& script) {
    return TerritoryDetailsKeys().RO(std::move(real), script);
}

LuaValue ModProxyRO(std::shared_ptr<const BonusDetails> real, LuaScript& script) {
    return BonusKeys().RO(std::move(real), script);
}

LuaValue ModProxyRO(std::shared_ptr<const MapDetails> real, LuaScript& script) {
    return MapKeys().RO(std::move(real), script);
}

LuaValue ModProxyRO(std::shared_ptr<const PlayerInfo2> real, LuaScript& script) {
    return PlayerInfoKeys().RO(std::move(real), script);
}

void AddCardSettingsConstructors(Dictionary<std::string, ConstructorList>& table) {
    table["CardGameReinforcement"] =
        CardCreate<CardGameReinforcement>(3, [](CardGameReinforcement& card, const auto& arg) {
            const std::uint8_t mode = FromLua<std::uint8_t>(arg(4));
            if (mode > static_cast<std::uint8_t>(ReinforcementCardMode::ProgressiveByTurnNumber)) {
                Throw(fmt::format("{} is not a ReinforcementCardMode", mode));
            }
            card.Mode = static_cast<ReinforcementCardMode>(mode);
            card.ProgressivePercentage = FromLua<double>(arg(5));
            card.FixedArmies = FromLua<int>(arg(6));
        });
    table["CardGameSpy"] = CardCreate<CardGameSpy>(2, [](CardGameSpy& card, const auto& arg) {
        card.Duration = FromLua<int>(arg(4));
        card.CanSpyOnNeutral = FromLua<bool>(arg(5));
    });
    table["CardGameAbandon"] = CardCreate<CardGameAbandon>(
        1, [](CardGameAbandon& card, const auto& arg) { card.MultiplyAmount = FromLua<double>(arg(4)); });
    table["CardGameOrderPriority"] = CardCreate<CardGameOrderPriority>(0, kNoExtra);
    table["CardGameOrderDelay"] = CardCreate<CardGameOrderDelay>(0, kNoExtra);
    table["CardGameAirlift"] = CardCreate<CardGameAirlift>(0, kNoExtra);
    table["CardGameGift"] = CardCreate<CardGameGift>(0, kNoExtra);
    table["CardGameDiplomacy"] = CardCreate<CardGameDiplomacy>(
        1, [](CardGameDiplomacy& card, const auto& arg) { card.Duration = FromLua<int>(arg(4)); });
    table["CardGameSanctions"] = CardCreate<CardGameSanctions>(2, [](CardGameSanctions& card, const auto& arg) {
        card.Duration = FromLua<int>(arg(4));
        card.Percentage = FromLua<double>(arg(5));
    });
    table["CardGameReconnaissance"] = CardCreate<CardGameReconnaissance>(
        1, [](CardGameReconnaissance& card, const auto& arg) { card.Duration = FromLua<int>(arg(4)); });
    table["CardGameSurveillance"] = CardCreate<CardGameSurveillance>(
        1, [](CardGameSurveillance& card, const auto& arg) { card.Duration = FromLua<int>(arg(4)); });
    table["CardGameBlockade"] = CardCreate<CardGameBlockade>(
        1, [](CardGameBlockade& card, const auto& arg) { card.MultiplyAmount = FromLua<double>(arg(4)); });
    table["CardGameBomb"] = CardCreate<CardGameBomb>(0, kNoExtra);
}

}  // namespace quorvel::mods
