#include "shared/foundation/time/time_text.hpp"

#include <array>
#include <stdexcept>

#include <fmt/format.h>

#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/text/phrases.hpp"
#include "shared/foundation/time/clock.hpp"

namespace quorvel {

std::string ToShortDateString(DateTime date) {
    const CivilTime time = date.Civil();
    return fmt::format("{:02}/{:02}/{:04}", time.Month, time.Day, time.Year);
}

std::string ToShortTimeString(DateTime date) {
    return fmt::format("{:02}:{:02}", date.Hour(), date.Minute());
}

std::string ToString(DateTime date) {
    return fmt::format("{} {}:{:02}", ToShortDateString(date), ToShortTimeString(date), date.Second());
}

std::string ToString(TimeSpan span) {
    const TimeSpan length = span.Abs();
    std::string text = span < TimeSpan::Zero ? "-" : "";
    if (length.Days() > 0) {
        text += fmt::format("{}.", length.Days());
    }
    text += fmt::format("{:02}:{:02}:{:02}", length.Hours(), length.Minutes(), length.Seconds());
    if (const std::int64_t fraction = length.Ticks() % TimeSpan::TicksPerSecond; fraction != 0) {
        text += fmt::format(".{:07}", fraction);
    }
    return text;
}

namespace SharedUtility {
namespace {

/// From here on the minutes are not worth showing.
constexpr int kManyHours = 6;

std::string Forever(bool capitalize) {
    return capitalize ? "Forever" : "forever";
}

std::string Never(bool capitalize) {
    return capitalize ? "Never" : "never";
}

std::string DaysAndHours(TimeSpan span, bool plural) {
    const std::string days = FormatWithNoun(span.Days(), "day", plural);
    return span.Hours() >= 1 ? days + " " + FormatWithNoun(span.Hours(), "hour", plural) : days;
}

std::string HoursAndMinutes(TimeSpan span, bool plural) {
    return FormatWithNoun(span.Hours(), "hour", plural) + " " + FormatWithNoun(span.Minutes(), "minute", plural);
}

}  // namespace

std::string AgoSyntax(DateTime date) {
    const TimeSpan span = TimeZk::Now() - date;
    if (span < TimeSpan::Zero) {
        return "just now";
    }
    if (span.Days() >= 10) {
        return ToShortDateString(date);
    }
    if (span.Days() >= 1) {
        return FormatWithNoun(span.Days(), "day") + " ago";
    }
    if (span.Hours() >= 1) {
        return FormatWithNoun(span.Hours(), "hour") + " ago";
    }
    if (span.Minutes() >= 1) {
        return FormatWithNoun(span.Minutes(), "minute") + " ago";
    }
    return FormatWithNoun(span.Seconds(), "second") + " ago";
}

std::string TurnForFriendlyString(TimeSpan turnFor, bool capitalize, bool plural, bool ceiling, bool extraPrecision) {
    if (turnFor == TimeSpan::MaxValue) {
        return Forever(capitalize);
    }
    if (ceiling && turnFor.Seconds() >= 1) {
        turnFor += TimeSpan::FromMinutes(1);
    }
    if (turnFor.Days() >= 1) {
        return DaysAndHours(turnFor, plural);
    }
    if (turnFor.Hours() == 0) {
        return FormatWithNoun(turnFor.Minutes(), "minute");
    }
    if (turnFor.Minutes() == 0 || (turnFor.Hours() >= kManyHours && !extraPrecision)) {
        return FormatWithNoun(turnFor.Hours(), "hour", plural);
    }
    return HoursAndMinutes(turnFor, plural);
}

std::string BootTimeFriendlyString(TimeSpan bootTime, bool capitalize, bool plural, bool ceiling) {
    return bootTime == TimeSpan::MaxValue ? Never(capitalize)
                                          : TurnForFriendlyString(bootTime, capitalize, plural, ceiling);
}

std::string BootTimeShortFriendlyString(TimeSpan time, bool capitalize, bool seconds) {
    if (time == TimeSpan::MaxValue) {
        return Never(capitalize);
    }
    if (time.Days() >= 1) {
        return time.Hours() >= 1 ? fmt::format("{}d{}h", time.Days(), time.Hours()) : fmt::format("{}d", time.Days());
    }
    if (time.Hours() >= kManyHours) {
        return fmt::format("{}h", time.Hours());
    }
    if (time.Hours() >= 1) {
        return fmt::format("{}h{}m", time.Hours(), time.Minutes());
    }
    return time.Minutes() >= 1 || !seconds ? fmt::format("{}m", time.Minutes()) : fmt::format("{}s", time.Seconds());
}

std::string TurnForFriendlyStringWithSeconds(TimeSpan turnFor, bool capitalize, bool partialSeconds) {
    if (turnFor == TimeSpan::MaxValue) {
        return Forever(capitalize);
    }
    if (turnFor < TimeSpan::Zero) {
        return "-" + TurnForFriendlyStringWithSeconds(-turnFor, capitalize, partialSeconds);
    }
    if (turnFor.Days() >= 1) {
        return DaysAndHours(turnFor, true);
    }
    if (turnFor.Hours() >= 1) {
        return turnFor.Hours() >= kManyHours ? FormatWithNoun(turnFor.Hours(), "hour") : HoursAndMinutes(turnFor, true);
    }
    std::string minutes = FormatWithNoun(turnFor.Minutes(), "minute");
    if (turnFor.Minutes() > 15) {
        return minutes;
    }
    const std::string fraction = partialSeconds ? "." + PadNumber(turnFor.Milliseconds(), 3) : "";
    const std::string seconds = FormatWithNoun(turnFor.Seconds(), "second", true, fraction);
    return turnFor.Minutes() >= 1 ? minutes + " " + seconds : seconds;
}

std::string ToMonthString(int month) {
    static constexpr std::array kNames = {"Jan", "Feb", "Mar",  "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sept", "Oct", "Nov", "Dec"};
    if (month < 1 || month > 12) {
        throw std::runtime_error(fmt::format("Out of range: {}", month));
    }
    return kNames[month - 1];
}

std::string ToMonthDayString(DateTime date) {
    const CivilTime time = date.Civil();
    return fmt::format("{} {}{}", ToMonthString(time.Month), time.Day, NumberSuffix(time.Day));
}

}  // namespace SharedUtility

}  // namespace quorvel
