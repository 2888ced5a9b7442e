#pragma once

#include <string>

#include "shared/foundation/time/date_time.hpp"

namespace quorvel {

/// "09/03/2024"
std::string ToShortDateString(DateTime date);
/// "14:05"
std::string ToShortTimeString(DateTime date);
/// "09/03/2024 14:05:09"
std::string ToString(DateTime date);
/// "02:05:09", with days and fractions where there are any: "-1.02:05:09.5000000".
std::string ToString(TimeSpan span);

namespace SharedUtility {

/// "5 minutes ago", or the date when ten days or more have passed. `date` is in local time.
std::string AgoSyntax(DateTime date);

/// "2 days 3 hours", "1 hour 30 minutes", "forever". `ceiling` counts a started minute as whole, and
/// `extraPrecision` keeps the minutes from six hours on.
std::string TurnForFriendlyString(TimeSpan turnFor, bool capitalize = false, bool plural = true, bool ceiling = false,
                                  bool extraPrecision = false);
/// The same, but an unlimited span is "never".
std::string BootTimeFriendlyString(TimeSpan bootTime, bool capitalize = false, bool plural = true,
                                   bool ceiling = false);
/// "2d5h", "3h20m", "45s"
std::string BootTimeShortFriendlyString(TimeSpan time, bool capitalize = false, bool seconds = false);
/// "4 minutes 7 seconds", or "4 minutes 7.250 seconds" with `partialSeconds`.
std::string TurnForFriendlyStringWithSeconds(TimeSpan turnFor, bool capitalize = false, bool partialSeconds = false);

/// "Jan" to "Dec", for 1 to 12.
std::string ToMonthString(int month);
/// "Sept 3rd"
std::string ToMonthDayString(DateTime date);

}  // namespace SharedUtility

}  // namespace quorvel
