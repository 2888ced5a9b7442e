/*
 * Plays local games with a Lua test mod installed and checks what its hooks may change: settings,
 * standings, fights, added and skipped orders, and stored data. The usual path is to build the
 * mod, host a game, play a turn and compare the standing, the turn's events or the lines that the
 * mod printed. A mod must exist before the game that uses it is started. A failing hook has to
 * leave the standing and the turn count as they were, and equal seeds and orders have to give
 * equal games.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "shared/authority/local/local_host.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/model/map/grid_map.hpp"
#include "shared/model/mods/mod.hpp"
#include "shared/model/orders/all_orders.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/mods/context/mod_context.hpp"
#include "shared/mods/host/lua_script.hpp"
#include "shared/singleplayer/saves/saved_spe_game.hpp"
#include "tests/shared/mods/lua_mod.hpp"
#include "tests/support/authority/local_game.hpp"
#include "tests/support/model/builders.hpp"

namespace quorvel::mods {
namespace {

using namespace quorvel::test;
using testing::ElementsAre;
using testing::HasSubstr;

// Shows the latest standing as owner:armies for one territory after another. The hosted game
// starts as "1:20 2:5 2:5 2:5", which means that player 1 has 20 armies on territory 1 and player
// 2 has 5 on each of the others.
std::string Owners(const ServerGame& game) {
    std::string shown;
    for (const auto& [id, territory] : game.LatestTurnStanding->Territories) {
        shown +=
            fmt::format("{}{}:{}", shown.empty() ? "" : " ", territory.OwnerPlayerID, territory.NumArmies.NumArmies());
    }
    return shown;
}

// Collects the messages of the event orders in the order they stand in the turn; other kinds of
// order are passed over.
std::vector<std::string> Events(const GameTurn& turn) {
    std::vector<std::string> messages;
    for (const OrderPtr& order : turn.Orders) {
        if (const auto* event = order->TryAs<GameOrderEvent>()) {
            messages.push_back(event->Message);
        }
    }
    return messages;
}

TEST(ModHooks, ChangeTheSettingsOfANewGame) {
    LuaMod mod("Server_Created.lua", R"(
function Server_Created(game, settings)
    settings.MaxCardsHold = 7
    settings.Name = 'Changed by a mod'
    settings.SurrenderedPlayersTurnIntoAIs = true
    kept = settings
    print(settings.readonly, game.Settings.readonly, game.Map.proxyType, #game.Map.readableKeys)
end)");
    GameTemplate rules = BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Default).Template();
    // The mod takes part in a game only if the game's rules list it, so a test that starts from a
    // template enters it here.
    rules.Mods[kModID] = {kModID};
    const ServerGameSP game = StartLocalGame(rules, CreateGridMap());
    EXPECT_EQ(game.Settings().MaxCardsHold, 7);
    EXPECT_EQ(game.Settings().Name, "Changed by a mod");
    // A local game never hands a human's seat to the AI.
    EXPECT_FALSE(game.Settings().SurrenderedPlayersTurnIntoAIs);
    // The settings handed to Server_Created can be written, while the same settings seen through
    // game.Settings are read-only. Lua's print joins its arguments with tabs.
    EXPECT_THAT(mod.Printed, ElementsAre("false\ttrue\tMapDetails\t15"));
}

// A dictionary that a mod reads is a view: written back as it was read, it changes nothing.
TEST(ModHooks, WriteBackWhatTheyReadUnchanged) {
    // The view reads from the very dictionary that is being assigned. A setter that emptied its
    // target before copying would lose all the cards, and the second count would be 0.
    LuaMod created("Server_Created.lua", R"(
function Server_Created(game, settings)
    local function count(view) local n = 0 for _ in pairs(view) do n = n + 1 end return n end
    local before = count(settings.Cards)
    settings.Cards = settings.Cards
    settings.OverriddenBonuses = settings.OverriddenBonuses
    print(before, count(settings.Cards))
end)");
    GameTemplate rules = BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Default).Template();
    rules.Mods[kModID] = {kModID};
    const std::size_t cards = rules.Cards.size();
    // Without cards the counts would agree at 0 and the test would prove nothing.
    ASSERT_GT(cards, 0u);
    const ServerGameSP game = StartLocalGame(rules, CreateGridMap());
    EXPECT_EQ(game.Settings().Cards.size(), cards);
    EXPECT_THAT(created.Printed, ElementsAre(fmt::format("{}\t{}", cards, cards)));
}

TEST(ModHooks, WriteBackATerritorysStructuresUnchanged) {
    LuaMod started("Server_StartGame.lua", R"(
function Server_StartGame(game, standing)
    local territory = standing.Territories[1]
    territory.Structures = {[Zk.StructureType.City] = 3}
    territory.Structures = territory.Structures
    print(territory.Structures[Zk.StructureType.City])
end)");
    GameTemplate rules = BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Default).Template();
    rules.Mods[kModID] = {kModID};
    // With automatic distribution there is no picking phase, so Server_StartGame runs while
    // StartLocalGame is still at work.
    rules.AutomaticTerritoryDistribution = true;
    const ServerGameSP game = StartLocalGame(rules, CreateGridMap());
    EXPECT_THAT(started.Printed, ElementsAre("3"));
}

TEST(ModHooks, RewriteAFightAndAddAnEvent) {
    LuaMod mod("Server_AdvanceTurn.lua", R"(
function Server_AdvanceTurn_Order(game, order, result, skip, addOrder)
    if order.proxyType == 'GameOrderAttackTransfer' and order.PlayerID == 1 then
        result.DefendingArmiesKilled = Zk.Armies.Create(0)
        result.AttackingArmiesKilled = Zk.Armies.Create(3)
    end
end
function Server_AdvanceTurn_End(game, addOrder)
    local mod = Zk.TerritoryModification.Create(4)
    mod.SetOwnerOpt = 1
    mod.SetArmiesTo = 9
    local event = Zk.GameOrderEvent.Create(0, 'A flood', nil, {mod})
    addOrder(event)
end)");
    ServerGameSP game = Hosted();
    const GameTurn& turn = PlayTurn(game, {Move(1, 1, 2, 20)});
    // The attack sends 20 armies. The hook sets the defenders' losses to 0 and the attackers' to
    // 3, so territory 1 keeps 17 and territory 2 still has its 5. The event then gives territory 4
    // to player 1 with 9 armies.
    EXPECT_EQ(Owners(game), "1:17 2:5 2:5 1:9");
    EXPECT_THAT(Events(turn), ElementsAre("A flood"));
    // The event was added in the turn's last hook, so it stands at the end. The mod never sets
    // ModID itself: the host stamps it.
    const auto& event = turn.Orders.back()->As<GameOrderEvent>();
    EXPECT_EQ(event.ModID, kModID);
}

// A mod's territory modification is the event's own until the event is added: what the mod writes to it after making
// the event reaches the event, and what it writes after adding it does not reach the turn.
TEST(ModHooks, AnEventTakesWhatItsModificationsBecomeUntilItIsAdded) {
    LuaMod mod("Server_AdvanceTurn.lua", R"(
function Server_AdvanceTurn_End(game, addOrder)
    local flood = Zk.TerritoryModification.Create(4)
    local event = Zk.GameOrderEvent.Create(0, 'A flood', nil, {flood, flood})
    flood.SetOwnerOpt = 1
    flood.SetArmiesTo = 9
    addOrder(event)
    flood.SetArmiesTo = 2
    local drought = Zk.TerritoryModification.Create(3)
    local later = Zk.GameOrderEvent.Create(0, 'A drought', nil, {drought})
    addOrder(later)
    drought.SetArmiesTo = 1
end)");
    ServerGameSP game = Hosted();
    const GameTurn& turn = PlayTurn(game, {});
    EXPECT_EQ(Owners(game), "1:20 2:5 2:5 1:9");
    EXPECT_THAT(Events(turn), ElementsAre("A flood", "A drought"));
    // The two events were added last, so the flood stands one before the end. The size is asserted
    // before the second modification is indexed.
    const auto& flood = turn.Orders.at(turn.Orders.size() - 2)->As<GameOrderEvent>();
    ASSERT_EQ(flood.TerritoryModifications.size(), 2u);
    EXPECT_EQ(flood.TerritoryModifications[1].SetArmiesTo, 9) << "one modification named twice is taken in twice";
    EXPECT_FALSE(turn.Orders.back()->As<GameOrderEvent>().TerritoryModifications.at(0).SetArmiesTo);
}

TEST(ModHooks, SkipOrdersAndAddOrdersThatGoWithThem) {
    // The last argument of addOrder says whether the new order shares the fate of the current one.
    // The event added with true vanishes when the move is skipped, and the one added with false
    // stays, even though skip is called after both.
    LuaMod mod("Server_AdvanceTurn.lua", R"(
function Server_AdvanceTurn_Order(game, order, result, skip, addOrder)
    if order.proxyType == 'GameOrderAttackTransfer' then
        addOrder(Zk.GameOrderEvent.Create(0, 'with the move', nil, nil), true)
        addOrder(Zk.GameOrderEvent.Create(0, 'always', nil, nil), false)
        skip(Zk.ModOrderControl.SkipAndSupressSkippedMessage)
    end
end)");
    ServerGameSP game = Hosted();
    const GameTurn& turn = PlayTurn(game, {Move(1, 1, 2, 20)});
    EXPECT_THAT(Events(turn), ElementsAre("always"));
    EXPECT_EQ(Owners(game), "1:20 2:5 2:5 2:5");
}

TEST(ModHooks, CannotMakeArmiesOutOfNothing) {
    LuaMod mod("Server_AdvanceTurn.lua", R"(
function Server_AdvanceTurn_Order(game, order, result)
    if order.proxyType == 'GameOrderAttackTransfer' then
        result.ActualArmies = Zk.Armies.Create(-50)
    end
end)");
    ServerGameSP game = Hosted();
    // Taken at its word, a move of -50 armies would leave the source with 5 + 50 = 55. The turn
    // must go through without an exception and without moving anything.
    PlayTurn(game, {Move(2, 2, 3, 5)});
    EXPECT_EQ(Owners(game), "1:20 2:5 2:5 2:5");
}

TEST(ModHooks, RefuseOrdersThatWouldFailTheTurnLater) {
    // These orders have to be refused while the mod's own call is running. Taken in unchecked,
    // they would break the turn after the hook had returned, when the cause is harder to name. The
    // last case passes an object that is no order at all.
    const std::pair<const char*, const char*> cases[] = {
        {"local m = Zk.TerritoryModification.Create(77) addOrder(Zk.GameOrderEvent.Create(0, 'x', nil, {m}))",
         "Territory 77 is not on the map"},
        {"local e = Zk.GameOrderEvent.Create(0, 'x') e.RemoveWholeCardsOpt = {[9] = NewGuid()} addOrder(e)",
         "9 is not a player in the game"},
        {"addOrder(Zk.GameOrderDeploy.Create(5, 1, 1))", "Saw 5"},
        {"addOrder(Zk.Armies.Create(1))", "Server_AdvanceTurn.lua:1: Armies cannot be used here"},
    };
    for (const auto& [code, message] : cases) {
        const std::string file = std::string("function Server_AdvanceTurn_Start(game, addOrder) ") + code + " end";
        LuaMod mod("Server_AdvanceTurn.lua", file.c_str());
        ServerGameSP game = Hosted();
        const std::string before = Owners(game);
        try {
            PlayTurn(game, {Move(1, 1, 2, 20)});
            ADD_FAILURE() << code;
        } catch (const std::exception& error) {
            EXPECT_THAT(error.what(), HasSubstr(message)) << code;
        }
        // The hook fails before the player's move counts for anything: neither the standing nor
        // the number of turns may change.
        EXPECT_EQ(Owners(game), before);
        EXPECT_EQ(game.Game.NumberOfTurns, 0);
    }
}

TEST(ModHooks, KeepTheirDataAndTheirGlobalsFromTurnToTurn) {
    // The global lives in the mod's interpreter, while PrivateGameData is stored with the game.
    // The third turn therefore prints 1 for the global but 3 for the data. The last number trails
    // the turn being played, because the hook runs before that turn is counted.
    LuaMod mod("Server_AdvanceTurn.lua", R"(
function Server_AdvanceTurn_End(game, addOrder)
    turns = (turns or 0) + 1
    local data = Mod.PrivateGameData
    data.turns = (data.turns or 0) + 1
    Mod.PrivateGameData = data
    print(turns, data.turns, game.ServerGame.Game.NumberOfTurns)
end)");
    ServerGameSP game = Hosted();
    PlayTurn(game);
    PlayTurn(game);
    // A new context starts without the globals, but with the stored data.
    game.ResetModContext();
    PlayTurn(game);
    EXPECT_THAT(mod.Printed, ElementsAre("1\t1\t0", "2\t2\t1", "1\t3\t2"));
}

TEST(ModHooks, EndHostileModsAndLeaveTheGameAsItWas) {
    // Endless loops, also inside a sort or a finalizer, pattern matching that explodes, oversized
    // texts, tables that contain themselves, forged proxies and calls to functions that reach
    // files or load code. Each must end the turn with an exception.
    const char* hostile[] = {
        "while true do end",
        "local t = {} for i = 1, 50 do t[i] = i end table.sort(t, function(a, b) while true do end end)",
        "setmetatable({}, {__gc = function() while true do end end})",
        "string.find(string.rep('a', 5000), string.rep('a-', 12) .. 'b')",
        "local s = string.rep('x', 2^31)",
        "local t = {} t.t = t Mod.PublicGameData = t",
        "setmetatable = function() while true do end end local x = game.ServerGame error(tostring(x))",
        "local f = {__proxyID = rawget(game.ServerGame, '__proxyID')} Zk.GameOrderEvent.Create(0, "
        "'x').JumpToActionSpotOpt = f",
        "local f = io.open('/etc/passwd')",
        "require('../../../../etc/passwd')",
        "local f = load('return 1')",
        // A file that requires itself, at its top.
        "end require('Server_AdvanceTurn') do",
    };
    for (const char* code : hostile) {
        // The code is placed between the head of the function and its closing end. The last entry
        // closes the function itself, so that its require runs at the top of the file, and its
        // trailing do takes the end that is added here.
        const std::string file = std::string("function Server_AdvanceTurn_Start(game, addOrder) ") + code + " end";
        LuaMod mod("Server_AdvanceTurn.lua", file.c_str());
        ServerGameSP game = Hosted();
        try {
            PlayTurn(game, {Move(1, 1, 2, 20)});
            ADD_FAILURE() << code;
        } catch (const std::exception&) {
        }
        // The kind of exception is left open above; what counts here is that the game stands as
        // before and can be played on.
        EXPECT_EQ(Owners(game), "1:20 2:5 2:5 2:5") << code;
        EXPECT_EQ(game.Game.NumberOfTurns, 0) << code;
        // A table that contains itself must not leave a half-written entry in the stored data.
        EXPECT_FALSE(game.Game.PublicModDataSerialized.contains(kModID)) << code;
    }
}

// The turn keeps a copy of every order that a mod adds: the copies count against the mod's memory while it does.
TEST(ModHooks, CountWhatTheTurnKeepsOfTheirOrdersAgainstTheirMemory) {
    // Each hook's copies are far within what one run may copy; together they are more than the mod may hold.
    LuaMod mod("Server_AdvanceTurn.lua", R"(
local payload = string.rep('p', 1000)
function AddCopies(addOrder)
    for i = 1, 2000 do addOrder(Zk.GameOrderCustom.Create(1, 'A copy', payload)) end
end
function Server_AdvanceTurn_Start(game, addOrder)
    local kilobyte = string.rep('x', 1024)
    big = {}
    for i = 1, 200 do big[i] = string.rep(kilobyte, 1024) end
    AddCopies(addOrder)
end
function Server_AdvanceTurn_End(game, addOrder)
    AddCopies(addOrder)
end)");
    ServerGameSP game = Hosted();
    try {
        PlayTurn(game, {});
        ADD_FAILURE() << "the copies were kept uncounted";
    } catch (const std::exception& error) {
        // Past the mod's memory, the next copy is refused whichever bound it meets first.
        EXPECT_THAT(error.what(), testing::AnyOf(HasSubstr("Script ran out of memory in Server_AdvanceTurn_End"),
                                                 HasSubstr("The value is too large for the game to take")));
        // Each hook adds 2000 orders of 1000 characters, about 2 MB. The global big holds another
        // 200 MB from the first hook on, so the first hook still fits and the second has to be the
        // one that fails.
        EXPECT_THAT(error.what(), HasSubstr("Server_AdvanceTurn_End"));
    }
    EXPECT_EQ(game.Game.NumberOfTurns, 0);
}

// A game's creation and start, each run within its own budget, together take no more than a turn's hooks may.
TEST(ModHooks, BoundTheStartOfAGameAsATurnIsBound) {
    // The loop runs six times in all: in both files, in both hooks and in the two required files.
    // That makes 570 million steps, two loops for the creation and four for the start. Neither run
    // is stopped by itself, so only a count that spans both can refuse this.
    constexpr const char* kSpin = "for i = 1, 95e6 do end\n";
    LuaMod mod(ModCodeFiles{
        {"Server_Created.lua", {std::string(kSpin) + "function Server_Created(game, settings) " + kSpin + "end", ""}},
        {"Server_StartGame.lua",
         {std::string(kSpin) + "function Server_StartGame(game, standing) " + kSpin +
              "require('More') require('Most') end",
          ""}},
        {"More.lua", {kSpin, ""}},
        {"Most.lua", {kSpin, ""}}});
    GameTemplate rules = BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Default).Template();
    rules.Mods[kModID] = {kModID};
    rules.AutomaticTerritoryDistribution = true;
    try {
        StartLocalGame(rules, CreateGridMap());
        FAIL() << "the start ran uncounted";
    } catch (const std::exception& error) {
        EXPECT_THAT(error.what(), HasSubstr("it may use as the game starts"));
    }
}

/// Three turns of the same orders from the same seed, as the game then stands.
std::string PlayedThreeTurns(bool withMod) {
    // The seed and the clock are set up before the game is hosted and stay until it is written
    // out. A random draw or a time taken outside them would make two plays of the same orders
    // differ.
    const ScopedRandomSeed seed(11);
    const ManualClock clock;
    ServerGameSP game = Hosted(withMod);
    for (int turn = 0; turn < 3; ++turn) {
        PlayTurn(game, {Move(1, 1, 2, 10), Move(2, 3, 2, 4)});
    }
    // The whole saved form is compared and not just the standing, so a difference in orders,
    // events or stored data shows as well.
    return SerializeSPEGame::SerializeBody(game);
}

// Every seat and the server play a game from its seed and its orders alone: played twice, it ends the same, with a mod
// that decides by the order in which `pairs` walks its texts and its stored data, and by what `tostring` shows, and
// without one.
TEST(ModHooks, AGamePlayedTwiceFromTheSameSeedAndOrdersEndsTheSame) {
    // Each source of chance is turned into something the game records: the order of the walk and
    // the texts from tostring go into the message, and the random numbers choose territory 3 or 4
    // and 1 to 9 armies. The keys contain the turn number, so the stored table grows from turn to
    // turn.
    constexpr const char* kDecidesByOrder = R"(
function Server_AdvanceTurn_End(game, addOrder)
    local names, data = {}, Mod.PublicGameData
    for i = 1, 40 do names['name' .. i] = i data['kept' .. i .. game.Game.TurnNumber] = i end
    Mod.PublicGameData = data
    local walked = {}
    for name in pairs(names) do walked[#walked + 1] = name end
    for key in pairs(Mod.PublicGameData) do walked[#walked + 1] = key end
    local change = Zk.TerritoryModification.Create(2 + math.random(2))
    change.SetArmiesTo = math.random(9)
    addOrder(Zk.GameOrderEvent.Create(0, table.concat(walked, ' ', 1, 12) .. ' ' .. tostring({}) .. ' ' ..
        tostring(print), nil, {change}))
end)";
    const auto play = [](bool withMod) { return PlayedThreeTurns(withMod); };
    for (const bool withMod : {false, true}) {
        // The mod exists only in the second pass, and it stays in place for both plays of that
        // pass.
        std::optional<LuaMod> mod;
        if (withMod) {
            mod.emplace("Server_AdvanceTurn.lua", kDecidesByOrder);
        }
        const std::string first = play(withMod);
        EXPECT_EQ(play(withMod), first) << (withMod ? "with the mod" : "without a mod");
        if (withMod) {
            // tostring gives numbers counted from 1 in the order in which objects are first shown,
            // not memory addresses, which would differ between processes.
            EXPECT_THAT(first, HasSubstr("table: 0x00000001 function: 0x00000002"));
        }
    }
}

// A mod's tables and functions lie where its own interpreter put them, whatever else the process holds, so that a
// walk over keys that are tables or functions takes the same order on every seat and the server.
TEST(ModHooks, AGameWhoseModDecidesByTheOrderOfKeysThatAreTablesOrFunctionsEndsTheSameWhateverTheProcessHolds) {
    // The first value met decides the territory, 2 to 4, and the second decides the armies, so a
    // different walk changes the standing as well as the message.
    LuaMod mod("Server_AdvanceTurn.lua", R"(
function Server_AdvanceTurn_End(game, addOrder)
    local keyed = {}
    for i = 1, 12 do
        keyed[{i}] = i
        keyed[function() return i end] = 100 + i
    end
    local order = {}
    for _, value in pairs(keyed) do order[#order + 1] = value end
    local change = Zk.TerritoryModification.Create(2 + order[1] % 3)
    change.SetArmiesTo = order[2] % 50
    addOrder(Zk.GameOrderEvent.Create(0, table.concat(order, ' '), nil, {change}))
end)");
    const std::string first = PlayedThreeTurns(true);
    // What a seat's process holds besides the game differs from seat to seat.
    std::vector<std::unique_ptr<char[]>> held;
    // The 399 blocks, from 24 to 9576 bytes, are held while the second game is played. Its
    // allocations therefore land elsewhere than in the first game, and a walk that depended on
    // addresses would come out in another order.
    for (int bytes = 24; bytes < 24 * 400; bytes += 24) {
        held.push_back(std::make_unique<char[]>(bytes));
    }
    EXPECT_EQ(PlayedThreeTurns(true), first);
}

}  // namespace
}  // namespace quorvel::mods
