#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "server/store/store.hpp"
#include "shared/authority/mods/mod_hooks.hpp"
#include "shared/foundation/time/date_time.hpp"

// What the hooks of the mods took in the games that this server hosts. Each save of a game adds what its mods' hooks
// took since the game was loaded, a row to each mod's function, and never changes a row: games that play one mod
// save side by side without meeting on its rows. A mod's author reads the sums of the last 30 days, in the mod's
// details and on its performance page; the job "mod performance" drops the rows older than that.

namespace quorvel::server {

class ServerCore;

/// How far back a mod's figures are summed, and kept.
inline constexpr TimeSpan kModPerformanceKept = TimeSpan::FromDays(30);
/// The mod's performance page, with "?ModID=" and its number.
inline constexpr std::string_view kModPerformancePath = "/API/GetModPerformance";

/// Adds the figures to the write, stamped now, in one statement that goes to the database with the write's next.
void KeepModPerformance(Transaction& db, const std::vector<ModFunctionPerf>& figures);

/// What one function of a mod took in the last 30 days.
struct ModFunctionTotal {
    std::string Function;
    /// Whole milliseconds, summed.
    double Spent = 0;
    std::int64_t Times = 0;

    bool operator==(const ModFunctionTotal&) const = default;
};
/// The mod's functions that ran in the 30 days before now, by name.
std::vector<ModFunctionTotal> RecentModPerformance(Transaction& db, ModIDType modID);
/// The same as the mod's details carry them: a JSON object with a member for each function, holding its "spent"
/// milliseconds and its "times" called.
std::string PerformanceSummary(const std::vector<ModFunctionTotal>& totals);

/// Drops the figures older than 30 days, and tells how many rows it dropped.
int DropOldModPerformance(Transaction& db);
/// Has one server drop them every hour.
void AddModPerformanceUpkeep(ServerCore& core);

}  // namespace quorvel::server
