#pragma once

#include <compare>
#include <cstdint>

#include "shared/foundation/time/time_span.hpp"

namespace quorvel {

enum class DateTimeKind : std::uint8_t { Unspecified, Utc, Local };

/// A date and time of day as a calendar and a clock show them.
struct CivilTime {
    int Year = 1;
    int Month = 1;
    int Day = 1;
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
    int Millisecond = 0;

    bool operator==(const CivilTime&) const = default;
};

/// Ticks since 0001-01-01 with a kind. Comparisons and differences use the ticks alone, whatever the kinds.
/// `MinValue` means "never" and `MaxValue` "for ever": sums stop at them and no time zone moves them.
class DateTime {
public:
    static constexpr std::int64_t MaxTicks = 3'155'378'975'999'999'999;

    static const DateTime MinValue;
    static const DateTime MaxValue;
    static const DateTime UnixEpoch;

    constexpr DateTime() = default;
    /// Throws std::out_of_range outside the years 1 to 9999.
    constexpr explicit DateTime(std::int64_t ticks, DateTimeKind kind = DateTimeKind::Unspecified)
        : _ticks(ticks), _kind(kind) {
        if (ticks < 0 || ticks > MaxTicks) {
            ThrowOutOfRange();
        }
    }

    /// `DateTime::Utc({2024, 9, 3, 14, 30})`. These throw std::out_of_range for a day or time that does not exist.
    static DateTime Utc(const CivilTime& time) { return FromCivil(time, DateTimeKind::Utc); }
    static DateTime Local(const CivilTime& time) { return FromCivil(time, DateTimeKind::Local); }
    static DateTime FromCivil(const CivilTime& time, DateTimeKind kind);

    constexpr std::int64_t Ticks() const { return _ticks; }
    constexpr DateTimeKind Kind() const { return _kind; }
    constexpr DateTime WithKind(DateTimeKind kind) const { return DateTime(_ticks, kind); }

    CivilTime Civil() const;
    int Year() const { return Civil().Year; }
    int Month() const { return Civil().Month; }
    int Day() const { return Civil().Day; }
    constexpr int Hour() const { return TimeOfDay().Hours(); }
    constexpr int Minute() const { return TimeOfDay().Minutes(); }
    constexpr int Second() const { return TimeOfDay().Seconds(); }
    constexpr int Millisecond() const { return TimeOfDay().Milliseconds(); }
    /// 0 is Sunday.
    constexpr int DayOfWeek() const { return static_cast<int>((_ticks / TimeSpan::TicksPerDay + 1) % 7); }
    constexpr TimeSpan TimeOfDay() const { return TimeSpan::FromTicks(_ticks % TimeSpan::TicksPerDay); }
    /// Midnight at the start of this day.
    constexpr DateTime Date() const { return *this - TimeOfDay(); }

    /// An unspecified kind is taken as local time.
    DateTime ToUniversalTime() const;
    /// An unspecified kind is taken as UTC.
    DateTime ToLocalTime() const;

    /// The same day of another month, or that month's last day.
    DateTime AddMonths(int months) const;

    constexpr bool operator==(const DateTime& other) const { return _ticks == other._ticks; }
    constexpr std::strong_ordering operator<=>(const DateTime& other) const { return _ticks <=> other._ticks; }

    constexpr DateTime operator+(TimeSpan span) const {
        const std::int64_t ticks = (TimeSpan::FromTicks(_ticks) + span).Ticks();
        DateTime sum = *this;
        sum._ticks = ticks < 0 ? 0 : ticks > MaxTicks ? MaxTicks : ticks;
        return sum;
    }
    constexpr DateTime operator-(TimeSpan span) const { return *this + -span; }
    constexpr TimeSpan operator-(DateTime other) const { return TimeSpan::FromTicks(_ticks - other._ticks); }
    constexpr DateTime& operator+=(TimeSpan span) { return *this = *this + span; }
    constexpr DateTime& operator-=(TimeSpan span) { return *this = *this - span; }

private:
    [[noreturn]] static void ThrowOutOfRange();

    std::int64_t _ticks = 0;
    DateTimeKind _kind = DateTimeKind::Unspecified;
    /// When the clocks go back an hour of local time happens twice; this tells the first time from the second.
    bool _beforeClocksWentBack = false;
};

inline constexpr DateTime DateTime::MinValue{};
inline constexpr DateTime DateTime::MaxValue{MaxTicks};
inline constexpr DateTime DateTime::UnixEpoch{621'355'968'000'000'000, DateTimeKind::Utc};

/// How far the device's time zone is ahead of UTC at the given moment.
TimeSpan UtcOffsetAt(DateTime moment);

namespace SharedUtility {

/// 2000-01-01 UTC, from which dates in binary records are counted.
inline constexpr DateTime BaseDateTime{630'822'816'000'000'000, DateTimeKind::Utc};

/// Whole milliseconds from 1970-01-01 UTC to the date's UTC form.
std::int64_t MillisecondsSinceEpoch(DateTime date);
/// Its inverse, under which the smallest and largest dates survive. Throws std::out_of_range beyond the largest.
DateTime DateFromMillisecondsSinceEpoch(std::int64_t ms, bool toLocal);
/// Also accepts the ticks that older saves hold.
DateTime DateFromMillisecondsSinceEpochBackcompat(std::int64_t ms, bool toLocal);

}  // namespace SharedUtility

}  // namespace quorvel
