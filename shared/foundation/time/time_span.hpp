#pragma once

#include <compare>
#include <cstdint>
#include <limits>

namespace quorvel {

/// A duration in 100-nanosecond ticks. `MaxValue` means "without limit", so all arithmetic saturates.
class TimeSpan {
public:
    static constexpr std::int64_t TicksPerMillisecond = 10'000;
    static constexpr std::int64_t TicksPerSecond = 1000 * TicksPerMillisecond;
    static constexpr std::int64_t TicksPerMinute = 60 * TicksPerSecond;
    static constexpr std::int64_t TicksPerHour = 60 * TicksPerMinute;
    static constexpr std::int64_t TicksPerDay = 24 * TicksPerHour;

    static const TimeSpan Zero;
    static const TimeSpan MinValue;
    static const TimeSpan MaxValue;

    constexpr TimeSpan() = default;

    static constexpr TimeSpan FromTicks(std::int64_t ticks) { return TimeSpan(ticks); }
    /// These round to the nearest tick, and throw for NaN.
    static constexpr TimeSpan FromMilliseconds(double count) { return FromUnits(count, TicksPerMillisecond); }
    static constexpr TimeSpan FromSeconds(double count) { return FromUnits(count, TicksPerSecond); }
    static constexpr TimeSpan FromMinutes(double count) { return FromUnits(count, TicksPerMinute); }
    static constexpr TimeSpan FromHours(double count) { return FromUnits(count, TicksPerHour); }
    static constexpr TimeSpan FromDays(double count) { return FromUnits(count, TicksPerDay); }

    constexpr std::int64_t Ticks() const { return _ticks; }

    /// The parts as a clock shows them; all are zero or negative for a negative span.
    constexpr int Days() const { return static_cast<int>(_ticks / TicksPerDay); }
    constexpr int Hours() const { return static_cast<int>(_ticks / TicksPerHour % 24); }
    constexpr int Minutes() const { return static_cast<int>(_ticks / TicksPerMinute % 60); }
    constexpr int Seconds() const { return static_cast<int>(_ticks / TicksPerSecond % 60); }
    constexpr int Milliseconds() const { return static_cast<int>(_ticks / TicksPerMillisecond % 1000); }

    constexpr double TotalDays() const { return In(TicksPerDay); }
    constexpr double TotalHours() const { return In(TicksPerHour); }
    constexpr double TotalMinutes() const { return In(TicksPerMinute); }
    constexpr double TotalSeconds() const { return In(TicksPerSecond); }
    constexpr double TotalMilliseconds() const { return In(TicksPerMillisecond); }

    constexpr TimeSpan Abs() const { return _ticks < 0 ? -*this : *this; }

    constexpr auto operator<=>(const TimeSpan&) const = default;

    constexpr TimeSpan operator-() const { return TimeSpan() - *this; }
    constexpr TimeSpan operator+(TimeSpan other) const {
        if (other._ticks > 0 && _ticks > kMost - other._ticks) {
            return TimeSpan(kMost);
        }
        return TimeSpan(other._ticks < 0 && _ticks < kLeast - other._ticks ? kLeast : _ticks + other._ticks);
    }
    constexpr TimeSpan operator-(TimeSpan other) const {
        if (other._ticks < 0 && _ticks > kMost + other._ticks) {
            return TimeSpan(kMost);
        }
        return TimeSpan(other._ticks > 0 && _ticks < kLeast + other._ticks ? kLeast : _ticks - other._ticks);
    }
    constexpr TimeSpan operator*(double factor) const { return FromUnits(factor, _ticks); }
    constexpr TimeSpan& operator+=(TimeSpan other) { return *this = *this + other; }
    constexpr TimeSpan& operator-=(TimeSpan other) { return *this = *this - other; }

private:
    static constexpr std::int64_t kLeast = std::numeric_limits<std::int64_t>::min();
    static constexpr std::int64_t kMost = std::numeric_limits<std::int64_t>::max();

    constexpr explicit TimeSpan(std::int64_t ticks) : _ticks(ticks) {}

    static constexpr TimeSpan FromUnits(double count, std::int64_t ticksPerUnit) {
        const double ticks = count * static_cast<double>(ticksPerUnit);
        if (ticks != ticks) {
            ThrowNotANumber();
        }
        if (ticks >= 0x1p63 || ticks <= -0x1p63) {
            return TimeSpan(ticks > 0 ? kMost : kLeast);
        }
        return TimeSpan(static_cast<std::int64_t>(ticks + (ticks < 0 ? -0.5 : 0.5)));
    }
    [[noreturn]] static void ThrowNotANumber();

    constexpr double In(std::int64_t ticksPerUnit) const {
        return static_cast<double>(_ticks) / static_cast<double>(ticksPerUnit);
    }

    std::int64_t _ticks = 0;
};

inline constexpr TimeSpan TimeSpan::Zero{};
inline constexpr TimeSpan TimeSpan::MinValue{kLeast};
inline constexpr TimeSpan TimeSpan::MaxValue{kMost};

}  // namespace quorvel
