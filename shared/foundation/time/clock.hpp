#pragma once

#include "shared/foundation/time/date_time.hpp"

namespace quorvel {

/// The program's one source of time: the device's clock, unless a `ManualClock` is alive.
namespace TimeZk {

/// Local time, shifted by the offset.
DateTime Now();
DateTime UtcNow();
DateTime NowNoOffset();

/// Time since some fixed moment. It never jumps when the player sets the clock: measure intervals with this.
TimeSpan Monotonic();

TimeSpan Offset();
void SetOffset(TimeSpan offset);

}  // namespace TimeZk

/// Stands in for the device's clock for as long as it lives, and moves only when told to.
class ManualClock {
public:
    /// Starts at noon UTC on 2024-06-01.
    ManualClock();
    explicit ManualClock(DateTime start);
    ~ManualClock();
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    /// Lets time pass.
    void Advance(TimeSpan elapsed);
    /// Sets the wall clock as a player might, leaving monotonic time alone.
    void SetWallClock(DateTime now);

    DateTime UtcNow() const { return _utcNow; }
    TimeSpan Monotonic() const { return _monotonic; }

private:
    DateTime _utcNow;
    TimeSpan _monotonic;
    ManualClock* _outer;
};

/// Measures monotonic time from its construction.
class Stopwatch {
public:
    TimeSpan Elapsed() const { return TimeZk::Monotonic() - _start; }
    void Restart() { _start = TimeZk::Monotonic(); }

private:
    TimeSpan _start = TimeZk::Monotonic();
};

}  // namespace quorvel
