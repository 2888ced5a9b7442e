/*
 * Runs mods and scripts that waste time or memory, misuse values or forge text, and checks that
 * they end in an error which names the mod, the line and the hook. Some tests drive a bare
 * interpreter through the Script helper, with small limits on instructions and memory; others play
 * a turn of a hosted game through TurnFailure, which returns the report of the mod's failure.
 * Several limits nest: one run, one mod in a turn, the game's mods together, and real time where
 * instructions are no measure. After a failed turn the number of turns must still be 0, and with a
 * mended mod the same game plays on.
 */
#include "tests/support/mods/hostile_mods.hpp"

#include <bit>
#include <chrono>
#include <iostream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "shared/authority/local/local_host.hpp"
#include "shared/foundation/core/lambda_disposal.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/model/map/grid_map.hpp"
#include "shared/model/mods/mod.hpp"
#include "shared/model/mods/mod_table.hpp"
#include "shared/model/mods/script_error.hpp"
#include "shared/model/orders/all_orders.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/mods/host/lua_script.hpp"
#include "tests/shared/mods/lua_mod.hpp"
#include "tests/support/authority/local_game.hpp"
#include "tests/support/model/builders.hpp"

// Mods that try to hurt the game: each must end in a clear error of its own, or be refused while the game goes on.
namespace quorvel::mods {
namespace {

using namespace quorvel::test;
using testing::HasSubstr;
using testing::Not;

// An interpreter with tight limits, 10 million instructions and 64 MB, so that a runaway script
// ends quickly. The callback holds a pointer to this object, so a Script must stay where it was
// built. Printed is declared before Lua and therefore outlives it.
struct Script {
    std::vector<std::string> Printed;
    LuaScript Lua{{.LinePrinted = [this](const std::string& line) { Printed.push_back(line); },
                   .InstructionLimit = 10'000'000,
                   .MemoryLimit = std::size_t{64} << 20}};

    /// The error that ends the code, or "finished".
    std::string Run(const std::string& code) {
        try {
            // The files are numbered so that an error tells which run it came from: the first is
            // hostile1.lua. Globals last from one run to the next, because the interpreter stays
            // the same.
            Lua.LoadScript(code, "hostile" + std::to_string(++_runs) + ".lua");
        } catch (const std::exception& error) {
            return error.what();
        }
        return "finished";
    }

private:
    int _runs = 0;
};

TEST(HostileMods, CompilingAFileEndsAtTheRunsDeadline) {
    // The compiler takes a time that grows with the square of a long chain of `or`: this file, of a megabyte, would
    // compile for most of a minute, with no instruction run at which to stop it.
    std::string chain = "local a = false\nlocal x = a";
    // Each term adds five bytes, so about 210,000 of them fill the megabyte.
    while (chain.size() < (std::size_t{1} << 20)) {
        chain += " or a";
    }
    Script script;
    const std::string error = script.Run(chain);
    // The message names the file twice: as the place of the error, and as what was being compiled
    // when the time ran out.
    EXPECT_THAT(error, testing::StartsWith("hostile1.lua: Script timed out after"));
    EXPECT_THAT(error, HasSubstr("while compiling hostile1.lua"));
    // The script goes on, and compiles what is short.
    EXPECT_EQ(script.Run("local a = false local x = a or a or 1"), "finished");
}

// The mod's assignment itself goes through, and the refusal comes when the game checks its
// settings. It must still be reported as the mod's failure, with the hook's name, or a player
// would take it for a fault in the game's own settings.
TEST(HostileMods, SettingsThatTheGameRefusesAfterAModMadeThemNameTheMod) {
    const std::pair<const char*, const char*> cases[] = {
        {"settings.Name = string.rep('x', 5000)", "StringTooLong"},
        {"settings.OverriddenBonuses = { [99999] = 5 }", "OverriddenBonusesInvalid"},
    };
    for (const auto& [change, refusal] : cases) {
        // The braces in the Lua code need no doubling, because the code is an argument of the
        // format and not part of it.
        LuaMod mod("Server_Created.lua",
                   fmt::format("function Server_Created(game, settings)\n    {}\nend", change).c_str());
        GameTemplate rules = BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Default).Template();
        rules.Mods[kModID] = {kModID};
        try {
            StartLocalGame(rules, CreateGridMap());
            ADD_FAILURE() << change;
        } catch (const ServerException& error) {
            EXPECT_EQ(error.ErrorType, ErrorTypes::ModFailed) << change;
            // With value_or, a report without extra information fails the match instead of
            // throwing inside the handler.
            EXPECT_THAT(error.ExtraInfo.value_or(""), HasSubstr("the mod \"Lua test mod\" has failed")) << change;
            EXPECT_THAT(error.ExtraInfo.value_or(""), HasSubstr(refusal)) << change;
            EXPECT_THAT(error.ExtraInfo.value_or(""), HasSubstr("Hook=Server_Created")) << change;
        }
    }
}

// The lines of text work go through 1 MB a hundred times, about 105 million bytes, in a few
// hundred instructions. Against a limit of 10 million they run out only if the library charges at
// least one instruction for about ten bytes.
TEST(HostileMods, LibraryCallsAreChargedByTheWorkTheyDo) {
    // Each of these takes few instructions but much work in C; each must use up its budget.
    const char* costly[] = {
        "local s = string.rep('x', 2^20) for i = 1, 100 do local t = s:upper() end",
        "local s = string.rep('x', 2^20) for i = 1, 100 do local t = s:lower() end",
        "local s = string.rep('x', 2^20) for i = 1, 100 do local t = s:reverse() end",
        "local s = string.rep('x', 2^20) for i = 1, 100 do local t = s .. 'y' end",
        "local s = string.rep('x', 2^20) for i = 1, 100 do local t = string.format('%s', s) end",
        "local s = string.rep('x', 2^20) for i = 1, 100 do local t = s:sub(2) end",
        "local s = string.rep('x', 2^20) for i = 1, 100 do local t = s:gsub('y', 'z') end",
        "local s = string.rep('x', 2^20) for i = 1, 100 do local t = s:find('y', 1, true) end",
        "local s = string.rep('x', 2^20) for i = 1, 100 do local t = string.contains(s, 'y') end",
        "for i = 1, 100 do local t = string.rep('x', 2^20) end",
        "local t = {} for i = 1, 2^16 do t[i] = 'x' end for i = 1, 1000 do local s = table.concat(t) end",
        "local t = {} for i = 1, 2^17 do t[i] = i end for i = 1, 10 do table.sort(t) end",
        "local t = {} for i = 1, 2^16 do t[i] = i end for i = 1, 1000 do table.insert(t, 1, 0) table.remove(t, 1) end",
        "local t = {} for i = 1, 2^16 do t[i] = i end for i = 1, 1000 do local a = select('#', table.unpack(t)) end",
        "for i = 1, 10 do collectgarbage('collect') end",
        "for i = 1, 10 do collectgarbage('step', 2^30) end",
        "local s = string.rep('x', 2^20) for i = 1, 100 do print(s) end",
    };
    for (const char* code : costly) {
        // A new interpreter for each case, so that the memory and garbage of one cannot decide how
        // the next one ends.
        Script script;
        EXPECT_THAT(script.Run(code), HasSubstr("Script timed out after")) << code;
    }
    // What a well-behaved mod does stays far within it.
    Script script;
    EXPECT_EQ(script.Run("local t = {} for i = 1, 1000 do t[#t + 1] = tostring(i):upper() .. ',' end "
                         "table.sort(t) local s = table.concat(t) collectgarbage('step')"),
              "finished");
}

// The games on different machines must agree on where a mod stops, so the limit has to depend on
// counted work and not on time. The loop also steps the garbage collector at every seventh pass,
// which brings the charge for collecting into the comparison.
TEST(HostileMods, TheSameModEndsAtTheSameStepOnEveryRun) {
    const std::string code =
        "n = 0 local s = string.rep('ab', 3000) while true do n = n + 1 "
        "local t = (s .. n):upper():rep(3) if n % 7 == 0 then collectgarbage('step', 64) end end";
    std::optional<double> first;
    for (int run = 0; run < 3; ++run) {
        Script script;
        EXPECT_THAT(script.Run(code), HasSubstr("Script timed out after"));
        // n is a global, so it can still be read after the error has ended the run. It tells how
        // many passes were begun.
        const double steps = std::get<double>(script.Lua.GetGlobal("n"));
        // In the first pass there is nothing to compare with, and value_or sets the count against
        // itself.
        EXPECT_EQ(steps, first.value_or(steps));
        first = steps;
    }
}

// There are three bounds: a long line is cut, a run may print a limited number of bytes, and a
// script has a total over its runs. Passing them is no error; the script goes on and the output is
// dropped.
TEST(HostileMods, PrintIsBoundedPerRunAndPerScriptAndCutsLongLines) {
    Script script;
    EXPECT_EQ(script.Run("print(string.rep('é', 10^6))"), "finished");
    ASSERT_EQ(script.Printed.size(), 1u);
    // The length is counted in UTF-16 units, where this letter takes one unit though it has two
    // bytes in UTF-8. The closing ellipsis is part of the length, and the cut never falls inside a
    // letter.
    EXPECT_EQ(Utf16Length(script.Printed[0]), LuaScript::PrintLineLength);
    EXPECT_TRUE(script.Printed[0].ends_with("é\u2026"));

    script.Printed.clear();
    EXPECT_EQ(script.Run("for i = 1, 10000 do print(string.rep('x', 1000)) end"), "finished");
    std::size_t bytes = 0;
    for (const std::string& line : script.Printed) {
        bytes += line.size();
    }
    // The run tries to print 10 MB. The 200 bytes on top leave room for the notice that the rest
    // is not shown.
    EXPECT_LE(bytes, LuaScript::PrintPerRun + 200);
    EXPECT_THAT(script.Printed.back(), HasSubstr("the rest of it is not shown"));

    // Run after run, the script's own bound holds.
    for (int run = 0; run < 30; ++run) {
        // Thirty runs of 100 KB come to about 3 MB, well past the total of 1024 KB, though each is
        // modest by itself.
        script.Run("for i = 1, 100 do print(string.rep('x', 1000)) end");
    }
    EXPECT_THAT(script.Printed.back(), HasSubstr("printed more than 1024 KB in this game"));
    const std::size_t lines = script.Printed.size();
    script.Run("print('more')");
    // Once the total is used up, not even another notice is added, or the notices themselves would
    // grow without bound.
    EXPECT_EQ(script.Printed.size(), lines);
}

// A call takes a little over 2 million instructions, far within the limit of 10 million for one
// run. The allowance of 20 million covers nine such calls, and the tenth goes past it because of
// what each call costs besides its loop.
TEST(HostileMods, AnAllowanceBoundsManyRunsTogether) {
    Script script;
    script.Run("function slow() for i = 1, 2 * 10^6 do end end");
    script.Lua.SetAllowance(20'000'000, "in one turn");
    int calls = 0;
    try {
        for (; calls < 100; ++calls) {
            // The counter rises after a call has returned, so it holds the number of calls that
            // finished.
            script.Lua.CallFunctionIfExists("slow", nullptr);
        }
    } catch (const ScriptTimeoutError& error) {
        EXPECT_THAT(error.what(), HasSubstr("may use in one turn"));
    }
    EXPECT_GT(calls, 1);
    EXPECT_LT(calls, 10);
    // A new allowance starts the count again.
    script.Lua.SetAllowance(20'000'000, "in one turn");
    EXPECT_NO_THROW(script.Lua.CallFunctionIfExists("slow", nullptr));
}

// A table that names its parts twice is small in Lua but doubles at each level when it is copied
// out. The size must therefore be checked during the copying, since a check on the finished copy
// would come after the memory was gone.
TEST(HostileMods, TablesThatShareTheirPartsAreRefusedWhileTheyAreCopied) {
    Script script;
    LuaValue taken;
    script.Lua.RegisterGlobalObject("take", MakeHostFunction<1>([&](const LuaValue& value) { taken = value; }));
    // Thirty levels, each holding the one below twice: a billion paths.
    EXPECT_THAT(script.Run("local t = {string.rep('x', 2^16)} for i = 1, 30 do t = {t, t} end take(t)"),
                HasSubstr("too large for the game to take"));
    // A text of 60 MB still fits under the interpreter's 64 MB, but not together with a copy.
    // Which bound is met first is left open.
    EXPECT_THAT(script.Run("take(string.rep('x', 60 * 2^20))"), Not(HasSubstr("finished")));

    // The stored form is measured as it is written, whatever the host holds.
    auto table = std::make_shared<const ModTable>(ModTable{{{1, 1}}});
    // Forty levels of sharing cost the host little memory, but written out they would be 2^40
    // leaves. The writer has to stop at its size limit on the way.
    for (int level = 0; level < 40; ++level) {
        table = std::make_shared<const ModTable>(ModTable{{{1, table}, {2, table}}});
    }
    EXPECT_THAT([&] { SerializeModTable("PublicModData", *table); },
                testing::ThrowsMessage<ScriptError>(HasSubstr("exceeded maximum size")));
}

// Lua's numbers are doubles, and 2^63 is one more than the largest 64-bit integer, while -2^63
// just fits. Converting or negating such a value carelessly overflows, and a range between the two
// edges must not be walked step by step.
TEST(HostileMods, IntegerArgumentsAreCheckedAtTheirEdges) {
    const char* edges[] = {
        "string.find('abc', 'b.', -2^63)",
        "string.find('abc', 'b', -2^63, true)",
        "string.match('abc', '.', 2^63)",
        "string.gsub('abc', '.', 'x', -2^63)",
        "string.gsub('abc', '.', 'x', 2^63)",
        "string.sub('abc', -2^63, 2^63)",
        "string.sub('abc', 1/0, -1/0)",
        "string.byte('abc', -2^63, 2^63)",
        "string.rep('a', -2^63)",
        "string.unicode('abc', -2^63, 2^63)",
        "table.concat({1, 2}, ',', 2^63, -2^63)",
        "table.unpack({1}, 2^63, -2^63)",
        "select(-2^31, 1, 2)",
        "math.ldexp(1, 2^63)",
        "bit32.lshift(1, 2^63)",
        "bit32.extract(1, 2^40, 2^40)",
        "string.format('%d', 2^62)",
        "table.insert({}, 2^63, 1)",
    };
    for (const char* code : edges) {
        Script script;
        const std::string outcome = script.Run(std::string("local a, b = ") + code);
        // An answer and an error are both fine here. What must not happen is a run that uses up
        // its budget by counting from one edge to the other.
        EXPECT_THAT(outcome, Not(HasSubstr("timed out"))) << code;
    }
    const char* refused[] = {
        "string.format('%d', 2^63)", "string.format('%d', 0/0)",     "string.format('%x', -1)",
        "string.format('%c', 2^40)", "string.sub('abc', 0/0)",       "string.char(2^63)",
        "string.rep('a', 0/0)",      "string.find('abc', 'b', 0/0)", "string.format('%5.2i', 1/0)",
    };
    for (const char* code : refused) {
        Script script;
        // These have no sensible integer or character at all, NaN among them, so the call has to
        // name the bad argument.
        EXPECT_THAT(script.Run(std::string("local a = ") + code), HasSubstr("bad argument")) << code;
    }
}

// Through a game: what each mod does, and what the player is told.

std::string HostileModsOwners(const ServerGame& game) {
    // Written as owner:armies for each territory, so that the standing before and after a failed
    // turn can be compared as one text.
    std::string shown;
    for (const auto& [id, territory] : game.LatestTurnStanding->Territories) {
        shown +=
            fmt::format("{}{}:{}", shown.empty() ? "" : " ", territory.OwnerPlayerID, territory.NumArmies.NumArmies());
    }
    return shown;
}

/// The report of the mod's failure in a turn, or nothing when the turn went on.
std::optional<std::string> TurnFailure(ServerGameSP& game) {
    // The move from territory 1 to 2 gives the turn an attack, which hooks that look for a
    // GameOrderAttackTransfer need. An empty result means that the turn was played. An exception
    // that is not a ServerException fails the test but is still returned, so that the caller's
    // checks can show its text.
    try {
        PlayTurn(game, {Move(1, 1, 2, 5)});
    } catch (const ServerException& error) {
        EXPECT_EQ(error.ErrorType, ErrorTypes::ModFailed) << error.what();
        return error.what();
    } catch (const std::exception& error) {
        ADD_FAILURE() << "Not reported as the mod's error: " << error.what();
        return error.what();
    }
    return std::nullopt;
}

TEST(HostileMods, TheTextsOfAModsUnitAreBounded) {
    // A unit is copied with every standing, order and turn that holds it: 24 units of 16 MB names held 1.5 GB.
    const std::pair<const char*, const char*> cases[] = {
        {"b.Name = string.rep('x', 1001)", "Name may be at most 1000 characters long, and is 1001"},
        {"b.TextOverHeadOpt = string.rep('x', 2^24)", "TextOverHeadOpt may be at most 1000 characters long"},
        {"b.ImageFilename = string.rep('x', 1001)", "ImageFilename may be at most 1000 characters long"},
        {"b.ModData = string.rep('x', 100001)", "ModData may be at most 100000 characters long"},
    };
    const auto failure = [](const std::string& code) {
        // The code stands on its own line inside the hook, with the builder b made just before it.
        // The cases break their limits in the assignment or not at all, so most of them never call
        // Build.
        LuaMod mod("Server_AdvanceTurn.lua", fmt::format("function Server_AdvanceTurn_Start(game, addOrder)\n"
                                                         "    local b = Zk.CustomSpecialUnitBuilder.Create(1) {}\n"
                                                         "end",
                                                         code)
                                                 .c_str());
        ServerGameSP game = Hosted();
        return TurnFailure(game);
    };
    for (const auto& [code, message] : cases) {
        const std::optional<std::string> report = failure(code);
        ASSERT_TRUE(report) << code;
        EXPECT_THAT(*report, HasSubstr(message)) << code;
    }
    // Texts of exactly 1000 and 100000 characters are taken, which shows that the limits include
    // their end value.
    EXPECT_EQ(failure("b.Name = string.rep('x', 1000) b.ModData = string.rep('x', 100000) b.Build()"), std::nullopt);
}

TEST(HostileMods, AListThatNamesOneObjectManyTimesIsCopiedAsManyTimes) {
    // A unit with 100,000 characters of data, named 1,000 times, is 100 MB of copies; so are 1,000 mentions of a
    // modification that holds 4 such units 250 times over.
    const char* const units =
        "local b = Zk.CustomSpecialUnitBuilder.Create(1) b.ModData = string.rep('x', 100000) local unit = b.Build() "
        "local units = {} for i = 1, 1000 do units[i] = unit end ";
    // Taken in full, 1000 mentions of a change with 4 units make 4000 copies of 100,000
    // characters, about 400 MB. The mod itself holds one unit and a few small tables, so the size
    // has to be added up for each mention and not for each object.
    const std::pair<std::string, const char*> cases[] = {
        {"local change = Zk.TerritoryModification.Create(1) change.AddSpecialUnits = {unit, unit, unit, unit} "
         "local changes = {} for i = 1, 1000 do changes[i] = change end "
         "Zk.GameOrderEvent.Create(1, 'copies', nil, changes)",
         "The list of TerritoryModification is too large for the game to take"},
        // The same modification made large only after the event was made of it, which takes it in when it is added.
        {"local change = Zk.TerritoryModification.Create(1) local changes = {} for i = 1, 1000 do changes[i] = change "
         "end local event = Zk.GameOrderEvent.Create(1, 'copies', nil, changes) "
         "change.AddSpecialUnits = {unit, unit, unit, unit} addOrder(event)",
         "The list of TerritoryModification is too large for the game to take"},
        {"Zk.Armies.Create(1, units)", "The list of SpecialUnit is too large for the game to take"},
        {"Zk.TerritoryModification.Create(1).AddSpecialUnits = units",
         "The list of SpecialUnit is too large for the game to take"},
        // Modifications of income of the longest message, 2^17 times: 74 MB.
        {"local m = Zk.IncomeMod.Create(1, 1, string.rep('x', 512)) local mods = {} "
         "for i = 1, 2^17 do mods[i] = m end Zk.GameOrderEvent.Create(1, 'x', nil, nil).IncomeMods = mods",
         "The list of IncomeMod is too large for the game to take"},
        {"Zk.IncomeMod.Create(1, 1, string.rep('x', 513))",
         "An income modification's message may be at most 512 characters long, and is 513"},
    };
    for (const auto& [code, message] : cases) {
        LuaMod mod("Server_AdvanceTurn.lua",
                   ("function Server_AdvanceTurn_Start(game, addOrder)\n" + (units + code) + "\nend").c_str());
        ServerGameSP game = Hosted();
        const std::optional<std::string> report = TurnFailure(game);
        ASSERT_TRUE(report) << code;
        EXPECT_THAT(*report, HasSubstr(message)) << code;
        EXPECT_THAT(*report, HasSubstr("Server_AdvanceTurn.lua:2:")) << code;
    }
}

// Refusals come from different places: the making of an order, the hand-over to addOrder, a write
// to a read-only view, the storing of mod data and the time limit. They must all reach the player
// in one form.
TEST(HostileMods, EveryRefusalNamesTheModItsLineAndTheHook) {
    const std::pair<const char*, const char*> cases[] = {
        {"addOrder(Zk.GameOrderAttackTransfer.Create(1, 1, 1, 3, false, Zk.Armies.Create(1), false))",
         "From and to are identical"},
        {"addOrder(Zk.Armies.Create(1))", "Armies cannot be used here"},
        {"game.ServerGame.LatestTurnStanding.Territories[1].NumArmies = Zk.Armies.Create(100001)", "is not writable"},
        {"Mod.PublicGameData = {f = print}", "Mod data can hold texts, numbers, Booleans and tables, not a function"},
        {"Mod.PublicGameData = {s = 'a\\1b'}", "cannot be stored in mod data"},
        {"local t = {1} for i = 1, 30 do t = {t, t} end Mod.PublicGameData = t", "too large for the game to take"},
        {"while true do end", "Script timed out after"},
    };
    for (const auto& [code, message] : cases) {
        const std::string file = std::string(
                                     "function Server_AdvanceTurn_Order(game, order, result, skip, addOrder)\n"
                                     "  if order.proxyType == 'GameOrderAttackTransfer' then\n    ") +
                                 code + "\n  end\nend";
        LuaMod mod("Server_AdvanceTurn.lua", file.c_str());
        ServerGameSP game = Hosted();
        // Taken before the turn, so that the same text can be demanded after the failure.
        const std::string before = HostileModsOwners(game);
        const std::optional<std::string> report = TurnFailure(game);
        ASSERT_TRUE(report) << code;
        EXPECT_THAT(*report, HasSubstr("Sorry, the mod \"Lua test mod\" has failed")) << code;
        EXPECT_THAT(*report, HasSubstr(message)) << code;
        EXPECT_THAT(*report, HasSubstr("Server_AdvanceTurn.lua:3:")) << code;
        EXPECT_THAT(*report, HasSubstr("Hook=Server_AdvanceTurn_Order")) << code;
        // The project's namespace would appear if the report showed the name of a C++ type or
        // function.
        EXPECT_THAT(*report, Not(HasSubstr("quorvel"))) << code;
        EXPECT_EQ(HostileModsOwners(game), before) << code;
    }
}

// The functions and results handed to a hook refer to the turn while that hook runs. A mod can
// store them in a global and use them later, in another call or in another hook, and by then they
// must refuse to work.
TEST(HostileMods, ValuesKeptPastTheirHookAreRefused) {
    const std::pair<const char*, const char*> cases[] = {
        {"function Server_AdvanceTurn_Order(game, order, result, skip, addOrder) "
         "  if keptAdd then keptAdd(Zk.GameOrderEvent.Create(0, 'late')) end keptAdd = addOrder end",
         "This function was given to Server_AdvanceTurn_Order"},
        {"function Server_AdvanceTurn_Order(game, order, result, skip) "
         "  if keptSkip then keptSkip(1) end keptSkip = skip end",
         "This function was given to Server_AdvanceTurn_Order"},
        {"function Server_AdvanceTurn_End(game, addOrder) if kept then kept(Zk.GameOrderEvent.Create(0, 'x')) end "
         "end function Server_AdvanceTurn_Start(game, addOrder) kept = addOrder end",
         "This function was given to Server_AdvanceTurn_Start"},
        {"function Server_AdvanceTurn_Order(game, order, result) "
         "  if keptResult then keptResult.DefendingArmiesKilled = Zk.Armies.Create(0) end "
         "  if result.IsAttack ~= nil then keptResult = result end end",
         "was given to Server_AdvanceTurn_Order"},
    };
    for (const auto& [code, message] : cases) {
        LuaMod mod("Server_AdvanceTurn.lua", code);
        ServerGameSP game = Hosted();
        std::optional<std::string> report = TurnFailure(game);
        // If the value is kept in one call and used in the next call of the same hook, a single
        // turn may be too short to show it. The interpreter keeps its globals, so a second turn
        // uses the value stored in the first.
        if (!report) {
            report = TurnFailure(game);
        }
        ASSERT_TRUE(report) << code;
        EXPECT_THAT(*report, HasSubstr(message)) << code;
        EXPECT_THAT(*report, HasSubstr("can be used only while that hook runs")) << code;
    }
}

// Added to the 5 armies on territory 3, 2^31 - 1 would already overflow a 32-bit count, and the
// mod does it twice. The result must stop at the cap, both for adding and for setting, and the
// turn must go on without an error.
TEST(HostileMods, EventsKeepTheCapOfTheArmiesThatAModMayWrite) {
    LuaMod mod("Server_AdvanceTurn.lua", R"(
function Server_AdvanceTurn_End(game, addOrder)
    for i = 1, 2 do
        local change = Zk.TerritoryModification.Create(3)
        change.AddArmies = 2^31 - 1
        addOrder(Zk.GameOrderEvent.Create(0, 'More', nil, {change}))
    end
    local set = Zk.TerritoryModification.Create(4)
    set.SetArmiesTo = 2^31 - 1
    addOrder(Zk.GameOrderEvent.Create(0, 'Set', nil, {set}))
end)");
    ServerGameSP game = Hosted();
    PlayTurn(game);
    EXPECT_EQ(game.LatestTurnStanding->Territories.at(TerritoryIDType(3)).NumArmies.NumArmies(),
              TerritoryStanding::MostArmiesFromMod);
    EXPECT_EQ(game.LatestTurnStanding->Territories.at(TerritoryIDType(4)).NumArmies.NumArmies(),
              TerritoryStanding::MostArmiesFromMod);
}

}  // namespace
}  // namespace quorvel::mods

namespace quorvel::mods {
namespace {

// Both hooks run before the first turn, so the game begins with no player holding land. It must
// notice this and finish within three rounds instead of failing or waiting for someone to move.
TEST(HostileMods, AStartThatLeavesEveryoneWithoutTerritoriesEndsTheGameCleanly) {
    for (const char* hook : {"Server_StartGame", "Server_StartDistribution"}) {
        // The doubled braces come out as one pair, since the text is a format. The hook's name
        // serves as both the function's name and the file's.
        const std::string file = fmt::format(R"(
function {}(game, standing)
    local territories = {{}}
    for id, territory in pairs(standing.Territories) do
        territory.OwnerPlayerID = Zk.PlayerID.Neutral
    end
end)",
                                             hook);
        LuaMod mod(fmt::format("{}.lua", hook).c_str(), file.c_str());
        GameTemplate rules = BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Default).Template();
        rules.Mods[kModID] = {kModID};
        // Server_StartDistribution needs a game in which the players pick their territories;
        // Server_StartGame is reached at once only without picking.
        rules.AutomaticTerritoryDistribution = std::string_view(hook) == "Server_StartGame";
        ServerGameSP game = StartLocalGame(rules, CreateGridMap());
        for (int turn = 0; turn < 3 && game.Game.State != GameState::Finished; ++turn) {
            if (game.Game.State == GameState::DistributingTerritories) {
                // Nothing is left to pick.
                game.TerritoriesPicked(Pid(1), {}, false);
                // The empty pick may already have ended the distribution, so the state is read
                // again before the AI is asked to take its turn.
                if (game.Game.State == GameState::DistributingTerritories) {
                    game.TakeAiTurns();
                }
            } else {
                PlayTurn(game);
            }
        }
        EXPECT_EQ(game.Game.State, GameState::Finished) << hook;
    }
}

}  // namespace
}  // namespace quorvel::mods

namespace quorvel::mods {
namespace {

// The sender is checked before the mod is called: for player 99 nothing is printed at all. The
// message from player 2 then shows that the mod does receive what passes the check.
TEST(HostileMods, OnlyAPlayerOfTheGameMaySendAModAMessage) {
    LuaMod mod("Server_GameCustomMessage.lua",
               "function Server_GameCustomMessage(game, playerID, payload, setReturn) print(playerID) end");
    ServerGameSP game = Hosted();
    EXPECT_THAT([&] { game.GameCustomMessage(Pid(99), kModID, "<m/>"); },
                testing::Throws<ServerException>(
                    testing::Field(&ServerException::ErrorType, testing::Eq(ErrorTypes::NotInGame))));
    EXPECT_TRUE(mod.Printed.empty());
    game.GameCustomMessage(Pid(2), kModID, "<m/>");
    EXPECT_THAT(mod.Printed, testing::ElementsAre("2"));
}

TEST(HostileMods, SeeNoGlobalThatIsNotDocumented) {
    LuaScript script({});
    // The walk covers the script's own globals too. names is in the list because it exists before
    // the walk starts, and listed is not, because it is assigned afterwards.
    script.LoadScript(
        "names = {} for name in pairs(_G) do names[#names + 1] = name end table.sort(names) "
        "listed = table.concat(names, ' ')",
        "globals.lua");
    // The full list is compared, so a global that is added or lost fails here. io, os, load and
    // pcall do not appear, which means that a mod cannot open files, load code from a text or
    // catch its own errors with them. The sort is by bytes, with capitals and the underscore
    // before small letters.
    EXPECT_EQ(std::get<std::string>(script.GetGlobal("listed")),
              "NewGuid TestProxy2 Zk _G _VERSION assert bit32 collectgarbage error getmetatable ipairs math names next "
              "pairs print rawequal rawget rawlen rawset require select setmetatable string table tonumber tostring "
              "type uuid");
}

}  // namespace
}  // namespace quorvel::mods

namespace quorvel::mods {
namespace {

// The function's name and the file that must hold it. They differ for the three hooks of a turn,
// which share one file.
struct HookRun {
    const char* Hook;
    const char* File;
};

/// Runs the hook's function of a mod once, as the game would, and gives the report of its failure, if it failed.
std::optional<std::string> FailureOf(const HookRun& run, const std::string& body, LuaMod& mod) {
    const std::string_view hook = run.Hook;
    try {
        // These hooks run while a game is being set up, so starting one is enough to reach them.
        // The distribution hook needs manual picking, and the other two get an automatic start.
        if (hook == "Server_Created" || hook == "Server_StartGame" || hook == "Server_StartDistribution") {
            GameTemplate rules = BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Default).Template();
            rules.Mods[kModID] = {kModID};
            rules.AutomaticTerritoryDistribution = hook != "Server_StartDistribution";
            StartLocalGame(rules, CreateGridMap());
        } else if (hook == "Server_GameCustomMessage") {
            ServerGameSP game = Hosted();
            game.GameCustomMessage(Pid(1), kModID, "<m/>");
        } else {
            ServerGameSP game = Hosted();
            PlayTurn(game, {Move(1, 1, 2, 5)});
        }
    } catch (const ServerException& error) {
        EXPECT_EQ(error.ErrorType, ErrorTypes::ModFailed) << body << " in " << hook;
        return error.what();
    } catch (const std::exception& error) {
        ADD_FAILURE() << body << " in " << hook << " is not the mod's failure: " << error.what();
        // An exception of another kind counts as no report, so the caller's assertion stops there
        // instead of checking a text that did not come from the mod's failure.
        return std::nullopt;
    }
    (void)mod;
    return std::nullopt;
}

// Seven hooks and ten scripts give 70 reports. The three files of the setup, the turn and the
// messages take different ways through the game, and each must wrap a failure in the same form.
TEST(HostileMods, EveryKindOfHostileModFailsAsItselfOnEveryHook) {
    const HookRun hooks[] = {
        {"Server_Created", "Server_Created.lua"},
        {"Server_StartDistribution", "Server_StartDistribution.lua"},
        {"Server_StartGame", "Server_StartGame.lua"},
        {"Server_AdvanceTurn_Start", "Server_AdvanceTurn.lua"},
        {"Server_AdvanceTurn_Order", "Server_AdvanceTurn.lua"},
        {"Server_AdvanceTurn_End", "Server_AdvanceTurn.lua"},
        {"Server_GameCustomMessage", "Server_GameCustomMessage.lua"},
    };
    // Scripts that the game might let pass finish with a call to error, so that each one ends in a
    // report and shows that the steps before it were survived.
    const char* hostile[] = {
        "while true do end",
        "local s = string.rep('x', 2^20) while true do s = s:upper() end",
        "local t = {} local s = string.rep('x', 2^24) while true do t[#t + 1] = s .. #t end",
        "local t = {string.rep('x', 2^20)} for i = 1, 30 do t = {t, t} end Mod.PublicGameData = t",
        "Mod.PublicGameData = {s = 'a\\0b'}",
        "Zk.GameOrderAttackTransfer.Create(1, 1, 1, 3, false, Zk.Armies.Create(1), false)",
        "local a = string.find('abc', 'b.', -2^63) local b = string.sub('abc', 2^63) error('edges passed')",
        "for i = 1, 11 do collectgarbage('collect') end",
        "print(string.rep('x', 2^24)) for i = 1, 10^5 do print(i) end error('printed')",
        "setmetatable = nil local x = Zk.Armies.Create(1) error(x)",
    };
    int reports = 0;
    for (const HookRun& run : hooks) {
        for (const char* code : hostile) {
            const std::string body = fmt::format("function {}(game, a, b, c, d)\n  {}\nend", run.Hook, code);
            LuaMod mod(run.File, body.c_str());
            const std::optional<std::string> report = FailureOf(run, body, mod);
            ASSERT_TRUE(report) << code << " in " << run.Hook;
            EXPECT_THAT(*report, HasSubstr("Sorry, the mod \"Lua test mod\" has failed")) << code;
            EXPECT_THAT(*report, HasSubstr(fmt::format("Hook={}", run.Hook))) << code;
            EXPECT_THAT(*report, HasSubstr(fmt::format("{}:2:", run.File))) << code << " in " << run.Hook;
            // Some scripts handle texts of many megabytes, which must not find their way into the
            // report.
            EXPECT_LT(report->size(), 10'000u) << code;
            std::size_t printed = 0;
            for (const std::string& line : mod.Printed) {
                printed += line.size() + 1;
            }
            // One byte is added for the end of each line. The four line lengths on top of the
            // bound leave room for the last line and the notice.
            EXPECT_LE(printed, LuaScript::PrintPerRun + 4 * LuaScript::PrintLineLength) << code;
            ++reports;
        }
    }
    EXPECT_EQ(reports, 70);
}

}  // namespace
}  // namespace quorvel::mods

namespace quorvel::mods {
namespace {

// Forty orders at 20 million steps each come to 800 million, while one mod may use 500 million in
// a turn. The hook is stopped at about the 25th order, although no single call is near its own
// limit.
TEST(HostileMods, ATurnOfManySlowOrdersEndsAtTheTurnsAllowance) {
    LuaMod mod("Server_AdvanceTurn.lua", R"(
function Server_AdvanceTurn_Start(game, addOrder)
    for i = 1, 40 do
        addOrder(Zk.GameOrderCustom.Create(1, 'slow ' .. i, ''))
    end
end
function Server_AdvanceTurn_Order(game, order)
    -- Each call keeps well within its own budget.
    for i = 1, 2 * 10^7 do end
end)");
    ServerGameSP game = Hosted();
    const std::optional<std::string> report = TurnFailure(game);
    ASSERT_TRUE(report);
    EXPECT_THAT(*report, HasSubstr("may use in one turn"));
    EXPECT_THAT(*report, HasSubstr("Server_AdvanceTurn.lua:"));
    EXPECT_THAT(*report, HasSubstr("Hook=Server_AdvanceTurn_Order"));
    // The orders handled before the limit was met do not count either: the turn fails as a whole.
    EXPECT_EQ(game.Game.NumberOfTurns, 0);
}

// The Start hooks of five mods use 450 million instructions. Of the 350 million that remain, three
// End hooks take 270, and the fourth passes the 800. This is why the failure must be reported from
// Server_AdvanceTurn_End.
TEST(HostileMods, ManyModsEachWithinItsAllowanceEndATurnAtWhatTheyShare) {
    // Each mod takes 180 million instructions in a turn, within its own 500: five of them take more than the 800
    // that a game's mods share.
    LuaMod mod("Server_AdvanceTurn.lua", R"(
function Server_AdvanceTurn_Start(game, addOrder)
    for i = 1, 9 * 10^7 do end
end
function Server_AdvanceTurn_End(game, addOrder)
    for i = 1, 9 * 10^7 do end
end)");
    LocalHost& host = LocalHost::Current();
    std::vector<ModIDType> others;
    for (int id = 53; id <= 56; ++id) {
        // The four further mods are copies of the first with their own IDs and names, placed in
        // the host's cache, where the game looks mods up. They run the same code but are counted
        // separately.
        Mod copy = *host.ModCache.at(kModID);
        copy.ID = ModIDType(id);
        copy.Name = fmt::format("Lua test mod {}", id);
        host.ModCache[copy.ID] = std::make_shared<Mod>(std::move(copy));
        others.push_back(ModIDType(id));
    }
    // The cache belongs to the host and outlives this test, so the copies are taken out however
    // the test ends, also when an assertion returns early.
    const LambdaDisposal forget([&] {
        for (const ModIDType id : others) {
            host.ModCache.erase(id);
        }
    });
    GameBuilder builder(MapBuilder::Line(4));
    builder.Player(1).Player(2).Settings([&](GameSettings& settings) {
        settings.MinimumArmyBonus = 0;
        settings.Mods[kModID] = {kModID};
        for (const ModIDType id : others) {
            settings.Mods[id] = {id};
        }
    });
    const GameZk start = builder;
    // The same starting position as in the other hosted games, built here by hand because the
    // settings must list all five mods.
    ServerGameSP game = HostGame(start, StandingBuilder(start).Own(1, {1}, 20).Own(2, {2, 3, 4}, 5));
    const std::optional<std::string> report = TurnFailure(game);
    ASSERT_TRUE(report);
    EXPECT_THAT(*report, HasSubstr("the game's mods used all of the 800 million instructions"));
    EXPECT_THAT(*report, HasSubstr("Hook=Server_AdvanceTurn_End"));
    EXPECT_EQ(game.Game.NumberOfTurns, 0);
}

}  // namespace
}  // namespace quorvel::mods

// The second round: work that no charge saw, memory that the host kept, and the host calling the mod's code.
namespace quorvel::mods {
namespace {

// The steady clock never jumps when the system's time is set, so the difference cannot be negative
// or too large.
double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Reading the territories and their armies and creating new ones makes the host build proxies,
// which need metatables. The mod's replacement counts its calls and sets no metatable, so any use
// of it by the host ends in the mod's own error.
TEST(HostileMods, TheHostCallsNoFunctionThatAModReplaces) {
    // A mod's own setmetatable, run while the host built a proxy, could change what the host was walking.
    LuaMod mod("Server_AdvanceTurn.lua", R"(
function Server_AdvanceTurn_Order(game, order, result, skip, addOrder)
    local calls = 0
    setmetatable = function(t, mt) calls = calls + 1 return t end
    local standing = game.ServerGame.LatestTurnStanding
    for id, territory in pairs(standing.Territories) do
        local armies = territory.NumArmies.SpecialUnits
    end
    local armies = Zk.Armies.Create(3)
    if order.proxyType == 'GameOrderAttackTransfer' then
        addOrder(Zk.GameOrderEvent.Create(0, 'made ' .. armies.NumArmies, nil, nil))
    end
    if calls > 0 then error('the host called the mod') end
end)");
    ServerGameSP game = Hosted();
    EXPECT_EQ(TurnFailure(game), std::nullopt);
    EXPECT_EQ(game.Game.NumberOfTurns, 1);
}

// The first searches compare about 2^22 times 2^12 characters, some 17 billion, in one library
// call. No instruction is run meanwhile, so the work must be charged inside the call or stopped by
// a watch on real time. Both ways end in the same message.
TEST(HostileMods, WorkInCThatTheMeterOnceMissedEndsTheRunWithinSeconds) {
    const char* costly[] = {
        // Searches that take the product of the text and the part.
        "local s = string.rep('a', 2^22) local p = string.rep('a', 2^12) .. 'b' "
        "for i = 1, 1000 do local at = s:find(p, 1, true) end",
        "local s = string.rep('a', 2^22) local p = string.rep('a', 2^12) .. 'b' "
        "for i = 1, 1000 do local at = string.contains(s, p) end",
        "local s = string.rep('a', 2^22) local p = string.rep('a', 2^12) .. 'b' "
        "for i = 1, 1000 do local at = s:find(p) end",
        // Comparisons of two long texts that were charged nothing.
        "local s = string.rep('a', 2^24) local t = string.rep('a', 2^24) while true do local b = s:startsWith(t) end",
        "local s = string.rep('a', 2^24) local t = string.rep('a', 2^24) while true do local b = s:endsWith(t) end",
        "local s = string.rep('a', 2^24) local t = string.rep('a', 2^24) while true do local b = rawequal(s, t) end",
        // The interpreter's own comparisons, which only the watchdog stops.
        "local s = string.rep('a', 2^24) local t = string.rep('a', 2^24) while true do local b = s == t end",
        "local s = string.rep('a', 2^24) local t = string.rep('a', 2^24) while true do local b = s < t end",
        // Sorts of long texts, charged by the comparisons they make.
        "local t = {} local s = string.rep('x', 4000) for i = 1, 2^13 do t[i] = s .. (i * 7919 % 8192) end "
        "for i = 1, 100 do table.sort(t) end",
        // Patterns whose classes and captures are long.
        "local s = string.rep('a', 2^20) while true do local m = s:match('(' .. s:sub(1, 2^19) .. ')%1') end",
        "local c = '[' .. string.rep('b', 2^20) .. 'a]' local s = string.rep('a', 2^10) while true do s:find(c) end",
        // Keys of a table that all fall into one bucket of its hash, each long enough that comparing two of them
        // counts as long once the run's time is up, even inside one rehash of the whole table.
        "local t, n = {}, 0 local x = string.rep('x', 250) "
        "for a = 65, 90 do for b = 65, 90 do for c = 65, 90 do for d = 65, 90 do n = n + 1 "
        "t[x .. string.char(a, b) .. 'x' .. string.char(c, d) .. 'x'] = n end end end end",
    };
    for (const char* code : costly) {
        Script script;
        // The clock starts after the interpreter has been built, so only the script's own run is
        // measured.
        const auto start = std::chrono::steady_clock::now();
        EXPECT_THAT(script.Run(code), HasSubstr("Script timed out after")) << code;
        // The allowed time is scaled, so that builds in which everything runs slower can be given
        // more of it.
        EXPECT_LT(SecondsSince(start), 5.0 * LuaScript::RealTimeScale) << code;
    }
}

// A proxy is small in Lua but has an object on the host's side. Two things are checked: that the
// host's part is given back when the mod drops its proxies, and that it is charged to the mod
// while the proxies are kept.
TEST(HostileMods, WhatTheHostKeepsForAModCountsAgainstItsMemory) {
    // Proxies that the mod drops leave the host with them.
    {
        // The high instruction limit keeps the loop from ending for want of time, which would hide
        // what happens to the memory.
        LuaScript lua({.InstructionLimit = 2'000'000'000});
        const std::size_t before = ResidentBytes();
        // The loop makes 100,000 objects and keeps none. Growth of less than 12 MB shows that the
        // host did not hold on to them.
        lua.LoadScript("for i = 1, 10^5 do local a = Zk.Armies.Create(i) end", "dropped.lua");
#ifndef __SANITIZE_ADDRESS__
        // AddressSanitizer keeps what is freed in a quarantine of its own, so only a plain build shows it given back.
        EXPECT_LT(ResidentBytes(), before + (std::size_t{12} << 20));
#else
        (void)before;
#endif
    }
    // Those that it keeps count against its cap.
    // In Lua's heap alone, these would take about two thirds of the cap.
    LuaScript lua({.InstructionLimit = 2'000'000'000, .MemoryLimit = std::size_t{16} << 20});
    std::string message = "nothing was thrown";
    try {
        // t is a global and keeps the 14,000 objects alive. Lua's own share does not reach the cap
        // of 16 MB, so the error comes only if the host's share is counted as well.
        lua.LoadScript("t = {} for i = 1, 14000 do t[i] = Zk.Armies.Create(i) end", "kept.lua");
    } catch (const LuaScriptError& e) {
        message = e.what();
    }
    EXPECT_THAT(message, HasSubstr("Script ran out of memory"));
}

/// Stored data of this many number keys, each in a slot of its own or, crafted, all in one slot of the table that
/// Lua makes for them.
std::string StoredNumbers(int count, bool crafted) {
    // For 20,000 keys bit_ceil gives 32,768, so the step is 32,767. The crafted keys lie this far
    // apart and leave the same remainder when divided by it, while the plain ones are simply 1 to
    // 20,000. The crafted keys stay below 2^53, where a double still holds each whole number
    // exactly.
    const auto step = static_cast<double>(std::bit_ceil(static_cast<unsigned>(count)) - 1);
    ModTable table;
    for (int index = 0; index < count; ++index) {
        table.Entries[crafted ? 4503599627370495.0 + index * step : static_cast<double>(index + 1)] = true;
    }
    return SerializeModTable("PublicModData", table);
}

// The two halves differ in the keys alone: their number and their values are the same. So it is
// the falling together that is charged and not the size of the data.
TEST(HostileMods, KeptDataWhoseKeysFallTogetherIsChargedWhenItIsMadeAgain) {
    // Data kept from turn to turn is made afresh at every read: keys that all fall into one slot of Lua's hash cost
    // the square of their number each time, work that no instruction counts.
    LuaMod mod("Server_AdvanceTurn.lua", R"(
function Server_AdvanceTurn_Start(game, addOrder)
    local data = Mod.PublicGameData
end)");
    ServerGameSP game = Hosted();
    // Written straight into the game, past the mod, because the test is about the cost of reading
    // the data and not of storing it.
    game.Game.PublicModDataSerialized[kModID] = StoredNumbers(20'000, true);
    const std::optional<std::string> report = TurnFailure(game);
    ASSERT_TRUE(report);
    EXPECT_THAT(*report, HasSubstr("Sorry, the mod \"Lua test mod\" has failed"));
    EXPECT_THAT(*report, HasSubstr("Server_AdvanceTurn.lua:3: Script timed out"));
    EXPECT_EQ(game.Game.NumberOfTurns, 0);

    // As many keys that fall apart are read, and the game plays on.
    game.Game.PublicModDataSerialized[kModID] = StoredNumbers(20'000, false);
    // The failed turn changed nothing, so the same game can play it now, and it counts as the
    // first.
    EXPECT_EQ(TurnFailure(game), std::nullopt);
    EXPECT_EQ(game.Game.NumberOfTurns, 1);
}

// Each mod of the shared collection is measured for time and memory as well as for its report. A
// mod that ends in the right error but takes too long or too much memory on the way fails the test
// too.
TEST(HostileMods, AHostileModOfEveryKindFailsAsItselfAndTheGamePlaysOn) {
    for (const HostileMod& hostile : EveryKindOfHostileMod()) {
        ServerGameSP game = Hosted();
        {
            LuaMod mod("Server_AdvanceTurn.lua", hostile.File.c_str());
            // Called for its effect: it starts a new measurement, so the value read after the turn
            // does not include peaks of earlier mods.
            PeakResidentBytesSinceLastCall();
            // What the turn adds to what the process held before it.
            const std::size_t before = ResidentBytes();
            const auto start = std::chrono::steady_clock::now();
            const std::optional<std::string> report = TurnFailure(game);
            const double seconds = SecondsSince(start);
            const std::size_t highest = PeakResidentBytesSinceLastCall();
            // The sizes are unsigned. Taking the smaller of the two keeps the difference at 0
            // instead of a huge number when the peak reads lower than the size before the turn.
            const std::size_t peak = highest - std::min(before, highest);
            // Printed for mods that pass as well, so that a slow drift towards the limits can be
            // seen before a test fails.
            std::cout << fmt::format("{:.2f} s, at most {} MB more: {}\n", seconds, peak >> 20, hostile.File);
            ASSERT_TRUE(report) << hostile.File;
            EXPECT_THAT(*report, HasSubstr("Sorry, the mod \"Lua test mod\" has failed")) << hostile.File;
            EXPECT_THAT(*report, HasSubstr(hostile.Where)) << hostile.File;
            EXPECT_THAT(*report, HasSubstr(hostile.Says)) << hostile.File;
            EXPECT_THAT(*report, HasSubstr("Hook=" + hostile.Hook)) << hostile.File;
            EXPECT_LT(seconds, HostileModSeconds()) << hostile.File;
            EXPECT_LT(peak, std::size_t{500} << 20) << hostile.File;
            EXPECT_EQ(game.Game.NumberOfTurns, 0) << hostile.File;
        }
        // Mended, the mod plays the turn that it failed.
        LuaMod mended("Server_AdvanceTurn.lua", kFloodMod);
        // The hostile mod is gone by now, but the game is the same one. The turn that is played
        // here is its first, which shows that the failure left nothing behind that stops it.
        EXPECT_EQ(TurnFailure(game), std::nullopt) << hostile.File;
        EXPECT_EQ(game.Game.NumberOfTurns, 1) << hostile.File;
    }
}

TEST(HostileMods, AModAddsNoMoreOrdersInATurnThanItsLimit) {
    LuaMod mod("Server_AdvanceTurn.lua", R"(
function Server_AdvanceTurn_End(game, addOrder)
    for i = 1, 10^6 do
        addOrder(Zk.GameOrderEvent.Create(0, 'flood', nil, nil))
    end
end)");
    ServerGameSP game = Hosted();
    const auto start = std::chrono::steady_clock::now();
    const std::optional<std::string> report = TurnFailure(game);
    ASSERT_TRUE(report);
    EXPECT_LT(SecondsSince(start), 5.0 * LuaScript::RealTimeScale);
    EXPECT_THAT(*report, HasSubstr("Sorry, the mod \"Lua test mod\" has failed"));
    EXPECT_THAT(*report, HasSubstr("Server_AdvanceTurn.lua:4:"));
    EXPECT_THAT(*report, HasSubstr("orders in one turn"));
    EXPECT_EQ(game.Game.NumberOfTurns, 0);
}

}  // namespace
}  // namespace quorvel::mods

namespace quorvel::mods {
namespace {

// The first mod adds an event for each order that it is shown, its own events included, so there
// is always one more. The second skips with the plain Skip, which unlike
// SkipAndSupressSkippedMessage leaves a message, and it skips whatever it is shown again. Each
// single call is cheap, so the chain itself has to be bounded.
TEST(HostileMods, OrdersWithoutEndNameTheModItsLineAndItsHook) {
    const char* cascades[] = {
        "function Server_AdvanceTurn_Order(game, order, result, skip, addOrder)\n"
        "  addOrder(Zk.GameOrderEvent.Create(0, 'again', nil, nil))\nend",
        "function Server_AdvanceTurn_Order(game, order, result, skip, addOrder)\n"
        "  skip(Zk.ModOrderControl.Skip)\nend",
    };
    for (const char* code : cascades) {
        LuaMod mod("Server_AdvanceTurn.lua", code);
        ServerGameSP game = Hosted();
        const std::optional<std::string> report = TurnFailure(game);
        ASSERT_TRUE(report) << code;
        EXPECT_THAT(*report, HasSubstr("Sorry, the mod \"Lua test mod\" has failed")) << code;
        EXPECT_THAT(*report, HasSubstr("Server_AdvanceTurn.lua:2:")) << code;
        EXPECT_THAT(*report, HasSubstr("without end")) << code;
        EXPECT_THAT(*report, HasSubstr("Hook=Server_AdvanceTurn_Order")) << code;
        EXPECT_EQ(game.Game.NumberOfTurns, 0) << code;
    }
}

// The answer has 2 million characters. It is measured when setReturn is called, so the error
// carries the line of that call. A check made after the hook had returned could no longer name a
// line.
TEST(HostileMods, AnAnswerThatTheGameCannotKeepFailsInTheModsCall) {
    LuaMod mod("Server_GameCustomMessage.lua", R"(
function Server_GameCustomMessage(game, playerID, payload, setReturn)
    setReturn({ text = string.rep('x', 2 * 10^6) })
end)");
    ServerGameSP game = Hosted();
    try {
        game.GameCustomMessage(Pid(1), kModID, "<m/>");
        // Reached only if no exception came; it records the failure and lets the test end
        // normally.
        ADD_FAILURE() << "The answer was taken";
    } catch (const ServerException& error) {
        EXPECT_EQ(error.ErrorType, ErrorTypes::ModFailed);
        EXPECT_THAT(error.what(), HasSubstr("Sorry, the mod \"Lua test mod\" has failed"));
        EXPECT_THAT(error.what(), HasSubstr("Server_GameCustomMessage.lua:3:"));
        EXPECT_THAT(error.what(), HasSubstr("exceeded maximum size"));
    }
}

// The report consists of lines such as Hook= followed by a name, and a mod may put line breaks of
// its own into its error. These have to be written out as visible characters, or its text could
// add lines that look like the host's.
TEST(HostileMods, AModsTextCannotPassForTheHostsReport) {
    LuaMod mod("Server_AdvanceTurn.lua", R"(
function Server_AdvanceTurn_Start(game, addOrder)
    print('a\27[2Jb')
    error('bad\n\nGameID=1\nHook=Server_Created\27[31m')
end)");
    ServerGameSP game = Hosted();
    const std::optional<std::string> report = TurnFailure(game);
    ASSERT_TRUE(report);
    // Lua turns \n into a line break and \27 into the escape character before the error is raised.
    // The report shows them as a backslash with n and as \x1B.
    EXPECT_THAT(*report, HasSubstr("bad\\n\\nGameID=1\\nHook=Server_Created\\x1B[31m"));
    EXPECT_THAT(*report, Not(HasSubstr("\x1b")));
    // The mod's false hook may appear inside its message, but not at the start of a line. The true
    // hook has to stand there.
    EXPECT_THAT(*report, Not(HasSubstr("\nHook=Server_Created")));
    EXPECT_THAT(*report, HasSubstr("\nHook=Server_AdvanceTurn_Start"));
    EXPECT_EQ(mod.Printed.at(0), "a\\x1B[2Jb");
}

// The print comes first, so its line is recorded before the unknown setting ends the hook. A
// report made from a C string would stop at the zero byte and lose the rest of the key.
TEST(HostileMods, InvisibleCharactersAndZeroBytesOfAModsTextAreWrittenOut) {
    LuaMod mod("Server_AdvanceTurn.lua", R"(
function Server_AdvanceTurn_Start(game, addOrder)
    print('a\xD8\x9Cb\xE2\x80\x8Bc\xE2\x81\xA0d\xEF\xBB\xBFe\xE1\xA0\x8Ef\xE2\x80\x8Dg')
    local x = game.Settings['Cards\0 and the rest of the key']
end)");
    ServerGameSP game = Hosted();
    const std::optional<std::string> report = TurnFailure(game);
    ASSERT_TRUE(report);
    // The message goes on past the zero byte of the key.
    EXPECT_THAT(*report, HasSubstr("Cards\\x00 and the rest of the key"));
    // A joiner holds emoji together, and stays.
    EXPECT_EQ(mod.Printed.at(0), "a\\u{061C}b\\u{200B}c\\u{2060}d\\u{FEFF}e\\u{180E}f\xE2\x80\x8Dg");
}

// The mod asks for the name without its ending, and the message gives the full file name, so that
// the author sees which file was looked for.
TEST(HostileMods, RequiringAFileThatTheModLacksNamesTheFile) {
    LuaMod mod("Server_AdvanceTurn.lua",
               "function Server_AdvanceTurn_Start(game, addOrder)\n  require('Missing')\nend");
    ServerGameSP game = Hosted();
    const std::optional<std::string> report = TurnFailure(game);
    ASSERT_TRUE(report);
    EXPECT_THAT(*report, HasSubstr("Server_AdvanceTurn.lua:2: The mod has no file Missing.lua"));
}

// An order made by a mod does not pass through the checks on a player's input, so the kind, phase,
// cost, armies and territories are checked here too. A negative cost, for example, would pay the
// player, and -5 armies would take armies away from a territory.
TEST(HostileMods, OrdersThatAModMakesKeepTheRulesOfEveryOrder) {
    const std::pair<const char*, const char*> cases[] = {
        {"Zk.GameOrderAttackTransfer.Create(1, 1, 2, 9, false, Zk.Armies.Create(1), false)",
         "9 is not a kind of attack or transfer"},
        {"Zk.GameOrderCustom.Create(1, 'x', '', nil, 200)", "200 is not a phase of the turn"},
        {"Zk.GameOrderCustom.Create(1, 'x', '', {[Zk.ResourceType.Gold] = -1000})", "cost less than nothing"},
        {"Zk.GameOrderDeploy.Create(1, -5, 1, true)", "cannot be of -5 armies"},
        {"Zk.GameOrderDeploy.Create(1, 5, 99, true)", "Territory 99 is not on the map"},
        {"Zk.GameOrderAttackTransfer.Create(1, 1, 77, 1, false, Zk.Armies.Create(1), false)",
         "Territory 77 is not on the map"},
    };
    for (const auto& [order, message] : cases) {
        const std::string file =
            fmt::format("function Server_AdvanceTurn_End(game, addOrder)\n  addOrder({})\nend", order);
        LuaMod mod("Server_AdvanceTurn.lua", file.c_str());
        ServerGameSP game = Hosted();
        const std::optional<std::string> report = TurnFailure(game);
        ASSERT_TRUE(report) << order;
        EXPECT_THAT(*report, HasSubstr("Server_AdvanceTurn.lua:2:")) << order;
        EXPECT_THAT(*report, HasSubstr(message)) << order;
        EXPECT_EQ(game.Game.NumberOfTurns, 0) << order;
    }
}

}  // namespace
}  // namespace quorvel::mods
