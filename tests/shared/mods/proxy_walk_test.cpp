#include <deque>
#include <map>
#include <set>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "shared/model/cards/card_game.hpp"
#include "shared/model/game/game_turn.hpp"
#include "shared/model/game/player_info2.hpp"
#include "shared/model/orders/all_orders.hpp"
#include "shared/model/settings/custom_scenario.hpp"
#include "shared/model/units/custom_special_unit.hpp"
#include "shared/mods/host/lua_conversion.hpp"
#include "shared/mods/host/lua_script.hpp"
#include "shared/mods/proxies/card_proxies.hpp"
#include "shared/mods/proxies/game_proxies.hpp"
#include "shared/mods/proxies/order_proxies.hpp"
#include "shared/mods/proxies/settings_proxies.hpp"
#include "shared/mods/proxies/state_proxies.hpp"
#include "shared/mods/proxies/unit_proxies.hpp"
#include "tests/support/model/builders.hpp"
#include "tests/support/server/local_game.hpp"

namespace quorvel::mods {
namespace {

using namespace quorvel::test;
using testing::HasSubstr;

// Reads every readable key of every proxy kind that it can reach, and checks that every other key refuses a write.
// It starts from one proxy of each root and follows the proxies that their keys yield.
constexpr const char* kHelpers = R"(
function listOf(p, key) local r = {} for i, k in ipairs(p[key]) do r[i] = k end return r end
function readAll(p)
    local found = {}
    local function take(v)
        if type(v) == 'table' and rawget(v, '__proxyID') then found[#found + 1] = v return true end
        return false
    end
    for _, k in ipairs(p.readableKeys) do
        local v = p[k]
        if type(v) == 'table' and not take(v) then
            for _, inner in pairs(v) do
                if not take(inner) and type(inner) == 'table' then
                    for _, deeper in pairs(inner) do if take(deeper) then break end end
                end
            end
            for _, inner in ipairs(v) do take(inner) end
        end
    end
    return found
end
)";

ServerGameSP Hosted() {
    MapDetails map = MapBuilder::Line(4).Bonus(1, 0, {3, 4});
    map.CreateDistributionMode(NormalDistribution{});
    map.FamilyForClient.emplace().Tags = {"walk"};
    const GameZk game = GameBuilder(std::move(map)).Player(1).Player(2);
    return HostGame(game, StandingBuilder(game).Own(1, {1}, 5));
}

struct Walk {
    ServerGameSP Game;
    std::shared_ptr<ModToken> Token = std::make_shared<ModToken>();
    LuaScript Script{{.Token = Token}};
    std::deque<std::string> Pending;
    std::set<std::string> Seen;
    std::map<std::string, int> Visits;
    std::map<std::string, std::size_t> KeyCounts;
    int Runs = 0;
    int Names = 0;

    Walk() : Game(Hosted()) {
        Token->Game = &Game;
        Token->Map = &Game.Map();
        Script.LoadScript(kHelpers, "helpers.lua");
    }

    void Root(const LuaValue& proxy) {
        const std::string name = "p" + std::to_string(++Names);
        Script.RegisterGlobalObject(name, proxy);
        Pending.push_back(name);
    }

    std::string Run(const std::string& code) {
        try {
            Script.LoadScript(code, "walk" + std::to_string(++Runs) + ".lua");
        } catch (const std::exception& error) {
            return error.what();
        }
        return "";
    }

    std::vector<std::string> List(const std::string& name, const char* key) {
        Script.LoadScript(fmt::format("result = listOf({}, '{}')", name, key),
                          "list" + std::to_string(++Runs) + ".lua");
        std::vector<std::string> keys;
        const LuaValue result = Script.GetGlobal("result");
        for (const auto& entry : ImportTable(result).Entries) {
            keys.push_back(ImportFromLua_String(entry.second));
        }
        return keys;
    }

    std::string Text(const std::string& expression) {
        Script.LoadScript("result = tostring(" + expression + ")", "text" + std::to_string(++Runs) + ".lua");
        return ImportFromLua_String(Script.GetGlobal("result"));
    }

    void Visit(const std::string& name) {
        const std::string type = Text(name + ".proxyType");
        const bool readonly = Text(name + ".readonly") == "true";
        const std::string kind = type + (readonly ? " RO" : " RW");
        // The keys of a kind are checked once; its children are followed for a few of its proxies.
        if (++Visits[kind] > 8) {
            return;
        }
        if (Seen.insert(kind).second) {
            CheckKeys(name, type, readonly);
        }
        const std::string children = "c" + std::to_string(++Names);
        EXPECT_EQ(Run(fmt::format("{} = readAll({})", children, name)), "") << type;
        const auto found = ImportTable(Script.GetGlobal(children));
        for (std::size_t index = 1; index <= found.size(); ++index) {
            const std::string child = "p" + std::to_string(++Names);
            Script.LoadScript(fmt::format("{} = {}[{}]", child, children, index),
                              "child" + std::to_string(++Runs) + ".lua");
            Pending.push_back(child);
        }
    }

    void CheckKeys(const std::string& name, const std::string& type, bool readonly) {
        const auto readable = List(name, "readableKeys");
        const auto writable = List(name, "writableKeys");
        KeyCounts[type] = readable.size();
        EXPECT_EQ(std::vector<std::string>(readable.end() - 4, readable.end()),
                  (std::vector<std::string>{"proxyType", "readonly", "readableKeys", "writableKeys"}))
            << type;
        for (const std::string& key : writable) {
            EXPECT_THAT(readable, testing::Contains(key)) << type << " lists " << key << " as writable only";
        }
        EXPECT_THAT(Run(fmt::format("local v = {}.NoSuchKey", name)),
                    HasSubstr("Key NoSuchKey does not exist for reading on " + type));
        for (const std::string& key : readable) {
            const bool listed = std::ranges::find(writable, key) != writable.end();
            const std::string write = fmt::format("{0}['{1}'] = {0}['{1}']", name, key);
            if (readonly) {
                EXPECT_THAT(Run(write),
                            HasSubstr(fmt::format("{} is not writable (attempted to write to {})", type, key)));
            } else if (!listed) {
                EXPECT_THAT(Run(write), HasSubstr(fmt::format("Key {} is not writable on {}", key, type)));
            }
        }
    }

    void Run() {
        while (!Pending.empty()) {
            const std::string name = Pending.front();
            Pending.pop_front();
            Visit(name);
        }
    }
};

/// Settings with a card of every kind, a custom scenario and the player who started the game, linked to the game.
std::shared_ptr<GameSettings> LinkSettingsWithEverything(ServerGameSP& game) {
    auto settings = std::make_shared<GameSettings>(game.Settings());
    for (std::uint8_t token = 1; token <= 13; ++token) {
        settings->Cards.emplace(CardIDType(token),
                                ClonePtr<CardGame>(std::shared_ptr<CardGame>(CardGame::CreateFromToken(token))));
    }
    settings->CustomScenario = ClonePtr<CustomScenario>(std::make_shared<CustomScenario>(game.Map()));
    auto starter = std::make_shared<PlayerInfo2>();
    starter->Name = "Ann";
    starter->ClanOpt = ClanPlayerInfo{};
    starter->ColorOpt = GameColor{};
    settings->StartedByInfo = starter;
    game.Game.LinkSettings(settings);
    game.Game.OpenSeats.push_back({});
    return settings;
}

/// The latest standing with every special unit, whole and partial cards, an active card and an income mod.
std::shared_ptr<GameStanding> StandingWithEverything(const ServerGameSP& game) {
    auto standing = std::make_shared<GameStanding>(*game.LatestTurnStanding);
    SpecialUnitList units;
    for (int kind = 1; kind <= 6; ++kind) {
        units.push_back(SpecialUnit::CreateForScenario(static_cast<SpecialUnitKind>(kind)));
    }
    standing->Territories.at(Tid(1)).NumArmies = Armies(5, units);
    PlayerCards& cards = standing->CardsOf(Pid(1));
    cards.AddWholeCard(ReinforcementCardInstance::Create(3));
    cards.AddWholeCard(NoParameterCardInstance::Create(CardIDType(4)));
    cards.Pieces[CardIDType(2)] = 1;
    standing->ActiveCards.push_back({.ExpiresAfterTurn = 2, .Card = std::make_shared<GameOrderPlayCardSpy>()});
    standing->AddIncomeMods(std::vector<IncomeMod>{{.PlayerID = Pid(1), .Mod = 3}});
    return standing;
}

/// One order of every kind with its result, and last an event that carries every optional part.
OrderList OrdersOfEveryKind(const GameStanding& standing) {
    OrderList orders;
    for (std::uint8_t token = 1; token <= 24; ++token) {
        OrderPtr order = GameOrder::CreateFromToken(token);
        order->ResultObj = GameOrderResult::CreateFromToken(token);
        order->StandingUpdates.emplace().push_back(standing.Territories.at(Tid(1)));
        if (auto* boss = order->TryAs<GameOrderBossEvent>()) {
            boss->ModifyTerritories.push_back({.TerritoryID = Tid(1)});
        }
        orders.push_back(order);
    }
    auto event = std::make_shared<GameOrderEvent>(Pid(0), "walk", std::nullopt,
                                                  std::vector<TerritoryModification>{{.TerritoryID = Tid(1)}},
                                                  std::nullopt, std::vector<IncomeMod>{{.PlayerID = Pid(1), .Mod = 1}});
    event->SetJumpToActionSpotOpt(RectangleVM{1, 2, 3, 4});
    orders.push_back(event);
    return orders;
}

/// Every kind that mods can meet, and both forms of those that can be written.
const std::vector<std::string> kEveryKind{"ServerGame RO",
                                          "GameSettings RO",
                                          "GameSettings RW",
                                          "GameZk RO",
                                          "GamePlayer RO",
                                          "GameColor RO",
                                          "GameOpenSeat RO",
                                          "MapDetails RO",
                                          "TerritoryDetails RO",
                                          "BonusDetails RO",
                                          "TerritoryConnection RO",
                                          "DistributionMode RO",
                                          "PlayerInfo2 RO",
                                          "ClanPlayerInfo RO",
                                          "CustomScenario RO",
                                          "CustomScenario RW",
                                          "CustomScenarioTerritory RO",
                                          "CustomScenarioTerritory RW",
                                          "GameStanding RO",
                                          "GameStanding RW",
                                          "TerritoryStanding RO",
                                          "TerritoryStanding RW",
                                          "Armies RO",
                                          "PlayerCards RO",
                                          "PlayerCards RW",
                                          "ReinforcementCardInstance RO",
                                          "ReinforcementCardInstance RW",
                                          "NoParameterCardInstance RO",
                                          "NoParameterCardInstance RW",
                                          "ActiveCard RO",
                                          "IncomeMod RO",
                                          "Commander RO",
                                          "Boss1 RO",
                                          "Boss2 RO",
                                          "Boss3 RO",
                                          "Boss4 RO",
                                          "CustomSpecialUnit RO",
                                          "CustomSpecialUnitBuilder RW",
                                          "PendingStateTransition RO",
                                          "GameTurn RO",
                                          "TestProxy2 RO",
                                          "GameOrderAttackTransferResult RO",
                                          "GameOrderAttackTransferResult RW",
                                          "GameOrderEvent RO",
                                          "GameOrderEvent RW",
                                          "TerritoryModification RO",
                                          "TerritoryModification RW",
                                          "RectangleVM RO",
                                          "CardGameReinforcement RO",
                                          "CardGameReinforcement RW",
                                          "CardGameSpy RW",
                                          "CardGameAbandon RW",
                                          "CardGameOrderPriority RW",
                                          "CardGameOrderDelay RW",
                                          "CardGameAirlift RW",
                                          "CardGameGift RW",
                                          "CardGameDiplomacy RW",
                                          "CardGameSanctions RW",
                                          "CardGameReconnaissance RW",
                                          "CardGameSurveillance RW",
                                          "CardGameBlockade RW",
                                          "CardGameBomb RW"};

/// The lengths of the key lists, meta keys included, as mods rely on them.
constexpr std::pair<const char*, std::size_t> kKeyCounts[] = {{"GameSettings", 83},
                                                              {"MapDetails", 15},
                                                              {"GameOrderAttackTransfer", 17},
                                                              {"GameOrderDeploy", 13},
                                                              {"GameOrderPurchase", 11},
                                                              {"GameOrderReceiveCard", 12},
                                                              {"GameOrderCustom", 14},
                                                              {"GameOrderPlayCardAirlift", 16},
                                                              {"GameOrderPlayCardGift", 14},
                                                              {"GameOrderPlayCardFogged", 11},
                                                              {"GameOrderEvent", 16},
                                                              {"GameOrderAttackTransferResult", 13},
                                                              {"GameOrderDeployResult", 4},
                                                              {"Armies", 11},
                                                              {"GameStanding", 9},
                                                              {"TerritoryStanding", 11},
                                                              {"CustomSpecialUnitBuilder", 23},
                                                              {"CustomSpecialUnit", 25},
                                                              {"Boss2", 9},
                                                              {"ServerGame", 22},
                                                              {"GameTurn", 8},
                                                              {"TerritoryModification", 12},
                                                              {"IncomeMod", 8},
                                                              {"RectangleVM", 8},
                                                              {"CardGameReinforcement", 18},
                                                              {"CardGameSpy", 17},
                                                              {"CardGameGift", 15},
                                                              {"CardGameSanctions", 18},
                                                              {"CustomScenario", 6},
                                                              {"CustomScenarioTerritory", 8},
                                                              {"PlayerCards", 9},
                                                              {"NoParameterCardInstance", 6},
                                                              {"ReinforcementCardInstance", 7},
                                                              {"GameZk", 22},
                                                              {"GamePlayer", 41},
                                                              {"GameColor", 16},
                                                              {"PlayerInfo2", 9},
                                                              {"MapFamily", 14}};

TEST(ProxyWalk, ReadsEveryKeyOfEveryKindAndWritesOnlyTheListedOnes) {
    Walk walk;
    ServerGameSP& game = walk.Game;
    const std::shared_ptr<GameSettings> settings = LinkSettingsWithEverything(game);
    const std::shared_ptr<GameStanding> standing = StandingWithEverything(game);
    const OrderList orders = OrdersOfEveryKind(*standing);
    const auto event = std::static_pointer_cast<GameOrderEvent>(orders.back());
    game.ActiveTurnOrders->insert_or_assign(Pid(1), orders);
    game.PendingStateTransitions->push_back({.PlayerID = Pid(1)});
    game.LatestTurnStanding = ClonePtr<GameStanding>(standing);

    LuaScript& script = walk.Script;
    walk.Root(ModProxyRO(game, script));
    walk.Root(ModProxyRO(game.Game.SharedMap(), script));
    walk.Root(ModProxyRW(settings, script));
    walk.Root(ModProxyRW(standing, script));
    walk.Root(ModProxyRO(std::make_shared<const TestProxy2>(TestProxy2{"walk"}), script));
    walk.Root(ModProxyRO(std::make_shared<const GameTurn>(GameTurn{.Orders = orders}), script));
    walk.Root(ModProxyRW(std::static_pointer_cast<GameOrderAttackTransferResult>(orders.front()->ResultObj), script));
    walk.Root(ModProxyRW(event, script));
    // The event proxy has no key for its result: mods meet it as the result of the order hook.
    walk.Root(ModProxyRO(std::shared_ptr<const GameOrderResult>(std::make_shared<GameOrderEventResult>()), script));
    walk.Root(ModProxyRW(std::make_shared<TerritoryModification>(), script));
    walk.Root(ModProxyRW(std::make_shared<CustomSpecialUnitBuilder>(CustomSpecialUnitBuilder::Create(Pid(1))), script));
    for (int kind = 1; kind <= 6; ++kind) {
        walk.Root(ModProxyRO(
            std::shared_ptr<const SpecialUnit>(SpecialUnit::CreateForScenario(static_cast<SpecialUnitKind>(kind))),
            script));
    }
    walk.Run();

    for (const std::string& kind : kEveryKind) {
        EXPECT_TRUE(walk.Seen.contains(kind)) << kind;
    }
    for (const auto& [type, count] : kKeyCounts) {
        EXPECT_EQ(walk.KeyCounts[type], count) << type;
    }
    for (std::uint8_t token = 1; token <= 24; ++token) {
        const std::string order(OrderTypeName(static_cast<OrderKind>(token)));
        EXPECT_TRUE(walk.Seen.contains(order + " RO")) << order;
        EXPECT_TRUE(walk.Seen.contains(order + "Result RO")) << order;
    }
}

}  // namespace
}  // namespace quorvel::mods
