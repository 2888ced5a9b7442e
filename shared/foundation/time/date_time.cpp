#include "shared/foundation/time/date_time.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <ctime>
#include <stdexcept>

#include "shared/foundation/numbers/numeric.hpp"
#include "shared/foundation/time/time_zone.hpp"

namespace quorvel {
namespace {

namespace chrono = std::chrono;

constexpr std::int64_t kDaysBeforeUnixEpoch = DateTime::UnixEpoch.Ticks() / TimeSpan::TicksPerDay;
constexpr TimeSpan kDay = TimeSpan::FromDays(1);

chrono::year_month_day CalendarDay(const CivilTime& time) {
    return chrono::year(time.Year) / time.Month / time.Day;
}

std::int64_t TicksOf(const CivilTime& time) {
    const std::int64_t days = chrono::sys_days(CalendarDay(time)).time_since_epoch().count() + kDaysBeforeUnixEpoch;
    return days * TimeSpan::TicksPerDay + time.Hour * TimeSpan::TicksPerHour + time.Minute * TimeSpan::TicksPerMinute +
           time.Second * TimeSpan::TicksPerSecond + time.Millisecond * TimeSpan::TicksPerMillisecond;
}

bool Exists(const CivilTime& time) {
    using SharedUtility::IsBetweenOrEqual;
    return IsBetweenOrEqual(time.Year, 1, 9999) && IsBetweenOrEqual(time.Month, 1, 12) &&
           IsBetweenOrEqual(time.Day, 1, 31) && CalendarDay(time).ok() && IsBetweenOrEqual(time.Hour, 0, 23) &&
           IsBetweenOrEqual(time.Minute, 0, 59) && IsBetweenOrEqual(time.Second, 0, 59) &&
           IsBetweenOrEqual(time.Millisecond, 0, 999);
}

/// The device's offset at a moment whose ticks are UTC, as the C library gives it: under one lock of the whole
/// process, which every thread that decodes a date would take five times.
TimeSpan LibraryZoneOffset(std::int64_t seconds) {
    const std::time_t unixTime = seconds - DateTime::UnixEpoch.Ticks() / TimeSpan::TicksPerSecond;
    std::tm local{};
    if (!localtime_r(&unixTime, &local)) {
        return TimeSpan::Zero;
    }
    const std::int64_t localTicks =
        TicksOf({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec});
    return TimeSpan::FromTicks(localTicks - seconds * TimeSpan::TicksPerSecond);
}

/// Bumped when the device's zone changes, which empties every thread's offsets.
std::atomic<std::uint64_t> gZone = 1;

/// One hour's offset, known to hold for the whole hour.
struct KnownHour {
    std::uint64_t Zone = 0;
    std::int64_t Hour = 0;
    TimeSpan Offset;
};

/// The device's offset at a moment whose ticks are UTC, whatever its kind says. Each thread keeps the offsets of the
/// hours it asked for, so that dates around the same few moments cost the library nothing after the first. An hour
/// is kept only when it starts and ends at the same offset: no zone changes its clocks twice within an hour, so the
/// offset holds for all of it; an hour in which the clocks change is asked of the library each time.
TimeSpan ZoneOffset(DateTime utc) {
    constexpr std::int64_t kSecondsPerHour = TimeSpan::TicksPerHour / TimeSpan::TicksPerSecond;
    thread_local std::array<KnownHour, 64> tKnown;
    const std::int64_t seconds = utc.Ticks() / TimeSpan::TicksPerSecond;
    const std::int64_t hour = seconds / kSecondsPerHour;
    const std::uint64_t zone = gZone.load(std::memory_order_acquire);
    KnownHour& known = tKnown[static_cast<std::size_t>(hour) % tKnown.size()];
    if (known.Zone == zone && known.Hour == hour) {
        return known.Offset;
    }
    const TimeSpan first = LibraryZoneOffset(hour * kSecondsPerHour);
    if (LibraryZoneOffset((hour + 1) * kSecondsPerHour - 1) != first) {
        return LibraryZoneOffset(seconds);
    }
    known = {.Zone = zone, .Hour = hour, .Offset = first};
    return first;
}

bool IsNeverOrForever(DateTime date) {
    return date == DateTime::MinValue || date == DateTime::MaxValue;
}

}  // namespace

void TimeSpan::ThrowNotANumber() {
    throw std::invalid_argument("A time span must be a number");
}

void DateTime::ThrowOutOfRange() {
    throw std::out_of_range("The date is out of range");
}

DateTime DateTime::FromCivil(const CivilTime& time, DateTimeKind kind) {
    if (!Exists(time)) {
        ThrowOutOfRange();
    }
    return DateTime(TicksOf(time), kind);
}

CivilTime DateTime::Civil() const {
    const chrono::year_month_day day(
        chrono::sys_days(chrono::days(_ticks / TimeSpan::TicksPerDay - kDaysBeforeUnixEpoch)));
    return {.Year = static_cast<int>(day.year()),
            .Month = static_cast<int>(static_cast<unsigned>(day.month())),
            .Day = static_cast<int>(static_cast<unsigned>(day.day())),
            .Hour = Hour(),
            .Minute = Minute(),
            .Second = Second(),
            .Millisecond = Millisecond()};
}

DateTime DateTime::ToUniversalTime() const {
    if (_kind == DateTimeKind::Utc || IsNeverOrForever(*this)) {
        return WithKind(DateTimeKind::Utc);
    }
    // Near a change of the clocks either of two offsets may apply. The one that leads back to this time is right.
    const TimeSpan before = ZoneOffset(*this - kDay);
    const TimeSpan after = ZoneOffset(*this + kDay);
    const bool useAfter = !_beforeClocksWentBack && ZoneOffset(*this - after) == after;
    const bool useBefore = !useAfter && (ZoneOffset(*this - before) == before || ZoneOffset(*this - after) != after);
    return (*this - (useBefore ? before : after)).WithKind(DateTimeKind::Utc);
}

DateTime DateTime::ToLocalTime() const {
    if (_kind == DateTimeKind::Local) {
        return *this;
    }
    if (IsNeverOrForever(*this)) {
        return WithKind(DateTimeKind::Local);
    }
    DateTime local = (*this + ZoneOffset(*this)).WithKind(DateTimeKind::Local);
    local._beforeClocksWentBack = local.ToUniversalTime() > *this;
    return local;
}

DateTime DateTime::AddMonths(int months) const {
    const CivilTime time = Civil();
    const std::int64_t monthIndex = std::int64_t{time.Year} * 12 + time.Month - 1 + months;
    if (monthIndex < 12 || monthIndex >= 10'000 * 12) {
        return (months < 0 ? MinValue : MaxValue).WithKind(_kind);
    }
    const int year = static_cast<int>(monthIndex / 12);
    const int month = static_cast<int>(monthIndex % 12) + 1;
    const auto lastDay = static_cast<unsigned>((chrono::year(year) / month / chrono::last).day());
    return FromCivil({year, month, std::min(time.Day, static_cast<int>(lastDay))}, _kind) + TimeOfDay();
}

TimeSpan UtcOffsetAt(DateTime moment) {
    return ZoneOffset(moment.ToUniversalTime());
}

void TimeZoneChanged() {
    gZone.fetch_add(1, std::memory_order_release);
}

namespace SharedUtility {
namespace {

constexpr std::int64_t kEarliestMilliseconds = -10'000'000'000'000;
/// The end of the year 9999. The largest date is written one below it, since the fraction is cut off.
constexpr std::int64_t kLatestMilliseconds = 253'402'300'800'000;

}  // namespace

std::int64_t MillisecondsSinceEpoch(DateTime date) {
    return (date.ToUniversalTime() - DateTime::UnixEpoch).Ticks() / TimeSpan::TicksPerMillisecond;
}

DateTime DateFromMillisecondsSinceEpoch(std::int64_t ms, bool toLocal) {
    if (ms < kEarliestMilliseconds) {
        return DateTime::MinValue;
    }
    if (ms > kLatestMilliseconds) {
        throw std::out_of_range("The date is out of range");
    }
    if (ms >= kLatestMilliseconds - 1) {
        return DateTime::MaxValue;
    }
    const DateTime utc = DateTime::UnixEpoch + TimeSpan::FromTicks(ms * TimeSpan::TicksPerMillisecond);
    return toLocal ? utc.ToLocalTime() : utc;
}

DateTime DateFromMillisecondsSinceEpochBackcompat(std::int64_t ms, bool toLocal) {
    const bool isTicks = ms > kLatestMilliseconds;
    return DateFromMillisecondsSinceEpoch(
        isTicks ? (ms - DateTime::UnixEpoch.Ticks()) / TimeSpan::TicksPerMillisecond : ms, toLocal);
}

}  // namespace SharedUtility

}  // namespace quorvel
