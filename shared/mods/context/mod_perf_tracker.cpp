/*
 * Times one hook function at a time and books each finished call twice: in totals that keep
 * growing for the report, and in figures that the owner takes away. A start must be followed by
 * the end of the same mod and function before the next start, as there is one slot for the call in
 * progress. One mutex guards all of it, so a report can be written while a call runs.
 */
#include "shared/mods/context/mod_perf_tracker.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/foundation/time/time_text.hpp"

namespace quorvel::mods {

void ModPerfTracker::FunctionStart(ModIDType modID, const std::string& fnName) {
    const std::scoped_lock lock(_syncRoot);
    _modIDInProgress = modID;
    _fnNameInProgress = fnName;
    _swInProgress.emplace();
    _startedAt = TimeZk::Now();
}

void ModPerfTracker::FunctionEnd(ModIDType modID, const std::string& fnName) {
    const std::scoped_lock lock(_syncRoot);
    // Checked before anything is booked or cleared, so a mismatch leaves the call in progress as
    // it was.
    if (!_swInProgress || _fnNameInProgress != fnName || _modIDInProgress != modID) {
        throw std::logic_error("FunctionEnd mismatch");
    }
    // Whole milliseconds are booked: 2.9 counts as 2, and a call of 0.4 adds to the count but no
    // time.
    const double milliseconds = std::floor(_swInProgress->Elapsed().TotalMilliseconds());
    _data[modID][fnName].Add(milliseconds);
    _booked[modID][fnName].Add(milliseconds);
    _modIDInProgress.reset();
    _fnNameInProgress.reset();
    _swInProgress.reset();
}

std::string ModPerfTracker::ToString() const {
    const std::scoped_lock lock(_syncRoot);
    struct Total {
        ModIDType ModID;
        int Invoked = 0;
        double Spent = 0;
    };
    std::vector<Total> totals;
    for (const auto& [modID, functions] : _data) {
        Total& total = totals.emplace_back(Total{modID});
        for (const auto& [name, data] : functions) {
            total.Invoked += data.TimesInvoked;
            total.Spent += data.TimeSpent;
        }
    }
    // Longest time first; mods with equal times keep the order in which they were first booked.
    std::ranges::stable_sort(totals, std::greater(), &Total::Spent);
    std::vector<std::string> lines;
    for (const Total& total : totals) {
        lines.push_back(fmt::format("{} invoked {} times and spent {}ms", total.ModID, total.Invoked,
                                    SharedUtility::DoubleToString(total.Spent)));
    }
    std::string report = _desc + ": " + fmt::format("{}", fmt::join(lines, "\n"));
    if (_fnNameInProgress && _swInProgress && _modIDInProgress) {
        report += fmt::format("\n\n{} in-progress: {} since {}", *_modIDInProgress, *_fnNameInProgress,
                              quorvel::ToString(_startedAt));
    }
    return report;
}

ModPerfFigures ModPerfTracker::TakeBooked() {
    const std::scoped_lock lock(_syncRoot);
    // Taken and emptied under one lock, so no call is lost or handed out twice.
    return std::exchange(_booked, {});
}

}  // namespace quorvel::mods
