/*
 * Walks the Lua proxies of a hosted test game and compares the keys they expose with pinned lists.
 * Builder functions first fill settings, a standing and a list of orders, so that optional parts
 * hold something to read, and the test registers proxies for them as Lua globals. Walk queues the
 * names of those globals: it takes one, checks its keys if its kind (type plus RO or RW) is new,
 * reads its keys in Lua and queues the proxies found. Seen, KeyCounts and KeyLists collect what
 * was met. The roots must be registered before the walk runs, and the comparisons need the queue
 * to be empty.
 */
#include <deque>
#include <map>
#include <set>
#include <sstream>

#include <fmt/format.h>
#include <fmt/ranges.h>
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
#include "tests/support/authority/local_game.hpp"
#include "tests/support/model/builders.hpp"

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

// Builds the two-player game that Walk owns. The map gets its extra parts here because later steps
// only replace settings, orders and standings, so nothing else would give the walk a map family to
// find.
ServerGameSP Hosted() {
    MapDetails map = MapBuilder::Line(4).Bonus(1, 0, {3, 4});
    // A mode has to exist for the DistributionModes key to yield a proxy, and "DistributionMode
    // RO" is one of the kinds the test insists on.
    map.CreateDistributionMode(NormalDistribution{});
    // The family is optional, so emplace creates it and returns a reference on which the tag is
    // set. MapFamily has a pinned key list and a pinned count of 14, and both comparisons fail if
    // no such proxy is met.
    map.FamilyForClient.emplace().Tags = {"walk"};
    // The map is moved into the builder, so every change to it has to come before this line.
    const GameZk game = GameBuilder(std::move(map)).Player(1).Player(2);
    // The standing is built from the same game object that is hosted, which keeps its player and
    // territory IDs in step with the map and the players.
    return HostGame(game, StandingBuilder(game).Own(1, {1}, 5));
}

// Holds the game, the Lua state and the walk's records together. The token stores addresses that
// lead into this object's own Game, so a Walk has to stay where it was constructed: a copy would
// share the token and still point at the first one's game.
struct Walk {
    // Declared first, so it is constructed before the script and, as members are destroyed in
    // reverse order, outlives it.
    ServerGameSP Game;
    // Must stay above Script, whose initializer reads Token; members are initialized in
    // declaration order, whatever order a constructor lists them in.
    std::shared_ptr<ModToken> Token = std::make_shared<ModToken>();
    LuaScript Script{{.Token = Token}};
    // Names of Lua globals that hold proxies still to be visited. C++ keeps only the names; the
    // proxies themselves stay in the Lua state, where their globals keep them from being
    // collected.
    std::deque<std::string> Pending;
    // Kinds whose keys have been checked, written as the type, a space and RO or RW, for example
    // "Armies RO". The read-only and writable forms of one type are separate entries.
    std::set<std::string> Seen;
    // How many proxies of each kind have been taken from the queue, including those that were
    // skipped once the limit was passed.
    std::map<std::string, int> Visits;
    // Length of readableKeys with the four meta keys, by type alone. The RO and RW forms of a type
    // share one entry, so the form checked later overwrites the earlier one.
    std::map<std::string, std::size_t> KeyCounts;
    /// Each kind's readable keys without the meta keys, then its writable keys, in the order that mods see them.
    std::map<std::string, std::string> KeyLists;
    // Numbers the script chunks, so that the chunk name in an error message points to one
    // particular run.
    int Runs = 0;
    // One counter for both the "p" globals (single proxies) and the "c" globals (lists of
    // children). It only grows, so no name is used twice and a queued name keeps meaning the same
    // proxy.
    int Names = 0;

    // The helpers must be loaded before any other step, because List calls listOf and Visit calls
    // readAll. The token is filled in before the first script runs.
    Walk() : Game(Hosted()) {
        Token->Game = &Game;
        Token->Map = &Game.Map();
        Script.LoadScript(kHelpers, "helpers.lua");
    }

    // Publishes a proxy under a new global and queues its name; the first root becomes p1. Nothing
    // is read yet, so data behind the proxy may still be completed until Run() starts.
    void Root(const LuaValue& proxy) {
        const std::string name = "p" + std::to_string(++Names);
        Script.RegisterGlobalObject(name, proxy);
        Pending.push_back(name);
    }

    // Executes Lua code and turns a failure into its message, with an empty string for success.
    // Checks use this when the error text is itself the thing to test. Code that calls
    // Script.LoadScript directly instead lets the exception leave the test body.
    std::string Run(const std::string& code) {
        try {
            Script.LoadScript(code, "walk" + std::to_string(++Runs) + ".lua");
        } catch (const std::exception& error) {
            // The text may carry more than the bare message, such as the chunk name, which is why
            // callers look for a substring and do not compare the whole string.
            return error.what();
        }
        return "";
    }

    // Fetches one of a proxy's key lists in its Lua order. The name may be any Lua expression, as
    // it is pasted into the code; the key must not contain a single quote.
    std::vector<std::string> List(const std::string& name, const char* key) {
        // The helper copies the list with ipairs into a new plain table. The global "result" is
        // shared with Text and overwritten by each call, so it has to be imported before another
        // script runs.
        Script.LoadScript(fmt::format("result = listOf({}, '{}')", name, key),
                          "list" + std::to_string(++Runs) + ".lua");
        std::vector<std::string> keys;
        const LuaValue result = Script.GetGlobal("result");
        // Only the values matter: the keys of this table are the positions 1, 2, 3 and so on.
        // CheckKeys joins these strings into the pinned text, so their order must survive the
        // import.
        for (const auto& entry : ImportTable(result).Entries) {
            keys.push_back(ImportFromLua_String(entry.second));
        }
        return keys;
    }

    // Evaluates a Lua expression and returns it as text. Because of tostring, one helper serves
    // strings and booleans: a readonly flag arrives as "true" or "false".
    std::string Text(const std::string& expression) {
        Script.LoadScript("result = tostring(" + expression + ")", "text" + std::to_string(++Runs) + ".lua");
        return ImportFromLua_String(Script.GetGlobal("result"));
    }

    // Handles one queued proxy in a fixed order: find its kind, apply the limit, check the keys if
    // the kind is new, then read every key and queue the children. The proxy has to be reachable
    // through a global, since each step refers to it by name in a new chunk.
    void Visit(const std::string& name) {
        const std::string type = Text(name + ".proxyType");
        const bool readonly = Text(name + ".readonly") == "true";
        // Both forms need their own kind, because they refuse writes with different messages and
        // because a limit shared between them could let one form use up the visits of the other.
        const std::string kind = type + (readonly ? " RO" : " RW");
        // The keys of a kind are checked once; its children are followed for a few of its proxies.
        if (++Visits[kind] > 8) {
            return;
        }
        // The second member returned by insert is true only if the kind was not in the set yet, so
        // this both records the kind and picks the first proxy of it for the key check.
        if (Seen.insert(kind).second) {
            CheckKeys(name, type, readonly);
        }
        const std::string children = "c" + std::to_string(++Names);
        // A read that raises an error shows up here as a failed expectation with the Lua message.
        // The helper recognizes a proxy by a rawget of its marker, which bypasses the metamethods,
        // and descends two levels into plain tables: it takes proxies directly inside a table, but
        // at most one from each table nested in that. A list may name the same proxy more than
        // once, and each entry then counts as a visit.
        EXPECT_EQ(Run(fmt::format("{} = readAll({})", children, name)), "") << type;
        const auto found = ImportTable(Script.GetGlobal(children));
        // Lua sequences start at 1, hence the inclusive upper bound. An empty list queues nothing,
        // which is how a branch of the walk ends.
        for (std::size_t index = 1; index <= found.size(); ++index) {
            // Each child gets a global of its own, so it can be addressed later in the same way as
            // a root. If the list was named c20 and holds two proxies, the scripts run are "p21 =
            // c20[1]" and "p22 = c20[2]".
            const std::string child = "p" + std::to_string(++Names);
            Script.LoadScript(fmt::format("{} = {}[{}]", child, children, index),
                              "child" + std::to_string(++Runs) + ".lua");
            Pending.push_back(child);
        }
    }

    // Records the key lists of one kind for the comparisons at the end of the test and checks at
    // once the rules that hold for all kinds: the meta keys come last, writable keys are readable
    // too, unknown keys raise an error, and writes are refused with the right message.
    void CheckKeys(const std::string& name, const std::string& type, bool readonly) {
        const auto readable = List(name, "readableKeys");
        const auto writable = List(name, "writableKeys");
        // The meta keys are counted here though KeyLists leaves them out. Armies, for instance,
        // has seven keys of its own, which gives the pinned count of 11.
        KeyCounts[type] = readable.size();
        // Cutting off the tail relies on the list having at least the four meta keys, as end() - 4
        // must not pass the beginning. A kind with no keys of its own joins to nothing on both
        // sides and is stored as just the separator with its two spaces, which is what the pinned
        // lines of the empty result types contain.
        KeyLists[type + (readonly ? " RO" : " RW")] =
            fmt::format("{} | {}", fmt::join(readable.begin(), readable.end() - 4, ","), fmt::join(writable, ","));
        // The position is tested as well as the names: the line above strips the last four entries
        // blindly, so meta keys in another place would put wrong names into KeyLists.
        EXPECT_EQ(std::vector<std::string>(readable.end() - 4, readable.end()),
                  (std::vector<std::string>{"proxyType", "readonly", "readableKeys", "writableKeys"}))
            << type;
        // A key that could be written but not read would be missed by the write loop below, which
        // goes through the readable keys only.
        for (const std::string& key : writable) {
            EXPECT_THAT(readable, testing::Contains(key)) << type << " lists " << key << " as writable only";
        }
        // Reading an unknown key has to fail with a message that names the key and the type; a
        // plain nil would leave Run with an empty string and fail the expectation. For an Armies
        // proxy the text must end its sentence with "for reading on Armies".
        EXPECT_THAT(Run(fmt::format("local v = {}.NoSuchKey", name)),
                    HasSubstr("Key NoSuchKey does not exist for reading on " + type));
        // The meta keys are part of this list, so the loop also tries to overwrite proxyType,
        // readonly and the two key lists themselves.
        for (const std::string& key : readable) {
            // Membership in writableKeys decides the outcome only for writable proxies; read-only
            // ones refuse regardless of it.
            const bool listed = std::ranges::find(writable, key) != writable.end();
            // Assigns the key its own current value, for example p3['ID'] = p3['ID'], so no value
            // of the right type has to be made up for each key. Lua evaluates the right side
            // first, so a failing read would appear as a different message and fail the match.
            const std::string write = fmt::format("{0}['{1}'] = {0}['{1}']", name, key);
            if (readonly) {
                // A read-only proxy refuses every key, even those in its writableKeys. IncomeMod
                // lists PlayerID as writable, yet the read-only form must answer "IncomeMod is not
                // writable (attempted to write to PlayerID)".
                EXPECT_THAT(Run(write),
                            HasSubstr(fmt::format("{} is not writable (attempted to write to {})", type, key)));
            } else if (!listed) {
                // On a writable proxy the message names the key first: for ID on TerritoryStanding
                // it is "Key ID is not writable on TerritoryStanding". Keys that are listed as
                // writable match neither branch, so this loop writes nothing to them.
                EXPECT_THAT(Run(write), HasSubstr(fmt::format("Key {} is not writable on {}", key, type)));
            }
        }
    }

    // Empties the queue, including the names that Visit appends while the loop runs. Taking from
    // the front visits all roots, in the order they were registered, before any child, so the
    // eight visits of a kind go first to the proxies nearest the roots.
    void Run() {
        while (!Pending.empty()) {
            // The name is copied because pop_front destroys the element, and Visit may then push
            // to the same deque.
            const std::string name = Pending.front();
            Pending.pop_front();
            Visit(name);
        }
    }
};

/// Settings with a card of every kind, a custom scenario and the player who started the game, linked to the game.
std::shared_ptr<GameSettings> LinkSettingsWithEverything(ServerGameSP& game) {
    // Works on a copy of the hosted settings. The caller gets the same object that is linked into
    // the game, so it can offer the settings for writing while the game's own proxy reaches them
    // read-only.
    auto settings = std::make_shared<GameSettings>(game.Settings());
    // The tokens 1 to 13 correspond to the thirteen CardGame kinds in the pinned lists. A new card
    // kind needs this bound raised, or the walk will not meet it here.
    for (std::uint8_t token = 1; token <= 13; ++token) {
        settings->Cards.emplace(CardIDType(token),
                                ClonePtr<CardGame>(std::shared_ptr<CardGame>(CardGame::CreateFromToken(token))));
    }
    // A scenario made from the game's own map gives the walk CustomScenario and, through its
    // Territories key, CustomScenarioTerritory proxies.
    settings->CustomScenario = ClonePtr<CustomScenario>(std::make_shared<CustomScenario>(game.Map()));
    auto starter = std::make_shared<PlayerInfo2>();
    starter->Name = "Ann";
    // Both optional members are filled so that the ClanOpt and ColorOpt keys yield proxies. An
    // empty optional has no object behind it, and among the pinned keys only ClanOpt names a clan.
    starter->ClanOpt = ClanPlayerInfo{};
    starter->ColorOpt = GameColor{};
    settings->StartedByInfo = starter;
    // Linked once the cards, scenario and starter are in place, so the game sees the complete
    // settings.
    game.Game.LinkSettings(settings);
    // A default seat is enough: the walk needs an object behind the OpenSeats key, whatever its
    // values are.
    game.Game.OpenSeats.push_back({});
    return settings;
}

/// The latest standing with every special unit, whole and partial cards, an active card and an income mod.
std::shared_ptr<GameStanding> StandingWithEverything(const ServerGameSP& game) {
    // Copies the current standing, so the additions below leave the hosted game alone until the
    // test installs the result as its latest standing.
    auto standing = std::make_shared<GameStanding>(*game.LatestTurnStanding);
    SpecialUnitList units;
    // The kinds 1 to 6 match the six special unit types in the pinned lists: Commander, Boss1 to
    // Boss4 and CustomSpecialUnit.
    for (int kind = 1; kind <= 6; ++kind) {
        units.push_back(SpecialUnit::CreateForScenario(static_cast<SpecialUnitKind>(kind)));
    }
    // The units are only reachable through the SpecialUnits key of Armies. Using at makes a
    // missing territory 1 an error, where operator[] on a map would add an entry.
    standing->Territories.at(Tid(1)).NumArmies = Armies(5, units);
    // A reference is needed here; with a copy the cards added below would never reach the
    // standing.
    PlayerCards& cards = standing->CardsOf(Pid(1));
    // The two whole cards have different instance types on purpose: one carries an army count and
    // exposes an Armies key, the other has only ID and CardID.
    cards.AddWholeCard(ReinforcementCardInstance::Create(3));
    cards.AddWholeCard(NoParameterCardInstance::Create(CardIDType(4)));
    // Pieces are stored apart from whole cards, as a number for each card type, and add no proxy
    // of their own; the entry makes the Pieces key return a table with content.
    cards.Pieces[CardIDType(2)] = 1;
    // The active card wraps an order, so its Card key leads the walk on to an order proxy.
    standing->ActiveCards.push_back({.ExpiresAfterTurn = 2, .Card = std::make_shared<GameOrderPlayCardSpy>()});
    // Without an entry the IncomeMods key of the standing would give an empty table and nothing to
    // follow.
    standing->AddIncomeMods(std::vector<IncomeMod>{{.PlayerID = Pid(1), .Mod = 3}});
    return standing;
}

/// One order of every kind with its result, and last an event that carries every optional part.
OrderList OrdersOfEveryKind(const GameStanding& standing) {
    // The test depends on positions in this list: it casts the result of the first order to an
    // attack/transfer result and the last order to an event. Both casts are unchecked, so neither
    // end may change without changing the test.
    OrderList orders;
    // Covers the same 24 tokens that the end of the test checks by name, so the two bounds have to
    // change together.
    for (std::uint8_t token = 1; token <= 24; ++token) {
        OrderPtr order = GameOrder::CreateFromToken(token);
        // The same token creates the order and its result, which pairs each order with the result
        // type of its own kind. The proxies of these results are reached through the ResultObj
        // key.
        order->ResultObj = GameOrderResult::CreateFromToken(token);
        // The updates are optional, so the list is created first and then gets a copy of territory
        // 1; that makes the StandingUpdates key lead to a proxy.
        order->StandingUpdates.emplace().push_back(standing.Territories.at(Tid(1)));
        // TryAs gives null for other kinds, so only the boss event enters the block. Its
        // ModifyTerritories key is the way to a read-only TerritoryModification, since the event
        // order exposes no key for its own modifications.
        if (auto* boss = order->TryAs<GameOrderBossEvent>()) {
            boss->ModifyTerritories.push_back({.TerritoryID = Tid(1)});
        }
        orders.push_back(order);
    }
    // The loop already adds an event, but one created from a bare token. This one is given a
    // territory change and an income mod, so that IncomeMods has an entry to follow.
    auto event = std::make_shared<GameOrderEvent>(Pid(0), "walk", std::nullopt,
                                                  std::vector<TerritoryModification>{{.TerritoryID = Tid(1)}},
                                                  std::nullopt, std::vector<IncomeMod>{{.PlayerID = Pid(1), .Mod = 1}});
    // RectangleVM has a pinned list and count, and JumpToActionSpotOpt is the key that leads to
    // one.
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

/// Every kind's keys as mods walk them: its readable keys without the meta keys, then its writable keys, each in the
/// order that `pairs` over `readableKeys` and `writableKeys` yields. Mods iterate these lists, so neither the names nor
/// their order may change when the tables are built otherwise.
constexpr const char* kKeyLists = R"(
ActiveCard RO: ExpiresAfterTurn,Card | ExpiresAfterTurn,Card
ActiveCardWoreOff RO: OccursInPhase,ResultsKnown,CanHaveCost,Card,PlayerID,ResultObj,StandingUpdates | Card,PlayerID,ResultObj,StandingUpdates
ActiveCardWoreOffResult RO:  | 
Armies RO: Fogged,NumArmies,ArmiesOrZero,SpecialUnits,IsEmpty,DefensePower,AttackPower | 
BonusDetails RO: ID,Name,Amount,Territories,Color | Name,Amount,Territories,Color
Boss1 RO: CombatOrder,Health,ID,OwnerID | Health,OwnerID
Boss2 RO: CombatOrder,Power,Stage,ID,OwnerID | Stage,OwnerID
Boss3 RO: CombatOrder,Power,Stage,ID,OwnerID | Stage,OwnerID
Boss4 RO: CombatOrder,Power,Health,ID,OwnerID | Health,OwnerID
CardGameAbandon RO: MultiplyPercentage,FriendlyDescription,CardID,IsStoredInActiveOrders,ActiveOrderDuration,ActiveCardExpireBehavior,Description,MultiplyAmount,ID,NumPieces,MinimumPiecesPerTurn,InitialPieces,Weight | MultiplyAmount,NumPieces,MinimumPiecesPerTurn,InitialPieces,Weight
CardGameAbandon RW: MultiplyPercentage,FriendlyDescription,CardID,IsStoredInActiveOrders,ActiveOrderDuration,ActiveCardExpireBehavior,Description,MultiplyAmount,ID,NumPieces,MinimumPiecesPerTurn,InitialPieces,Weight | MultiplyAmount,NumPieces,MinimumPiecesPerTurn,InitialPieces,Weight
CardGameAirlift RO: FriendlyDescription,CardID,IsStoredInActiveOrders,ActiveOrderDuration,ActiveCardExpireBehavior,Description,ID,NumPieces,MinimumPiecesPerTurn,InitialPieces,Weight | NumPieces,MinimumPiecesPerTurn,InitialPieces,Weight
CardGameAirlift RW: FriendlyDescription,CardID,IsStoredInActiveOrders,ActiveOrderDuration,ActiveCardExpireBehavior,Description,ID,NumPieces,MinimumPiecesPerTurn,InitialPieces,Weight | NumPieces,MinimumPiecesPerTurn,InitialPieces,Weight
CardGameBlockade RO: MultiplyPercentage,FriendlyDescription,CardID,IsStoredInActiveOrders,ActiveOrderDuration,ActiveCardExpireBehavior,Description,MultiplyAmount,ID,NumPieces,MinimumPiecesPerTurn,InitialPieces,Weight | MultiplyAmount,NumPieces,MinimumPiecesPerTurn,InitialPieces,Weight
CardGameBlockade RW: MultiplyPercentage,FriendlyDescription,CardID,IsStoredInActiveOrders,ActiveOrderDuration,ActiveCardExpireBehavior,Description,MultiplyAmount,ID,NumPieces,MinimumPiecesPerTurn,InitialPieces,Weight | MultiplyAmount,NumPieces,MinimumPiecesPerTurn,InitialPieces,Weight
CardGameBomb RO: FriendlyDescription,CardID,IsStoredInActiveOrders,ActiveOrderDuration,ActiveCardExpireBehavior,Description,ID,NumPieces,MinimumPiecesPerTurn,InitialPieces,Weight | NumPieces,MinimumPiecesPerTurn,InitialPieces,Weight
CardGameBomb RW: FriendlyDescription,CardID,IsStoredInActiveOrders,ActiveOrderDuration,ActiveCardExpireBehavior,Description,ID,NumPieces,MinimumPiecesPerTurn,InitialPieces,Weight | NumPieces,MinimumPiecesPerTurn,InitialPieces,Weight
CardGameDiplomacy RO: FriendlyDescription,ActiveOrderDuration,CardID,IsStoredInActiveOrders,ActiveCardExpireBehavior,Description,Duration,ID,NumPieces,MinimumPiecesPerTurn,InitialPieces,Weight | Duration,NumPieces,MinimumPiecesPerTurn,InitialPieces,Weight
CardGameDiplomacy RW: FriendlyDescription,ActiveOrderDuration,CardID,IsStoredInActiveOrders,ActiveCardExpireBehavior,Description,Duration,ID,NumPieces,MinimumPiecesPerTurn,InitialPieces,Weight | Duration,NumPieces,MinimumPiecesPerTurn,InitialPieces,Weight
CardGameGift RO: FriendlyDescription,CardID,IsStoredInActiveOrders,ActiveOrderDuration,ActiveCardExpireBehavior,Description,ID,NumPieces,MinimumPiecesPerTurn,InitialPieces,Weight | NumPieces,MinimumPiecesPerTurn,InitialPieces,Weight
CardGameGift RW: FriendlyDescription,CardID,IsStoredInActiveOrders,ActiveOrderDuration,ActiveCardExpireBehavior,Description,ID,NumPieces,MinimumPiecesPerTurn,InitialPieces,Weight | NumPieces,MinimumPiecesPerTurn,InitialPieces,Weight
CardGameOrderDelay RO: FriendlyDescription,CardID,IsStoredInActiveOrders,ActiveOrderDuration,ActiveCardExpireBehavior,Description,ID,NumPieces,MinimumPiecesPerTurn,InitialPieces,Weight | NumPieces,MinimumPiecesPerTurn,InitialPieces,Weight
CardGameOrderDelay RW: FriendlyDescription,CardID,IsStoredInActiveOrders,ActiveOrderDuration,ActiveCardExpireBehavior,Description,ID,NumPieces,MinimumPiecesPerTurn,InitialPieces,Weight | NumPieces,MinimumPiecesPerTurn,InitialPieces,Weight
CardGameOrderPriority RO: FriendlyDescription,CardID,IsStoredInActiveOrders,ActiveOrderDuration,ActiveCardExpireBehavior,Description,ID,NumPieces,MinimumPiecesPerTurn,InitialPieces,Weight | NumPieces,MinimumPiecesPerTurn,InitialPieces,Weight
CardGameOrderPriority RW: FriendlyDescription,CardID,IsStoredInActiveOrders,ActiveOrderDuration,ActiveCardExpireBehavior,Description,ID,NumPieces,MinimumPiecesPerTurn,InitialPieces,Weight | NumPieces,MinimumPiecesPerTurn,InitialPieces,Weight
CardGameReconnaissance RO: FriendlyDescription,ActiveCardExpireBehavior,ActiveOrderDuration,CardID,IsStoredInActiveOrders,Description,Duration,ID,NumPieces,MinimumPiecesPerTurn,InitialPieces,Weight | Duration,NumPieces,MinimumPiecesPerTurn,InitialPieces,Weight
CardGameReconnaissance RW: FriendlyDescription,ActiveCardExpireBehavior,ActiveOrderDuration,CardID,IsStoredInActiveOrders,Description,Duration,ID,NumPieces,MinimumPiecesPerTurn,InitialPieces,Weight | Duration,NumPieces,MinimumPiecesPerTurn,InitialPieces,Weight
CardGameReinforcement RO: FriendlyDescription,CardID,IsStoredInActiveOrders,ActiveOrderDuration,ActiveCardExpireBehavior,Description,Mode,FixedArmies,ProgressivePercentage,ID,NumPieces,MinimumPiecesPerTurn,InitialPieces,Weight | Mode,FixedArmies,ProgressivePercentage,NumPieces,MinimumPiecesPerTurn,InitialPieces,Weight
CardGameReinforcement RW: FriendlyDescription,CardID,IsStoredInActiveOrders,ActiveOrderDuration,ActiveCardExpireBehavior,Description,Mode,FixedArmies,ProgressivePercentage,ID,NumPieces,MinimumPiecesPerTurn,InitialPieces,Weight | Mode,FixedArmies,ProgressivePercentage,NumPieces,MinimumPiecesPerTurn,InitialPieces,Weight
CardGameSanctions RO: PercentString,FriendlyDescription,ActiveOrderDuration,CardID,IsStoredInActiveOrders,ActiveCardExpireBehavior,Description,Duration,Percentage,ID,NumPieces,MinimumPiecesPerTurn,InitialPieces,Weight | Duration,Percentage,NumPieces,MinimumPiecesPerTurn,InitialPieces,Weight
CardGameSanctions RW: PercentString,FriendlyDescription,ActiveOrderDuration,CardID,IsStoredInActiveOrders,ActiveCardExpireBehavior,Description,Duration,Percentage,ID,NumPieces,MinimumPiecesPerTurn,InitialPieces,Weight | Duration,Percentage,NumPieces,MinimumPiecesPerTurn,InitialPieces,Weight
CardGameSpy RO: FriendlyDescription,ActiveCardExpireBehavior,ActiveOrderDuration,CardID,IsStoredInActiveOrders,Description,Duration,CanSpyOnNeutral,ID,NumPieces,MinimumPiecesPerTurn,InitialPieces,Weight | Duration,CanSpyOnNeutral,NumPieces,MinimumPiecesPerTurn,InitialPieces,Weight
CardGameSpy RW: FriendlyDescription,ActiveCardExpireBehavior,ActiveOrderDuration,CardID,IsStoredInActiveOrders,Description,Duration,CanSpyOnNeutral,ID,NumPieces,MinimumPiecesPerTurn,InitialPieces,Weight | Duration,CanSpyOnNeutral,NumPieces,MinimumPiecesPerTurn,InitialPieces,Weight
CardGameSurveillance RO: FriendlyDescription,ActiveCardExpireBehavior,ActiveOrderDuration,CardID,IsStoredInActiveOrders,Description,Duration,ID,NumPieces,MinimumPiecesPerTurn,InitialPieces,Weight | Duration,NumPieces,MinimumPiecesPerTurn,InitialPieces,Weight
CardGameSurveillance RW: FriendlyDescription,ActiveCardExpireBehavior,ActiveOrderDuration,CardID,IsStoredInActiveOrders,Description,Duration,ID,NumPieces,MinimumPiecesPerTurn,InitialPieces,Weight | Duration,NumPieces,MinimumPiecesPerTurn,InitialPieces,Weight
ClanPlayerInfo RO: ClanID,Name,IconIncre | ClanID,Name,IconIncre
Commander RO: CombatOrder,ID,OwnerID | OwnerID
CustomScenario RO: Territories,SlotsAvailable | 
CustomScenario RW: Territories,SlotsAvailable | 
CustomScenarioTerritory RO: TerritoryID,InitialArmies,Slot,SpecialUnits | InitialArmies,Slot,SpecialUnits
CustomScenarioTerritory RW: TerritoryID,InitialArmies,Slot,SpecialUnits | InitialArmies,Slot,SpecialUnits
CustomSpecialUnit RO: Name,IncludeABeforeName,AttackPower,DefensePower,AttackPowerPercentage,DefensePowerPercentage,CombatOrder,DamageToKill,DamageAbsorbedWhenAttacked,CanBeGiftedWithGiftCard,CanBeTransferredToTeammate,CanBeAirliftedToSelf,CanBeAirliftedToTeammate,IsVisibleToAllPlayers,TextOverHeadOpt,ImageFilename,ModData,ModID,Health,ID,OwnerID | ModID,Health,OwnerID
CustomSpecialUnitBuilder RW: Name,Health,IncludeABeforeName,AttackPower,DefensePower,AttackPowerPercentage,DefensePowerPercentage,CombatOrder,DamageToKill,DamageAbsorbedWhenAttacked,CanBeGiftedWithGiftCard,CanBeTransferredToTeammate,CanBeAirliftedToSelf,CanBeAirliftedToTeammate,IsVisibleToAllPlayers,TextOverHeadOpt,ImageFilename,ModData,OwnerID | Name,Health,IncludeABeforeName,AttackPower,DefensePower,AttackPowerPercentage,DefensePowerPercentage,CombatOrder,DamageToKill,DamageAbsorbedWhenAttacked,CanBeGiftedWithGiftCard,CanBeTransferredToTeammate,CanBeAirliftedToSelf,CanBeAirliftedToTeammate,IsVisibleToAllPlayers,TextOverHeadOpt,ImageFilename,ModData,OwnerID
DistributionMode RO: ID,Name | 
GameColor RO: A,R,G,B,HtmlColor,IntColor,Name,Texture,OrderBy,IsReservedColor,IsBaseColor,Index | Index
GameOpenSeat RO: Team,Slot,OpenSeatID | Team,Slot,OpenSeatID
GameOrderAttackTransfer RO: OccursInPhase,Result,ResultsKnown,CanHaveCost,From,To,AttackTransfer,AttackTeammates,ByPercent,NumArmies,PlayerID,ResultObj,StandingUpdates | From,To,AttackTransfer,AttackTeammates,ByPercent,NumArmies,PlayerID,ResultObj,StandingUpdates
GameOrderAttackTransferResult RO: IsAttack,IsSuccessful,IsNullified,AttackingArmiesKilled,DefendingArmiesKilled,ActualArmies,OffenseLuck,DefenseLuck,DamageToSpecialUnits | AttackingArmiesKilled,DefendingArmiesKilled,ActualArmies,OffenseLuck,DefenseLuck,DamageToSpecialUnits
GameOrderAttackTransferResult RW: IsAttack,IsSuccessful,IsNullified,AttackingArmiesKilled,DefendingArmiesKilled,ActualArmies,OffenseLuck,DefenseLuck,DamageToSpecialUnits | AttackingArmiesKilled,DefendingArmiesKilled,ActualArmies,OffenseLuck,DefenseLuck,DamageToSpecialUnits
GameOrderBossEvent RO: OccursInPhase,ResultsKnown,CanHaveCost,SpecialUnitID,BossIndex,ModifyTerritories,PlayerID,ResultObj,StandingUpdates | SpecialUnitID,BossIndex,ModifyTerritories,PlayerID,ResultObj,StandingUpdates
GameOrderBossEventResult RO:  | 
GameOrderCustom RO: OccursInPhase,CanHaveCost,ResultsKnown,Message,Payload,CostOpt,OccursInPhaseOpt,PlayerID,ResultObj,StandingUpdates | Message,Payload,CostOpt,OccursInPhaseOpt,PlayerID,ResultObj,StandingUpdates
GameOrderCustomResult RO:  | 
GameOrderDeploy RO: OccursInPhase,CanHaveCost,ResultsKnown,DeployOn,NumArmies,Free,PlayerID,ResultObj,StandingUpdates | DeployOn,NumArmies,Free,PlayerID,ResultObj,StandingUpdates
GameOrderDeployResult RO:  | 
GameOrderDiscard RO: OccursInPhase,ResultsKnown,CanHaveCost,CardInstanceID,PlayerID,ResultObj,StandingUpdates | CardInstanceID,PlayerID,ResultObj,StandingUpdates
GameOrderDiscardResult RO:  | 
GameOrderEvent RO: PlayerID,ModID,IncomeMods,AddResourceOpt,AddCardPiecesOpt,RemoveWholeCardsOpt,JumpToActionSpotOpt,OccursInPhase,TouchesCards,ResultsKnown,CanHaveCost,SetResourceOpt | IncomeMods,AddResourceOpt,AddCardPiecesOpt,RemoveWholeCardsOpt,JumpToActionSpotOpt,SetResourceOpt
GameOrderEvent RW: PlayerID,ModID,IncomeMods,AddResourceOpt,AddCardPiecesOpt,RemoveWholeCardsOpt,JumpToActionSpotOpt,OccursInPhase,TouchesCards,ResultsKnown,CanHaveCost,SetResourceOpt | IncomeMods,AddResourceOpt,AddCardPiecesOpt,RemoveWholeCardsOpt,JumpToActionSpotOpt,SetResourceOpt
GameOrderEventResult RO: CardInstancesCreated | 
GameOrderPlayCardAbandon RO: OccursInPhase,CardID,ResultsKnown,CanHaveCost,TargetTerritoryID,CardInstanceID,PlayerID,ResultObj,StandingUpdates | TargetTerritoryID,CardInstanceID,PlayerID,ResultObj,StandingUpdates
GameOrderPlayCardAbandonResult RO:  | 
GameOrderPlayCardAirlift RO: Armies,Result,OccursInPhase,CardID,ResultsKnown,CanHaveCost,FromTerritoryID,ToTerritoryID,CardInstanceID,PlayerID,ResultObj,StandingUpdates | Armies,FromTerritoryID,ToTerritoryID,CardInstanceID,PlayerID,ResultObj,StandingUpdates
GameOrderPlayCardAirliftResult RO: ActualArmies,ArmiesAirlifted | ActualArmies,ArmiesAirlifted
GameOrderPlayCardBlockade RO: OccursInPhase,CardID,ResultsKnown,CanHaveCost,TargetTerritoryID,CardInstanceID,PlayerID,ResultObj,StandingUpdates | TargetTerritoryID,CardInstanceID,PlayerID,ResultObj,StandingUpdates
GameOrderPlayCardBlockadeResult RO:  | 
GameOrderPlayCardBomb RO: OccursInPhase,CardID,ResultsKnown,CanHaveCost,TargetTerritoryID,CardInstanceID,PlayerID,ResultObj,StandingUpdates | TargetTerritoryID,CardInstanceID,PlayerID,ResultObj,StandingUpdates
GameOrderPlayCardBombResult RO:  | 
GameOrderPlayCardDiplomacy RO: OccursInPhase,CardID,ResultsKnown,CanHaveCost,PlayerOne,PlayerTwo,CardInstanceID,PlayerID,ResultObj,StandingUpdates | PlayerOne,PlayerTwo,CardInstanceID,PlayerID,ResultObj,StandingUpdates
GameOrderPlayCardDiplomacyResult RO:  | 
GameOrderPlayCardFogged RO: OccursInPhase,ResultsKnown,CanHaveCost,CardInstanceID,PlayerID,ResultObj,StandingUpdates | CardInstanceID,PlayerID,ResultObj,StandingUpdates
GameOrderPlayCardFoggedResult RO:  | 
GameOrderPlayCardGift RO: OccursInPhase,CardID,ResultsKnown,CanHaveCost,TerritoryID,GiftTo,CardInstanceID,PlayerID,ResultObj,StandingUpdates | TerritoryID,GiftTo,CardInstanceID,PlayerID,ResultObj,StandingUpdates
GameOrderPlayCardGiftResult RO:  | 
GameOrderPlayCardOrderDelay RO: OccursInPhase,CardID,ResultsKnown,CanHaveCost,CardInstanceID,PlayerID,ResultObj,StandingUpdates | CardInstanceID,PlayerID,ResultObj,StandingUpdates
GameOrderPlayCardOrderDelayResult RO:  | 
GameOrderPlayCardOrderPriority RO: OccursInPhase,CardID,ResultsKnown,CanHaveCost,CardInstanceID,PlayerID,ResultObj,StandingUpdates | CardInstanceID,PlayerID,ResultObj,StandingUpdates
GameOrderPlayCardOrderPriorityResult RO:  | 
GameOrderPlayCardReconnaissance RO: OccursInPhase,CardID,ResultsKnown,CanHaveCost,TargetTerritory,CardInstanceID,PlayerID,ResultObj,StandingUpdates | TargetTerritory,CardInstanceID,PlayerID,ResultObj,StandingUpdates
GameOrderPlayCardReconnaissanceResult RO:  | 
GameOrderPlayCardReinforcement RO: OccursInPhase,CardID,ResultsKnown,CanHaveCost,CardInstanceID,PlayerID,ResultObj,StandingUpdates | CardInstanceID,PlayerID,ResultObj,StandingUpdates
GameOrderPlayCardReinforcementResult RO:  | 
GameOrderPlayCardSanctions RO: OccursInPhase,CardID,ResultsKnown,CanHaveCost,SanctionedPlayerID,CardInstanceID,PlayerID,ResultObj,StandingUpdates | SanctionedPlayerID,CardInstanceID,PlayerID,ResultObj,StandingUpdates
GameOrderPlayCardSanctionsResult RO:  | 
GameOrderPlayCardSpy RO: OccursInPhase,CardID,ResultsKnown,CanHaveCost,TargetPlayerID,CardInstanceID,PlayerID,ResultObj,StandingUpdates | TargetPlayerID,CardInstanceID,PlayerID,ResultObj,StandingUpdates
GameOrderPlayCardSpyResult RO:  | 
GameOrderPlayCardSurveillance RO: OccursInPhase,CardID,ResultsKnown,CanHaveCost,TargetBonus,CardInstanceID,PlayerID,ResultObj,StandingUpdates | TargetBonus,CardInstanceID,PlayerID,ResultObj,StandingUpdates
GameOrderPlayCardSurveillanceResult RO:  | 
GameOrderPurchase RO: OccursInPhase,CanHaveCost,ResultsKnown,BuildCities,PlayerID,ResultObj,StandingUpdates | BuildCities,PlayerID,ResultObj,StandingUpdates
GameOrderPurchaseResult RO:  | 
GameOrderReceiveCard RO: OccursInPhase,ResultsKnown,CanHaveCost,CardIDs,InstancesCreated,PlayerID,ResultObj,StandingUpdates | CardIDs,InstancesCreated,PlayerID,ResultObj,StandingUpdates
GameOrderReceiveCardResult RO:  | 
GameOrderStateTransition RO: OccursInPhase,ResultsKnown,CanHaveCost,NewState,TurningIntoAI,TakingOverForAI,PlayerID,ResultObj,StandingUpdates | NewState,TurningIntoAI,TakingOverForAI,PlayerID,ResultObj,StandingUpdates
GameOrderStateTransitionResult RO:  | 
GamePlayer RO: IsAI,IsAIOrHumanTurnedIntoAI,ID,GamePlayerID,PlayerID,GameID,SpeedSamplesForBoot,TimeBanked,AIPlayerID,State,DateInvited,OrdersRevision,Team,PlayersAcceptedMySurrender,Color,ScenarioID,SpeedRecordBase,TurnSince,BootedBy,HasCommittedOrders,Surrendered,ColorLockedIn,WasOpenSeat,HumanTurnedIntoAI,SeenEndGameWindow,MutePublicChat,MuteTeamChat,BootedDuration,Slot,LastGameSpeed,TimesBooted,TimesComeBackFromAI,HighestTurnWatched,BegunFirstTurn,EndedFirstTurn,AutopilotUsedForNLCFirstTurn,HasUnCommitttedThisTurn | GamePlayerID,PlayerID,GameID,SpeedSamplesForBoot,TimeBanked,AIPlayerID,State,DateInvited,OrdersRevision,Team,PlayersAcceptedMySurrender,Color,ScenarioID,SpeedRecordBase,TurnSince,BootedBy,HasCommittedOrders,Surrendered,ColorLockedIn,WasOpenSeat,HumanTurnedIntoAI,SeenEndGameWindow,MutePublicChat,MuteTeamChat,BootedDuration,Slot,LastGameSpeed,TimesBooted,TimesComeBackFromAI,HighestTurnWatched,BegunFirstTurn,EndedFirstTurn,AutopilotUsedForNLCFirstTurn,HasUnCommitttedThisTurn
GameSettings RO: Created,StartedBy,TournamentID,LadderID,IsQuickmatchGame,MapTestingGame,TemplateIDUsed,BankingBootTimes,IsArchived,MinimumVersionRequired,CoinEntryFee,CoinPrize,SinglePlayer,TemplateName,StartedByInfo,MegaGame,CustomScenario,MapID,Cards,OverriddenBonuses,ClanWarTimeslotID,MultiPlayer,IsTournamentLadderQuickmatchOrClanWar,IsCoinsGame,KillRatesAreModified,OneArmyMustStandGuardOneOrZero,DirectBootTimeSummaryString,AtStartDivideIntoTeamsOf,AutoBootEnabled,HasAnySortOfFog,ForceJoinTime,AutoForceJoinTime,HasSpecialUnits,CommerceGame,Name,PersonalMessage,ArmyCap,AutomaticTerritoryDistribution,InitialPlayerArmiesPerTerritory,InitialNonDistributionArmies,MinimumArmyBonus,BonusArmyPer,FogLevel,DistributionModeID,MultiAttack,LuckModifier,InitialNeutralsInDistribution,LimitDistributionTerritories,DirectBootTime,AutoBootTime,NumberOfWastelands,WastelandSize,NumberOfCardsToReceiveEachTurn,OffenseKillRate,DefenseKillRate,MaxCardsHold,CardHoldingsAndReceivesFogged,CardPlayingsFogged,RankedGame,PrivateMessaging,InitialBank,BootedPlayersTurnIntoAIs,SurrenderedPlayersTurnIntoAIs,AIsSurrenderWhenOneHumanRemains,InstantSurrender,RealTimeGame,MoveOrder,AllowVacations,RoundingMode,AllowPercentageAttacks,AllowTransferOnly,AllowAttackOnly,TimesCanComeBackFromAI,LocalDeployments,NoSplit,Commanders,OneArmyStandsGuard,CommerceArmyCostMultiplier,CommerceCityBaseCost | CustomScenario,Cards,OverriddenBonuses,AtStartDivideIntoTeamsOf,Name,PersonalMessage,ArmyCap,AutomaticTerritoryDistribution,InitialPlayerArmiesPerTerritory,InitialNonDistributionArmies,MinimumArmyBonus,BonusArmyPer,FogLevel,DistributionModeID,MultiAttack,LuckModifier,InitialNeutralsInDistribution,LimitDistributionTerritories,DirectBootTime,AutoBootTime,NumberOfWastelands,WastelandSize,NumberOfCardsToReceiveEachTurn,OffenseKillRate,DefenseKillRate,MaxCardsHold,CardHoldingsAndReceivesFogged,CardPlayingsFogged,RankedGame,PrivateMessaging,InitialBank,BootedPlayersTurnIntoAIs,SurrenderedPlayersTurnIntoAIs,AIsSurrenderWhenOneHumanRemains,InstantSurrender,RealTimeGame,MoveOrder,AllowVacations,RoundingMode,AllowPercentageAttacks,AllowTransferOnly,AllowAttackOnly,TimesCanComeBackFromAI,LocalDeployments,NoSplit,Commanders,OneArmyStandsGuard,CommerceArmyCostMultiplier,CommerceCityBaseCost
GameSettings RW: Created,StartedBy,TournamentID,LadderID,IsQuickmatchGame,MapTestingGame,TemplateIDUsed,BankingBootTimes,IsArchived,MinimumVersionRequired,CoinEntryFee,CoinPrize,SinglePlayer,TemplateName,StartedByInfo,MegaGame,CustomScenario,MapID,Cards,OverriddenBonuses,ClanWarTimeslotID,MultiPlayer,IsTournamentLadderQuickmatchOrClanWar,IsCoinsGame,KillRatesAreModified,OneArmyMustStandGuardOneOrZero,DirectBootTimeSummaryString,AtStartDivideIntoTeamsOf,AutoBootEnabled,HasAnySortOfFog,ForceJoinTime,AutoForceJoinTime,HasSpecialUnits,CommerceGame,Name,PersonalMessage,ArmyCap,AutomaticTerritoryDistribution,InitialPlayerArmiesPerTerritory,InitialNonDistributionArmies,MinimumArmyBonus,BonusArmyPer,FogLevel,DistributionModeID,MultiAttack,LuckModifier,InitialNeutralsInDistribution,LimitDistributionTerritories,DirectBootTime,AutoBootTime,NumberOfWastelands,WastelandSize,NumberOfCardsToReceiveEachTurn,OffenseKillRate,DefenseKillRate,MaxCardsHold,CardHoldingsAndReceivesFogged,CardPlayingsFogged,RankedGame,PrivateMessaging,InitialBank,BootedPlayersTurnIntoAIs,SurrenderedPlayersTurnIntoAIs,AIsSurrenderWhenOneHumanRemains,InstantSurrender,RealTimeGame,MoveOrder,AllowVacations,RoundingMode,AllowPercentageAttacks,AllowTransferOnly,AllowAttackOnly,TimesCanComeBackFromAI,LocalDeployments,NoSplit,Commanders,OneArmyStandsGuard,CommerceArmyCostMultiplier,CommerceCityBaseCost | CustomScenario,Cards,OverriddenBonuses,AtStartDivideIntoTeamsOf,Name,PersonalMessage,ArmyCap,AutomaticTerritoryDistribution,InitialPlayerArmiesPerTerritory,InitialNonDistributionArmies,MinimumArmyBonus,BonusArmyPer,FogLevel,DistributionModeID,MultiAttack,LuckModifier,InitialNeutralsInDistribution,LimitDistributionTerritories,DirectBootTime,AutoBootTime,NumberOfWastelands,WastelandSize,NumberOfCardsToReceiveEachTurn,OffenseKillRate,DefenseKillRate,MaxCardsHold,CardHoldingsAndReceivesFogged,CardPlayingsFogged,RankedGame,PrivateMessaging,InitialBank,BootedPlayersTurnIntoAIs,SurrenderedPlayersTurnIntoAIs,AIsSurrenderWhenOneHumanRemains,InstantSurrender,RealTimeGame,MoveOrder,AllowVacations,RoundingMode,AllowPercentageAttacks,AllowTransferOnly,AllowAttackOnly,TimesCanComeBackFromAI,LocalDeployments,NoSplit,Commanders,OneArmyStandsGuard,CommerceArmyCostMultiplier,CommerceCityBaseCost
GameStanding RO: Territories,Cards,ActiveCards,Resources,IncomeMods | Cards
GameStanding RW: Territories,Cards,ActiveCards,Resources,IncomeMods | Cards
GameTurn RO: Orders,MoveOrder,TurnNumber,TurnTime | Orders,MoveOrder,TurnNumber,TurnTime
GameZk RO: TurnNumber,PlayingPlayers,IsUnevenTeamGame,NumberOfLogicalTurns,CanBeExportedToYouTube,ID,VotedToEndGame,State,Started,StartedDistribution,LastTurnTime,NumberOfTurns,OpenSeatExpirationDate,LastTurnRevision,Players,ServerTime,OpenSeats,MoveOrderOpt | VotedToEndGame,State,Started,StartedDistribution,LastTurnTime,NumberOfTurns,OpenSeatExpirationDate,LastTurnRevision,Players,ServerTime,OpenSeats,MoveOrderOpt
IncomeMod RO: PlayerID,Mod,Message,BonusID | PlayerID,Mod,Message,BonusID
MapDetails RO: IsBigMapFor3d,ID,Territories,Bonuses,DistributionModes,DefaultDistributionMode,CreatedOn,FamilyID,OverrideIsBigMapFor3d,FamilyForClient,LastModified | Territories,Bonuses,DistributionModes,DefaultDistributionMode,CreatedOn,FamilyID,OverrideIsBigMapFor3d,FamilyForClient,LastModified
MapFamily RO: ID,Name,Description,CreatedBy,CreatedOn,DateMadePublic,UnlockLevel,DateLastCleaned,Tags,LastModified | Name,Description,CreatedBy,CreatedOn,DateMadePublic,UnlockLevel,DateLastCleaned,Tags,LastModified
NoParameterCardInstance RO: ID,CardID | 
NoParameterCardInstance RW: ID,CardID | 
PendingStateTransition RO: PlayerID,NewState,TurningIntoAI,TakingOverForAI | PlayerID,NewState,TurningIntoAI,TakingOverForAI
PlayerCards RO: Pieces,WholeCards,PlayerID,IsEmpty,ID | Pieces,WholeCards
PlayerCards RW: Pieces,WholeCards,PlayerID,IsEmpty,ID | Pieces,WholeCards
PlayerInfo2 RO: Name,Tag,Level,ClanOpt,ColorOpt | Name,Tag,Level,ClanOpt,ColorOpt
RectangleVM RO: Top,Left,Right,Bottom | Top,Left,Right,Bottom
ReinforcementCardInstance RO: Armies,ID,CardID | Armies
ReinforcementCardInstance RW: Armies,ID,CardID | Armies
ServerGame RO: Settings,Game,TurnZeroStanding,LatestTurnStanding,DistributionStanding,ActiveTurnOrders,PendingStateTransitions,PendingOrdersOpt,ActiveTerritoryPicks,PreviousTurnStanding,PickOrder,CreatedByAPI,CyclicMoveOrder,CoinPrize,CoinCreationFee,RequiredPlayerCount,ModTimeouts,MegaGame | Settings,Game,TurnZeroStanding,LatestTurnStanding,DistributionStanding,ActiveTurnOrders,PendingStateTransitions,PendingOrdersOpt,ActiveTerritoryPicks,PreviousTurnStanding,PickOrder,CreatedByAPI,CyclicMoveOrder,CoinPrize,CoinCreationFee,RequiredPlayerCount,ModTimeouts,MegaGame
TerritoryConnection RO: ID,Wrap | Wrap
TerritoryDetails RO: ID,Name,ConnectedTo,PartOfBonuses,MiddlePointX,MiddlePointY | Name,ConnectedTo,PartOfBonuses,MiddlePointX,MiddlePointY
TerritoryModification RO: TerritoryID,SetOwnerOpt,SetArmiesTo,AddArmies,AddSpecialUnits,SetStructuresOpt,AddStructuresOpt,RemoveSpecialUnitsOpt | SetOwnerOpt,SetArmiesTo,AddArmies,AddSpecialUnits,SetStructuresOpt,AddStructuresOpt,RemoveSpecialUnitsOpt
TerritoryModification RW: TerritoryID,SetOwnerOpt,SetArmiesTo,AddArmies,AddSpecialUnits,SetStructuresOpt,AddStructuresOpt,RemoveSpecialUnitsOpt | SetOwnerOpt,SetArmiesTo,AddArmies,AddSpecialUnits,SetStructuresOpt,AddStructuresOpt,RemoveSpecialUnitsOpt
TerritoryStanding RO: FogLevel,IsNeutral,HasStructures,ID,OwnerPlayerID,NumArmies,Structures | OwnerPlayerID,NumArmies,Structures
TerritoryStanding RW: FogLevel,IsNeutral,HasStructures,ID,OwnerPlayerID,NumArmies,Structures | OwnerPlayerID,NumArmies,Structures
TestProxy2 RO: StringField | StringField
)";

// Runs in three stages: complete the game, register the roots and walk, then compare. The
// comparisons use the records of the finished walk, so one key list that changed shows up as one
// failed line and does not stop the rest.
TEST(ProxyWalk, ReadsEveryKeyOfEveryKindAndWritesOnlyTheListedOnes) {
    Walk walk;
    // A reference, as the proxies and the token must see the game that Walk owns and not a copy.
    ServerGameSP& game = walk.Game;
    const std::shared_ptr<GameSettings> settings = LinkSettingsWithEverything(game);
    const std::shared_ptr<GameStanding> standing = StandingWithEverything(game);
    // The orders take a copy of territory 1 from the standing, so the standing has to be complete
    // first. That copy then holds all six special units too.
    const OrderList orders = OrdersOfEveryKind(*standing);
    // Keeps the concrete type of the last order, so the same event can be registered below as a
    // writable root.
    const auto event = std::static_pointer_cast<GameOrderEvent>(orders.back());
    // Orders placed under player 1 make the ActiveTurnOrders key of the game lead to order
    // proxies.
    game.ActiveTurnOrders->insert_or_assign(Pid(1), orders);
    // One transition is enough for the walk to meet the PendingStateTransition kind.
    game.PendingStateTransitions->push_back({.PlayerID = Pid(1)});
    // Installs the enriched standing in the game, which shows it read-only, while the writable
    // root below is made from the shared pointer held here.
    game.LatestTurnStanding = ClonePtr<GameStanding>(standing);

    LuaScript& script = walk.Script;
    // Registered first, so the game is visited before the other roots and its children are queued
    // ahead of theirs.
    walk.Root(ModProxyRO(game, script));
    walk.Root(ModProxyRO(game.Game.SharedMap(), script));
    // Writable forms come from writable roots: the pinned RW entries for cards, the custom
    // scenario and its territories belong under this one.
    walk.Root(ModProxyRW(settings, script));
    // Does the same for the parts of a standing, whose territories, player cards and card
    // instances are pinned in both forms.
    walk.Root(ModProxyRW(standing, script));
    // None of the pinned keys refers to this type, so it can only be met as a root.
    walk.Root(ModProxyRO(std::make_shared<const TestProxy2>(TestProxy2{"walk"}), script));
    // The turn holds the complete list of orders, so its Orders key offers one order of each kind.
    // They do not compete for visits, as the limit counts each kind separately.
    walk.Root(ModProxyRO(std::make_shared<const GameTurn>(GameTurn{.Orders = orders}), script));
    // The static cast is correct only while token 1, the first order of the list, stands for an
    // attack/transfer.
    walk.Root(ModProxyRW(std::static_pointer_cast<GameOrderAttackTransferResult>(orders.front()->ResultObj), script));
    walk.Root(ModProxyRW(event, script));
    // The event proxy has no key for its result: mods meet it as the result of the order hook.
    walk.Root(ModProxyRO(std::shared_ptr<const GameOrderResult>(std::make_shared<GameOrderEventResult>()), script));
    // The modification met through the boss event is read-only, so the writable form needs a root.
    walk.Root(ModProxyRW(std::make_shared<TerritoryModification>(), script));
    // The builder is a type of its own beside CustomSpecialUnit: its list has keys such as Name
    // and CombatOrder on the writable side, where the finished unit allows only ModID, Health and
    // OwnerID.
    walk.Root(ModProxyRW(std::make_shared<CustomSpecialUnitBuilder>(CustomSpecialUnitBuilder::Create(Pid(1))), script));
    // The same six kinds as in the standing, here as roots. They are met even if the visits used
    // up by territories or armies keep the walk from the units on territory 1.
    for (int kind = 1; kind <= 6; ++kind) {
        walk.Root(ModProxyRO(
            std::shared_ptr<const SpecialUnit>(SpecialUnit::CreateForScenario(static_cast<SpecialUnitKind>(kind))),
            script));
    }
    // Selects the overload without arguments, which processes the queue; the other one executes a
    // piece of Lua code.
    walk.Run();

    // Guards the reach of the walk. A key that stops yielding proxies would raise no error, but
    // the kinds behind it would be missing from Seen.
    for (const std::string& kind : kEveryKind) {
        EXPECT_TRUE(walk.Seen.contains(kind)) << kind;
    }
    // For a type that was never met, operator[] adds a count of 0, so the comparison fails with
    // the type's name and does not throw.
    for (const auto& [type, count] : kKeyCounts) {
        EXPECT_EQ(walk.KeyCounts[type], count) << type;
    }
    std::map<std::string, std::string> pinned;
    std::istringstream lines(kKeyLists);
    // Splits each line at its first ": ". For "Commander RO: CombatOrder,ID,OwnerID | OwnerID" the
    // colon is at index 12, so the kind is the first 12 characters and the keys start at index 14.
    // The blank line at the start of the raw string has no colon and is skipped. Spaces at the end
    // of a line count: a kind without writable keys ends in "| ", and trimming that space breaks
    // the match.
    for (std::string line; std::getline(lines, line);) {
        if (const auto colon = line.find(": "); colon != std::string::npos) {
            // If a kind is listed twice, emplace keeps the first line and ignores the second.
            pinned.emplace(line.substr(0, colon), line.substr(colon + 2));
        }
    }
    // Compares names and order as one string. A pinned kind that the walk did not meet yields an
    // empty string and fails here, as even a kind without keys has the separator.
    for (const auto& [kind, keys] : pinned) {
        EXPECT_EQ(walk.KeyLists[kind], keys) << kind;
    }
    // The opposite direction: a kind that is met but not pinned fails, so a new proxy type cannot
    // appear without a line in the list. Empty entries added by operator[] in the loop above cause
    // no second failure, because their kinds are pinned.
    for (const auto& [kind, keys] : walk.KeyLists) {
        EXPECT_TRUE(pinned.contains(kind)) << kind << " has no pinned keys";
    }
    // Takes the names from the OrderKind values and not from the list above, so an order type
    // whose name changes is caught as well.
    for (std::uint8_t token = 1; token <= 24; ++token) {
        const std::string order(OrderTypeName(static_cast<OrderKind>(token)));
        EXPECT_TRUE(walk.Seen.contains(order + " RO")) << order;
        // Result types are expected to be named after their order: GameOrderDeploy needs
        // "GameOrderDeployResult RO". For the event, whose proxy has no ResultObj key, the
        // separate result root satisfies this.
        EXPECT_TRUE(walk.Seen.contains(order + "Result RO")) << order;
    }
}

}  // namespace
}  // namespace quorvel::mods
