#include <vector>

#include <benchmark/benchmark.h>

#include "shared/mods/host/lua_script.hpp"
#include "shared/mods/host/lua_value.hpp"

namespace quorvel {
namespace {

using mods::LuaScript;

/// What a mod's script costs before its first hook: the interpreter, its sandbox and one small file. Every turn that a
/// server resolves makes one for each of its game's mods.
void ModScriptMade(benchmark::State& state) {
    for (auto _ : state) {
        LuaScript script({});
        script.LoadScript("local rules = {armies = 5, cities = {1, 2, 3}} function Server_AdvanceTurn_End() end",
                          "Made.lua");
        benchmark::DoNotOptimize(&script);
    }
}

/// A hook that makes and drops what mods make most: small tables, texts, closures and tables grown entry by entry.
void ModHookAllocating(benchmark::State& state) {
    LuaScript script({});
    script.LoadScript(R"(
function Work()
    local kept = {}
    for i = 1, 4000 do
        local territory = {ID = i, Armies = i % 7, Name = 'Territory ' .. i}
        kept[#kept + 1] = territory
        kept[territory] = function() return territory.Armies end
    end
    local names = {}
    for i = 1, 2000 do names['name' .. i] = string.rep('x', i % 90) end
    local total = 0
    for key, value in pairs(kept) do if type(key) == 'number' then total = total + value.Armies end end
    return total
end)",
                      "Work.lua");
    for (auto _ : state) {
        benchmark::DoNotOptimize(script.CallFunctionIfExists("Work", [] { return std::vector<mods::LuaValue>(); }));
    }
}

}  // namespace

BENCHMARK(ModScriptMade)->Unit(benchmark::kMicrosecond);
BENCHMARK(ModHookAllocating)->Unit(benchmark::kMillisecond);

}  // namespace quorvel
