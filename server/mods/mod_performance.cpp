/*
 * Stores timings of mod functions as rows in `mod_perf` and gives them back as sums over a sliding
 * window. Reading and dropping share one cutoff taken from the current time, so a row leaves the
 * sums just as it becomes due for deletion. A late or failed drop therefore leaves the totals
 * right and only lets old rows pile up.
 */
#include "server/mods/mod_performance.hpp"

#include <algorithm>
#include <chrono>
#include <span>

#include <nlohmann/json.hpp>

#include "server/net/server_core.hpp"
#include "shared/foundation/time/clock.hpp"

namespace quorvel::server {
namespace {

constexpr std::chrono::hours kModPerformanceUpkeep{1};
/// Well within what either database binds to one statement; a game of many mods adds more than one, all sent at once.
constexpr std::size_t kModPerformanceRowsPerStatement = 200;

// The bound is inclusive: a row stamped exactly at the cutoff is still summed and not yet dropped.
std::int64_t OldestKeptModPerformance() {
    return (TimeZk::UtcNow() - kModPerformanceKept).Ticks();
}

}  // namespace

void KeepModPerformance(Transaction& db, const std::vector<ModFunctionPerf>& figures) {
    // Read once, so that the figures of one call share a stamp and age out together, however many
    // statements carry them.
    const std::int64_t now = TimeZk::UtcNow().Ticks();
    // 450 figures make statements of 200, 200 and 50 rows; an empty list makes none.
    for (std::size_t from = 0; from < figures.size(); from += kModPerformanceRowsPerStatement) {
        std::string sql = "INSERT INTO mod_perf (mod, function, spent, times, at) VALUES ";
        std::vector<SqlValue> values;
        for (const ModFunctionPerf& figure :
             std::span(figures).subspan(from, std::min(kModPerformanceRowsPerStatement, figures.size() - from))) {
            // `values` is empty only at a statement's first row, so each later row brings its own
            // comma.
            sql += values.empty() ? "(?, ?, ?, ?, ?)" : ", (?, ?, ?, ?, ?)";
            values.insert(values.end(),
                          {Id(figure.ModID), figure.Function, figure.Spent, std::int64_t{figure.Times}, now});
        }
        db.ExecuteLater(sql, values);
    }
}

std::vector<ModFunctionTotal> RecentModPerformance(Transaction& db, ModIDType modID) {
    Rows rows =
        db.Query("SELECT function, SUM(spent), SUM(times) FROM mod_perf WHERE mod = ? AND at >= ? GROUP BY function",
                 {Id(modID), OldestKeptModPerformance()});
    std::vector<ModFunctionTotal> totals;
    while (rows.executeStep()) {
        totals.push_back({.Function = rows.getColumn(0).getString(),
                          .Spent = rows.getColumn(1).getDouble(),
                          .Times = rows.getColumn(2).getInt64()});
    }
    // By the bytes of the names, as each database's own order of text may differ.
    std::ranges::sort(totals, {}, &ModFunctionTotal::Function);
    return totals;
}

std::string PerformanceSummary(const std::vector<ModFunctionTotal>& totals) {
    // Starting from an object makes a mod without figures come out as {} rather than null; the
    // ordered kind keeps the members in the order of `totals`.
    nlohmann::ordered_json summary = nlohmann::ordered_json::object();
    for (const ModFunctionTotal& total : totals) {
        summary[total.Function] = {{"spent", total.Spent}, {"times", total.Times}};
    }
    return summary.dump();
}

int DropOldModPerformance(Transaction& db) {
    return db.Execute("DELETE FROM mod_perf WHERE at < ?", {OldestKeptModPerformance()});
}

void AddModPerformanceUpkeep(ServerCore& core) {
    // The job holds `core` by reference, so `core` must outlive it.
    core.Every("mod performance", kModPerformanceUpkeep, "The mods' old performance figures could not be dropped",
               [&core] { core.Db.Write([](Transaction& db) { DropOldModPerformance(db); }); });
}

}  // namespace quorvel::server
