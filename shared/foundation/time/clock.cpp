#include "shared/foundation/time/clock.hpp"

#include <atomic>
#include <chrono>

namespace quorvel {
namespace {

// Atomic because worker threads read the time for their log lines.
std::atomic<ManualClock*> manualClock = nullptr;
std::atomic<TimeSpan> offset = TimeSpan::Zero;

template <class DeviceClock>
TimeSpan Read() {
    using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, TimeSpan::TicksPerSecond>>;
    return TimeSpan::FromTicks(std::chrono::duration_cast<Ticks>(DeviceClock::now().time_since_epoch()).count());
}

DateTime UnshiftedUtcNow() {
    const ManualClock* manual = manualClock;
    return manual ? manual->UtcNow() : DateTime::UnixEpoch + Read<std::chrono::system_clock>();
}

}  // namespace

namespace TimeZk {

DateTime Now() {
    return NowNoOffset() + Offset();
}

DateTime UtcNow() {
    return UnshiftedUtcNow() + Offset();
}

DateTime NowNoOffset() {
    return UnshiftedUtcNow().ToLocalTime();
}

TimeSpan Monotonic() {
    const ManualClock* manual = manualClock;
    return manual ? manual->Monotonic() : Read<std::chrono::steady_clock>();
}

TimeSpan Offset() {
    return offset;
}

void SetOffset(TimeSpan newOffset) {
    offset = newOffset;
}

}  // namespace TimeZk

ManualClock::ManualClock() : ManualClock(DateTime::Utc({2024, 6, 1, 12})) {}

ManualClock::ManualClock(DateTime start) : _utcNow(start.ToUniversalTime()), _outer(manualClock) {
    manualClock = this;
}

ManualClock::~ManualClock() {
    manualClock = _outer;
}

void ManualClock::Advance(TimeSpan elapsed) {
    _utcNow += elapsed;
    _monotonic += elapsed;
}

void ManualClock::SetWallClock(DateTime now) {
    _utcNow = now.ToUniversalTime();
}

}  // namespace quorvel
