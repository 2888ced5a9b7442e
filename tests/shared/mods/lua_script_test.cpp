#include "shared/mods/host/lua_script.hpp"

#include <memory>
#include <tuple>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "shared/foundation/core/assert.hpp"
#include "shared/model/mods/script_error.hpp"
#include "shared/mods/host/lua_conversion.hpp"

namespace quorvel::mods {
namespace {

using testing::HasSubstr;
using testing::StartsWith;

struct Sandbox {
    std::vector<std::string> Printed;
    Dictionary<std::string, std::string> Files;
    LuaScript Script{{.LinePrinted = [this](const std::string& line) { Printed.push_back(line); },
                      .GetExternalFile = [this](const std::string& name) { return Files.at(name); },
                      .InstructionLimit = 20'000'000,
                      .MemoryLimit = std::size_t{64} << 20}};

    void Run(const std::string& code) { Script.LoadScript(code, "test" + std::to_string(++_runs) + ".lua"); }
    /// What the code prints in one line.
    std::string Print(const std::string& expression) {
        Printed.clear();
        Run("print(" + expression + ")");
        return Printed.empty() ? "" : Printed.back();
    }

private:
    int _runs = 0;
};

std::string ErrorOf(Sandbox& sandbox, const std::string& code) {
    try {
        sandbox.Run(code);
    } catch (const std::exception& error) {
        return error.what();
    }
    return "no error";
}

TEST(LuaSandbox, OffersOnlyTheListedGlobals) {
    Sandbox sandbox;
    for (const char* name : {"load", "loadstring", "loadfile", "dofile", "pcall", "xpcall", "coroutine", "os", "io",
                             "debug", "package", "module", "string.dump", "math.randomseed"}) {
        EXPECT_EQ(sandbox.Print(std::string("type(") + name + ")"), "nil") << name;
    }
    for (const char* name : {"print", "require", "setmetatable", "string.rep", "string.startsWith", "table.sort",
                             "math.random", "bit32.band", "rawlen", "next"}) {
        EXPECT_EQ(sandbox.Print(std::string("type(") + name + ")"), "function") << name;
    }
    EXPECT_EQ(sandbox.Print("('abc'):upper(), 'a', 1, 2.5"), "ABC\ta\t1\t2.5");
    EXPECT_EQ(sandbox.Print("string.startsWith('hello', 'he'), string.endsWith('hello', 'lo'), "
                            "string.contains('hello', 'xl')"),
              "true\ttrue\tfalse");
}

TEST(LuaSandbox, NumbersThatAreNotNumbersPrintAlikeWhateverTheirSign) {
    Sandbox sandbox;
    // The processor gives 0/0 a sign that C prints as "-nan" on some devices and "nan" on others.
    const std::pair<const char*, const char*> cases[] = {
        {"0/0, -(0/0), 1/0, -1/0", "nan\tnan\tinf\t-inf"},
        {"tostring(0/0), tostring(-(0/0)), tostring(-1/0)", "nan\tnan\t-inf"},
        {"0/0 .. '', -(0/0) .. '', 'x' .. 0/0, 1/0 .. ',' .. -1/0", "nan\tnan\txnan\tinf,-inf"},
        {"#(0/0 .. ''), (-(0/0) .. '') == 'nan'", "3\ttrue"},
        {"table.concat({0/0, -(0/0), 1/0, -1/0}, ',')", "nan,nan,inf,-inf"},
        {"string.upper(0/0), ('x'):rep(2, -(0/0))", "NAN\txnanx"},
        {"string.format('%g %s %5.1f %e', 0/0, 0/0, -(0/0), 0/0)", "nan nan   nan nan"},
        {"string.format('%s %g', 1/0, -1/0)", "inf -inf"},
        // Other numbers are written as before.
        {"1.5 .. '', 2^63 .. '', -0.1 .. ''", "1.5\t9.2233720368548e+18\t-0.1"},
    };
    for (const auto& [expression, printed] : cases) {
        EXPECT_EQ(sandbox.Print(expression), printed) << expression;
    }
}

TEST(LuaSandbox, UnicodeGivesCodePointsCountedByCharacter) {
    Sandbox sandbox;
    const std::string text = "'a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80'";
    EXPECT_EQ(sandbox.Print("string.unicode(" + text + ", 1, -1)"), "97\t233\t8364\t128512");
    EXPECT_EQ(sandbox.Print("string.unicode(" + text + ")"), "97");
    EXPECT_EQ(sandbox.Print("string.unicode(" + text + ", -2)"), "8364");
    EXPECT_EQ(sandbox.Print("select('#', string.unicode(" + text + ", 3, 2))"), "0");
    // A byte that is not UTF-8 is one replacement character, and takes nothing that follows it.
    EXPECT_EQ(sandbox.Print("string.unicode('\xE2x', 1, -1)"), "65533\t120");
}

TEST(LuaSandbox, RefusesBytecodeAndFinalisers) {
    Sandbox sandbox;
    EXPECT_THAT(ErrorOf(sandbox, "\x1bLua"), HasSubstr("binary"));
    EXPECT_THAT(ErrorOf(sandbox, "setmetatable({}, {__gc = function() while true do end end})"),
                HasSubstr("metatables cannot have __gc"));
    EXPECT_THAT(ErrorOf(sandbox, "collectgarbage('stop')"), HasSubstr("not allowed"));
    sandbox.Run("collectgarbage() local kb = collectgarbage('count')");
}

TEST(LuaSandbox, EndsEveryKindOfEndlessRunAsATimeOut) {
    const char* loops[] = {
        "while true do end",
        "local t = {} for i = 1, 100 do t[i] = i end table.sort(t, function(a, b) while true do end end)",
        "string.gsub(string.rep('a', 100), 'a', function() while true do end end)",
        "local function f() return f() end f()",
        "string.find(string.rep('a', 5000), string.rep('a-', 12) .. 'b')",
        "string.match(string.rep('a', 3000), string.rep('a*', 10) .. 'x')",
        "for w in string.gmatch(string.rep('a', 28), string.rep('a?', 28) .. string.rep('a', 28)) do end",
    };
    for (const char* loop : loops) {
        Sandbox sandbox;
        try {
            sandbox.Run(loop);
            ADD_FAILURE() << loop;
        } catch (const ScriptTimeoutError& error) {
            EXPECT_THAT(error.what(), testing::MatchesRegex("test[0-9]+\\.lua:[0-9]+: Script timed out after 00:00:.*"))
                << loop;
        }
        // The script can still be used afterwards.
        EXPECT_EQ(sandbox.Print("1 + 1"), "2");
    }
}

TEST(LuaSandbox, EndsBombsAsScriptErrors) {
    const std::pair<const char*, const char*> bombs[] = {
        {"local s = string.rep('x', 2^40)", "too large"},
        {"local t = {} for i = 1, 1e9 do t[i] = {} end", "out of memory"},
        {"local s = 'x' for i = 1, 40 do s = s .. s end", "out of memory"},
        {"local function f() return 1 + f() end f()", "out of memory"},
    };
    for (const auto& [bomb, message] : bombs) {
        Sandbox sandbox;
        try {
            sandbox.Run(bomb);
            ADD_FAILURE() << bomb;
        } catch (const LuaScriptError& error) {
            EXPECT_THAT(error.what(), HasSubstr(message)) << bomb;
        }
    }
    Sandbox sandbox;
    EXPECT_EQ(sandbox.Print("#string.rep('', 2^50), #string.rep('ab', 3, ',')"), "0\t8");
}

TEST(LuaSandbox, FreesWhatItHandedAModThatRanOutOfMemoryWhileTakingIt) {
    // Each run stops at its cap a few bytes further into the making of a function for the mod, so that one of them
    // stops at every allocation that it takes.
    const HostFunctionPtr handed = MakeHostFunction<0>([] {});
    for (int padding = 0; padding < 400; padding += 3) {
        LuaScript script({.MemoryLimit = std::size_t{1} << 20});
        script.RegisterGlobalObject("take", MakeHostFunction<0>([handed] { return LuaValue(handed); }));
        EXPECT_THROW(script.LoadScript(fmt::format("local pad = string.rep('x', {}) local kept "
                                                   "while true do kept = {{take(), kept}} end",
                                                   41 + padding),
                                       "bomb.lua"),
                     LuaScriptError);
    }
    EXPECT_EQ(handed.use_count(), 1);
}

TEST(LuaSandbox, MatchesPatternsAsLuaDoes) {
    Sandbox sandbox;
    const std::pair<const char*, const char*> cases[] = {
        {"string.find('hello world', 'o w')", "5\t7"},
        {"string.find('hello', 'l+')", "3\t4"},
        {"string.find('a.b', '.', 1, true)", "2\t2"},
        {"string.find('abc', 'b', -1)", "nil"},
        {"string.match('key = value', '(%w+)%s*=%s*(%w+)')", "key\tvalue"},
        {"string.match('  trim  ', '^%s*(.-)%s*$')", "trim"},
        {"string.match('[[x]]', '%b[]')", "[[x]]"},
        {"string.match('THE (quick) fox', '%f[%a]%a+', 5)", "quick"},
        {"string.match('abcabc', '(a)(b)c%1%2')", "a\tb"},
        {"string.match('hello', '()ll()')", "3\t5"},
        {"string.match('2024-03-05', '(%d+)-(%d+)-(%d+)')", "2024\t03\t05"},
        {"string.match('x', '[^%d]')", "x"},
        {"string.gsub('hello world', 'o', '0')", "hell0 w0rld\t2"},
        {"string.gsub('abc', '%w', '%0%0')", "aabbcc\t3"},
        {"string.gsub('hello world', '(%w+)', '<%1>')", "<hello> <world>\t2"},
        {"string.gsub('$name is $age', '%$(%w+)', {name = 'Ann', age = 7})", "Ann is 7\t2"},
        {"string.gsub('abc', '', '-')", "-a-b-c-\t4"},
        {"string.gsub('aaa', 'a', 'b', 2)", "bba\t2"},
        {"string.gsub('hello', '^h', 'j')", "jello\t1"},
        {"string.gsub('abc', '%w', function(c) return c:upper() .. '.' end)", "A.B.C.\t3"},
        {"(function() local t = {} for k, v in string.gmatch('a=1, b=2', '(%w+)=(%w+)') do t[#t + 1] = k .. v end "
         "return table.concat(t, ' ') end)()",
         "a1 b2"},
    };
    for (const auto& [code, printed] : cases) {
        EXPECT_EQ(sandbox.Print(code), printed) << code;
    }
    EXPECT_THAT(ErrorOf(sandbox, "string.find('a', '%')"), HasSubstr("malformed pattern"));
    EXPECT_THAT(ErrorOf(sandbox, "string.find('a', '[a')"), HasSubstr("missing ']'"));
    EXPECT_THAT(ErrorOf(sandbox, "string.gsub('a', 'a', '%2')"), HasSubstr("invalid capture index"));
}

TEST(LuaSandbox, ReportsErrorsWithTheirPlaceAndStack) {
    Sandbox sandbox;
    try {
        sandbox.Script.LoadScript("local function inner() error('boom') end\ninner()", "Server_Created.lua");
        FAIL();
    } catch (const LuaScriptError& error) {
        EXPECT_EQ(error.DecoratedMessage(), "Server_Created.lua:1: boom");
        EXPECT_THAT(error.CallStack(), testing::Contains(HasSubstr("in function 'inner'")));
    }
    EXPECT_THAT(ErrorOf(sandbox, "x = = 1"), HasSubstr("unexpected symbol"));
}

TEST(LuaSandbox, MakesEveryRefusalOfTheHostTheModsErrorAtItsLine) {
    Sandbox sandbox;
    sandbox.Script.RegisterGlobalObject("fail", MakeHostFunction<1>([](const LuaValue& value) -> LuaValue {
                                            if (IsNil(value)) {
                                                throw std::logic_error("plain");
                                            }
                                            if (const auto* number = std::get_if<double>(&value);
                                                number && *number == 2) {
                                                Assert::Fatal(false, "From and to are identical");
                                            }
                                            throw ScriptError("mod's fault");
                                        }));
    const std::pair<const char*, const char*> cases[] = {
        {"fail()", ":1: plain"},
        {"\n\nfail(1)", ":3: mod's fault"},
        {"fail(2)", ":1: From and to are identical"},
    };
    for (const auto& [code, ending] : cases) {
        EXPECT_THAT(ErrorOf(sandbox, code), testing::EndsWith(ending)) << code;
    }
}

TEST(LuaSandbox, RunsRequiredFilesOnceAndRefusesCircles) {
    Sandbox sandbox;
    sandbox.Files = {{"helpers.lua", "count = (count or 0) + 1"},
                     {"a.lua", "require('b')"},
                     {"b.lua", "require('a')"},
                     {"broken.lua", "tries = (tries or 0) + 1 error('no')"}};
    sandbox.Run("require('helpers') require('helpers')");
    EXPECT_EQ(sandbox.Print("count"), "1");
    EXPECT_THAT(ErrorOf(sandbox, "require('a')"), HasSubstr("a.lua requires itself"));
    EXPECT_THAT(ErrorOf(sandbox, "require('broken')"), HasSubstr("no"));
    EXPECT_THAT(ErrorOf(sandbox, "require('broken')"), HasSubstr("no"));
    EXPECT_EQ(sandbox.Print("tries"), "2");
}

TEST(LuaSandbox, ReadsTablesInAFixedOrderAndRefusesCycles) {
    Sandbox sandbox;
    sandbox.Run("t = {zeta = 1, alpha = 2, [3] = 'c', [1] = 'a', [true] = 0, inner = {1}}");
    const LuaValue table = sandbox.Script.GetGlobal("t");
    const HostMap& map = ImportTable(table);
    std::vector<std::string> keys;
    for (const auto& [key, value] : map.Entries) {
        keys.push_back(ImportFromLua_String(key));
    }
    EXPECT_THAT(keys, testing::ElementsAre("1", "3", "alpha", "inner", "zeta", "True"));

    sandbox.Run("c = {} c.x = c deep = {} local t = deep for i = 1, 200 do t.x = {} t = t.x end");
    EXPECT_THROW(sandbox.Script.GetGlobal("c"), LuaScriptError);
    EXPECT_THROW(sandbox.Script.GetGlobal("deep"), LuaScriptError);
}

// Laying a table out anew is one instruction: keys that fall together at the new size, and apart at the old, are
// each compared with all before them there. That work is charged before the table changes, whatever the keys.
TEST(LuaSandbox, ChargesATableLaidOutAnewForItsKeysThatFallTogether) {
    // Numbers whose hash is a multiple of 2^15 - 1: one slot of a table of 2^15 slots, and all apart at 2^14.
    constexpr const char* kNumbers = R"(
        local base, step = 2^40 - 1, 32767
        local first = (step - 0x42700000 % step) % step
        for j = 0, 16383 do t[base + (first + j * step) / 4096] = true end
    )";
    // Texts of 32 bytes of which Lua hashes only every other byte, which are the same in all of them.
    constexpr const char* kTexts = R"(
        for i = 0, 8191 do
            local bytes = {}
            for p = 1, 16 do bytes[p] = (bit32.extract(i, p - 1, 1) == 1 and 'b' or 'a') .. 'x' end
            t[table.concat(bytes)] = true
        end
    )";
    for (const auto& [name, build, grow] : {std::tuple{"numbers", kNumbers, "t[2^40 - 1 + 16384 * 32767 / 4096] = 1"},
                                            std::tuple{"texts", kTexts, "t.more = 1"}}) {
        Sandbox sandbox;
        sandbox.Run("t = {}");
        // Built a run at a time, as a mod may build it over many hooks.
        try {
            sandbox.Run(build);
            sandbox.Run(grow);
            ADD_FAILURE() << name << ": the table grew uncharged";
        } catch (const ScriptTimeoutError& error) {
            EXPECT_THAT(error.what(), HasSubstr("Script timed out after")) << name;
        }
    }
}

// A walk with `pairs` over texts, and what `tostring` shows of a table or a function, are the same in every
// interpreter, so that a game that a mod decides by them replays the same on every seat.
TEST(LuaSandbox, WalksTextKeysAndShowsValuesAlikeInEveryInterpreter) {
    constexpr const char* kWalk = R"(
        local t, order = {}, {}
        for i = 1, 120 do t['k' .. i] = i end
        for i = 1, 8 do t[string.rep('long', 12) .. i] = i end
        for k in pairs(t) do order[#order + 1] = k end
        print(table.concat(order, ','))
        local a, b = {}, {}
        print(tostring(a), tostring(b), tostring(a), tostring(print), string.format('%s', a))
    )";
    std::vector<std::string> first;
    for (int run = 0; run < 3; ++run) {
        // Each interpreter lies elsewhere in memory, and starts at another time.
        auto others = std::make_unique<Sandbox>();
        Sandbox sandbox;
        sandbox.Run(kWalk);
        ASSERT_EQ(sandbox.Printed.size(), 2u);
        if (run == 0) {
            first = sandbox.Printed;
            EXPECT_EQ(first[1],
                      "table: 0x00000001\ttable: 0x00000002\ttable: 0x00000001\tfunction: 0x00000003\t"
                      "table: 0x00000001");
        } else {
            EXPECT_EQ(sandbox.Printed, first) << "run " << run;
        }
    }
}

TEST(LuaSandbox, LimitsFunctionsThatTheHostCalls) {
    Sandbox sandbox;
    sandbox.Run("function click(n) if n > 0 then while true do end end return n * 2 end");
    const auto click = ImportFromLua_Function(sandbox.Script.GetGlobal("click"));
    EXPECT_EQ(std::get<double>(sandbox.Script.Call(click, {0.0}, nullptr)), 0.0);
    EXPECT_THROW(sandbox.Script.Call(click, {1.0}, nullptr), ScriptTimeoutError);
    std::string reported;
    sandbox.Run("function bad() error('oops') end");
    sandbox.Script.Call(ImportFromLua_Function(sandbox.Script.GetGlobal("bad")), {},
                        [&](const LuaScriptError& error) { reported = error.what(); });
    EXPECT_THAT(reported, HasSubstr("oops"));
}

TEST(LuaSandbox, DrawsRandomNumbersInTheAskedRange) {
    Sandbox sandbox;
    sandbox.Run(
        "for i = 1, 200 do local r = math.random(6) assert(r >= 1 and r <= 6 and r == math.floor(r)) "
        "assert(math.random(3, 3) == 3) assert(math.random(2.9) <= 2) local p = math.random() "
        "assert(p >= 0 and p < 1) assert(math.random(0) == 1) end");
    EXPECT_THAT(ErrorOf(sandbox, "math.random(nil, 3)"), HasSubstr("Expected integer, got null"));
    // A bound of another kind is named as the conversions name it.
    EXPECT_THAT(ErrorOf(sandbox, "math.random('six')"), HasSubstr("Expected integer, got String"));
    EXPECT_THAT(ErrorOf(sandbox, "math.random(1, {})"), HasSubstr("Expected integer, got Dictionary`2"));
}

}  // namespace
}  // namespace quorvel::mods
