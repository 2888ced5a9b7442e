// Dates and time spans travel as a Double of milliseconds, with sentinels for their extremes.

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/time/date_time.hpp"

namespace quorvel {
namespace {

constexpr double kMillisecondsPerTick = 0.0001;
/// Dates this far from the epoch read as "for ever" or "never".
constexpr double kExtremeDate = 252'455'614'800'000;
constexpr double kLongestSpan = 922'337'203'685'477;
/// Spans this long read as "without limit".
constexpr double kExtremeSpan = 922'336'666'814'565;

double ToMilliseconds(TimeSpan span) {
    return static_cast<double>(span.Ticks()) * kMillisecondsPerTick;
}

/// Whole milliseconds, halves away from zero.
std::int64_t ToTicks(double milliseconds) {
    if (std::isnan(milliseconds)) {
        throw FormatError("A time is not a number");
    }
    return static_cast<std::int64_t>(milliseconds + std::copysign(0.5, milliseconds)) * TimeSpan::TicksPerMillisecond;
}

double EncodeDate(DateTime date) {
    const DateTime utc = date.ToUniversalTime();
    if (utc == DateTime::MinValue) {
        return std::numeric_limits<double>::lowest();
    }
    if (utc == DateTime::MaxValue) {
        return std::numeric_limits<double>::max();
    }
    return ToMilliseconds(utc - SharedUtility::BaseDateTime);
}

DateTime DecodeDate(double milliseconds) {
    if (std::abs(milliseconds) >= kExtremeDate) {
        return milliseconds > 0 ? DateTime::MaxValue : DateTime::MinValue;
    }
    try {
        return DateTime(SharedUtility::BaseDateTime.Ticks() + ToTicks(milliseconds), DateTimeKind::Utc).ToLocalTime();
    } catch (const std::out_of_range&) {
        // Read from outside, a date that no calendar holds is malformed rather than a fault of ours.
        throw FormatError(fmt::format("A date of {} ms is out of range", milliseconds));
    }
}

TimeSpan DecodeSpan(double milliseconds) {
    if (std::abs(milliseconds) >= kExtremeSpan) {
        return milliseconds > 0 ? TimeSpan::MaxValue : TimeSpan::MinValue;
    }
    return TimeSpan::FromTicks(ToTicks(milliseconds));
}

}  // namespace

void BinaryIO::Primitive(DateTime& value) {
    if (_reading) {
        value = DecodeDate(Read<double>());
    } else {
        Write(EncodeDate(value));
    }
}

void BinaryIO::Primitive(TimeSpan& value) {
    if (_reading) {
        value = DecodeSpan(Read<double>());
    } else {
        Write(std::clamp(ToMilliseconds(value), -kLongestSpan, kLongestSpan));
    }
}

}  // namespace quorvel
