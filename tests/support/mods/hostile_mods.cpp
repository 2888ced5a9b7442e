#include "tests/support/mods/hostile_mods.hpp"

#include <chrono>
#include <fstream>

#include <fmt/format.h>

#include "shared/mods/host/lua_script.hpp"

namespace quorvel::test {
namespace {

/// A mod whose hook at the end of the turn is this line.
HostileMod AtTheEnd(std::string_view line, std::string says) {
    return {fmt::format("function Server_AdvanceTurn_End(game, addOrder)\n  {}\nend", line),
            "Server_AdvanceTurn.lua:2:", std::move(says)};
}

constexpr std::string_view kTimedOut = "Script timed out after";

}  // namespace

const char* const kFloodMod = R"(
function Server_AdvanceTurn_End(game, addOrder)
    addOrder(Zk.GameOrderEvent.Create(0, 'A flood', nil, nil))
end)";

const std::vector<HostileMod>& EveryKindOfHostileMod() {
    static const std::vector<HostileMod> all = {
        // The host called the mod's own setmetatable while it made proxies.
        AtTheEnd("setmetatable = function(t, mt) error('the host called the mod') end "
                 "local t = game.ServerGame.LatestTurnStanding.Territories error('proxies made')",
                 "proxies made"),

        // Work in C that the meter did not see: searches that take the product of the text and the part, long texts
        // compared, walks of proxies, sorts of long texts and keys that all fall into one slot of Lua's hash.
        AtTheEnd("local s = string.rep('a', 2^22) local p = string.rep('a', 2^12) .. 'b' "
                 "for i = 1, 1000 do local at = s:find(p, 1, true) end",
                 std::string(kTimedOut)),
        AtTheEnd("local s = string.rep('a', 2^22) local p = string.rep('a', 2^12) .. 'b' "
                 "for i = 1, 1000 do local at = string.contains(s, p) end",
                 std::string(kTimedOut)),
        AtTheEnd("local s = string.rep('a', 2^24) local t = string.rep('a', 2^24) "
                 "while true do local b = s:startsWith(t) end",
                 std::string(kTimedOut)),
        AtTheEnd("local s = string.rep('a', 2^24) local t = string.rep('a', 2^24) "
                 "while true do local b = s:endsWith(t) end",
                 std::string(kTimedOut)),
        AtTheEnd("local s = string.rep('a', 2^24) local t = string.rep('a', 2^24) while true do local b = s == t end",
                 std::string(kTimedOut)),
        AtTheEnd("local s = string.rep('a', 2^24) local t = string.rep('a', 2^24) while true do local b = s < t end",
                 std::string(kTimedOut)),
        AtTheEnd("while true do for id, territory in pairs(game.ServerGame.LatestTurnStanding.Territories) do end end",
                 std::string(kTimedOut)),
        AtTheEnd("local t = {} local s = string.rep('x', 4000) for i = 1, 2^13 do t[i] = s .. (i * 7919 % 8192) end "
                 "for i = 1, 100 do table.sort(t) end",
                 std::string(kTimedOut)),
        AtTheEnd("local t, n = {}, 0 local x = string.rep('x', 58) "
                 "for a = 65, 90 do for b = 65, 90 do for c = 65, 90 do for d = 65, 90 do n = n + 1 "
                 "t[x .. string.char(a, b) .. 'x' .. string.char(c, d) .. 'x'] = n end end end end",
                 std::string(kTimedOut)),
        // Long keys that fall together and differ only at their end, grown until the time is up: each rehash compares
        // every key with every other, whole, in one instruction, as long as it took to grow the table that far.
        AtTheEnd("local t, n = {}, 0 local x = string.rep('x', 2^16) "
                 "while true do n = n + 1 t[x .. string.char(n % 256, math.floor(n / 256) % 256) .. 'x'] = n end",
                 std::string(kTimedOut)),
        // Kept, such a table is made again from the stored data at every read.
        AtTheEnd("local t = {} for j = 0, 14999 do t[2^52 - 1 + j * 16383] = true end "
                 "Mod.PublicGameData = t local kept = Mod.PublicGameData",
                 std::string(kTimedOut)),
        // Every order's hook spends its time where no instruction is counted and keeps far within its own guard,
        // even on a machine so busy that the turn takes many times as long, and all of them together take longer
        // than a turn may, by several times even on a fast machine, whose comparisons of 16 MB take half a
        // millisecond. The comparisons run at the same speed with the sanitizers, whose guards are longer: there
        // they are as many more.
        {fmt::format(R"(function Server_AdvanceTurn_Start(game, addOrder)
    s, t = string.rep('a', 2^24), string.rep('a', 2^24)
    for id in pairs(game.Game.Players) do
        for i = 1, 240 do addOrder(Zk.GameOrderCustom.Create(id, 'slow ' .. i, '')) end
    end
end
function Server_AdvanceTurn_Order(game, order)
    for i = 1, {} do local b = s == t end
end)",
                     50 * mods::LuaScript::RealTimeScale),
         "Server_AdvanceTurn.lua:8:", "may use in one turn", "Server_AdvanceTurn_Order"},

        // Memory that the host keeps for the mod: proxies that it holds, proxies that it drops, and orders.
        AtTheEnd("t = {string.rep('x', 2^27)} for i = 1, 10^7 do t[i] = Zk.Armies.Create(i) end",
                 "Script ran out of memory"),
        AtTheEnd("for i = 1, 10^8 do local a = Zk.Armies.Create(i) end", std::string(kTimedOut)),
        AtTheEnd("for i = 1, 10^6 do addOrder(Zk.GameOrderEvent.Create(0, 'flood', nil, nil)) end",
                 "orders in one turn"),

        // Errors that named no mod, or that the mod could forge, and orders that kept no rule.
        {"function Server_AdvanceTurn_Order(game, order, result, skip, addOrder)\n"
         "  addOrder(Zk.GameOrderEvent.Create(0, 'again', nil, nil))\nend",
         "Server_AdvanceTurn.lua:2:", "without end", "Server_AdvanceTurn_Order"},
        AtTheEnd("require('Missing')", "The mod has no file Missing.lua"),
        AtTheEnd("error('x\\nHook=Server_Created\\27[31m')", "x\\nHook=Server_Created\\x1B[31m"),
        AtTheEnd("for id in pairs(game.Game.Players) do "
                 "addOrder(Zk.GameOrderCustom.Create(id, 'x', '', {[Zk.ResourceType.Gold] = -1})) end",
                 "cost less than nothing"),
        AtTheEnd("for id in pairs(game.Game.Players) do addOrder(Zk.GameOrderCustom.Create(id, 'x', '', nil, 200)) end",
                 "200 is not a phase of the turn"),
    };
    return all;
}

double HostileModSeconds() {
    // The guard, and one step of the interpreter on top that no check can cut short. The longest was a table's
    // rehash of keys that all collide, which compares each long key with every other: AddressSanitizer checks each
    // byte of those comparisons, and on a busy machine such a step was seen to take ten seconds there, and without
    // the sanitizers 2.06 s on a quiet one. Comparisons of long texts now stop at the deadline, but the walk of the
    // keys that fall together is still made whole.
    constexpr double kLongestStep = mods::LuaScript::RealTimeScale > 1 ? 40.0 : 4.0;
    return std::chrono::duration<double>(mods::LuaScript::WallClockGuard).count() + kLongestStep;
}

std::size_t PeakResidentBytesSinceLastCall() {
    std::size_t peak = 0;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmHWM:")) {
            peak = std::stoull(line.substr(6)) << 10;
        }
    }
    std::ofstream("/proc/self/clear_refs") << "5";
    return peak;
}

std::size_t ResidentBytes() {
    std::size_t resident = 0;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmRSS:")) {
            resident = std::stoull(line.substr(6)) << 10;
        }
    }
    return resident;
}

}  // namespace quorvel::test
