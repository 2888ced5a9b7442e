#pragma once

#include <mutex>
#include <optional>
#include <string>

#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/foundation/time/date_time.hpp"

namespace quorvel::mods {

struct ModPerfTrackerFnData {
    double TimeSpent = 0;  ///< In milliseconds.
    int TimesInvoked = 0;

    void Add(double milliseconds) {
        ++TimesInvoked;
        TimeSpent += milliseconds;
    }
};

/// By mod, and in it by function name, each in the order first booked.
using ModPerfFigures = Dictionary<ModIDType, Dictionary<std::string, ModPerfTrackerFnData>>;

/// How often each mod's hook functions ran and how long they took. A report may be written from another thread.
class ModPerfTracker {
public:
    explicit ModPerfTracker(std::string desc) : _desc(std::move(desc)) {}

    void FunctionStart(ModIDType modID, const std::string& fnName);
    /// Throws unless it ends what was started.
    void FunctionEnd(ModIDType modID, const std::string& fnName);
    std::string ToString() const;
    /// What was booked since the last call, for its owner to keep; the report's totals go on growing.
    ModPerfFigures TakeBooked();

private:
    mutable std::mutex _syncRoot;
    std::string _desc;
    ModPerfFigures _data;
    ModPerfFigures _booked;
    std::optional<ModIDType> _modIDInProgress;
    std::optional<std::string> _fnNameInProgress;
    std::optional<Stopwatch> _swInProgress;
    DateTime _startedAt;
};

}  // namespace quorvel::mods
