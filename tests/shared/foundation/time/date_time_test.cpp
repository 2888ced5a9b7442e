/*
 * Checks dates, spans, time zones, their texts and the clock behind TimeZk. Tests that need a
 * fixed present put a ManualClock in place for their scope, and those that need a zone hold a
 * ScopedTimeZone, so both must outlive the calls they govern. The zone tests compare conversions
 * there and back, and offsets with the C library's. Limits matter throughout: spans and sums
 * saturate, while impossible dates throw.
 */
#include "shared/foundation/time/date_time.hpp"

#include <ctime>
#include <limits>

#include <gtest/gtest.h>

#include "shared/foundation/core/lambda_disposal.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "tests/support/locale.hpp"

namespace quorvel {
namespace {

using namespace SharedUtility;

// The parts are simply added up, so any of them may be negative or exceed its usual range, as 61
// seconds does below.
TimeSpan Span(int days, int hours, int minutes, double seconds = 0) {
    return TimeSpan::FromDays(days) + TimeSpan::FromHours(hours) + TimeSpan::FromMinutes(minutes) +
           TimeSpan::FromSeconds(seconds);
}

class Dates : public test::InEveryRegion {};
INSTANTIATE_TEST_SUITE_P(, Dates, test::kRegions, test::RegionName);

TEST_P(Dates, FollowTheCalendar) {
    EXPECT_EQ(DateTime::Utc({1970, 1, 1}), DateTime::UnixEpoch);
    EXPECT_EQ(DateTime::Utc({2000, 1, 1}), BaseDateTime);
    EXPECT_EQ(DateTime::MinValue.Civil(), CivilTime());
    EXPECT_EQ(DateTime::MaxValue.Civil(), (CivilTime{9999, 12, 31, 23, 59, 59, 999}));

    const DateTime leapDay = DateTime::Utc({2024, 2, 29, 14, 5, 9});
    // A Thursday, with Sunday as 0.
    EXPECT_EQ(leapDay.DayOfWeek(), 4);
    EXPECT_EQ(leapDay.Date(), DateTime::Utc({2024, 2, 29}));
    // 2025 has no 29 February, so the day drops to the last of the month.
    EXPECT_EQ(ToString(leapDay.AddMonths(12)), "02/28/2025 14:05:09");
    EXPECT_EQ(ToString(leapDay.AddMonths(-2)), "12/29/2023 14:05:09");
    // Building a date that does not exist throws, where AddMonths would move to a day that does.
    EXPECT_THROW(DateTime::Utc({2023, 2, 29}), std::out_of_range);
    EXPECT_THROW(DateTime(-1), std::out_of_range);
}

TEST_P(Dates, NeverAndForeverSurviveEveryConversion) {
    // The two extremes stand for never and forever, so no zone offset may move them, or a
    // comparison with them would fail after a conversion.
    for (const DateTime extreme : {DateTime::MinValue, DateTime::MaxValue}) {
        EXPECT_EQ(extreme.ToUniversalTime(), extreme);
        EXPECT_EQ(extreme.ToLocalTime(), extreme);
        EXPECT_EQ(DateFromMillisecondsSinceEpoch(MillisecondsSinceEpoch(extreme), true), extreme);
        EXPECT_EQ(DateFromMillisecondsSinceEpochBackcompat(MillisecondsSinceEpoch(extreme), true), extreme);
    }
}

TEST_P(Dates, CountMillisecondsFrom1970) {
    const DateTime moment = DateTime::Utc({2021, 7, 4, 1, 2, 3, 4});
    EXPECT_EQ(MillisecondsSinceEpoch(moment), 1'625'360'523'004);
    // A local time counts from the same moment as its UTC form, so the offset does not enter the
    // number.
    EXPECT_EQ(MillisecondsSinceEpoch(moment.ToLocalTime()), 1'625'360'523'004);
    EXPECT_EQ(DateFromMillisecondsSinceEpoch(1'625'360'523'004, true), moment.ToLocalTime());
    // Ten trillion milliseconds before 1970 is the lowest count taken literally; one less reads as
    // MinValue.
    EXPECT_EQ(DateFromMillisecondsSinceEpoch(-10'000'000'000'000, false).Year(), 1653);
    EXPECT_EQ(DateFromMillisecondsSinceEpoch(-10'000'000'000'001, false), DateTime::MinValue);
    // 253,402,300,800,000 is the first millisecond of the year 10000, and this count lies beyond
    // it.
    EXPECT_THROW(DateFromMillisecondsSinceEpoch(253'402'300'800'001, false), std::out_of_range);

    // The backward-compatible reader takes a number as large as a tick count for ticks, yet 200
    // trillion still counts as milliseconds.
    EXPECT_EQ(DateFromMillisecondsSinceEpochBackcompat(moment.Ticks(), false), moment);
    EXPECT_EQ(DateFromMillisecondsSinceEpochBackcompat(200'000'000'000'000, false).Year(), 8307);
}

TEST_P(Dates, TellHowLongAgo) {
    // Now stands still at this noon, so each age below is exact.
    const ManualClock clock(DateTime::Local({2024, 9, 15, 12}));
    // Ages are cut to the largest whole unit, so 61 seconds are 1 minute and 25 hours are 1 day.
    // One second in the future is "just now", and twelve days back shows the date instead.
    const std::pair<TimeSpan, const char*> cases[] = {
        {Span(0, 0, 0, -1), "just now"},   {Span(0, 0, 0), "0 seconds ago"}, {Span(0, 0, 0, 61), "1 minute ago"},
        {Span(0, 23, 59), "23 hours ago"}, {Span(1, 1, 0), "1 day ago"},     {Span(9, 23, 0), "9 days ago"},
        {Span(12, 0, 0), "09/03/2024"},
    };
    for (const auto& [age, text] : cases) {
        EXPECT_EQ(AgoSyntax(TimeZk::Now() - age), text);
    }
    EXPECT_EQ(ToMonthDayString(DateTime::Local({2024, 9, 3})), "Sept 3rd");
    EXPECT_THROW(ToMonthString(13), std::runtime_error);
}

TEST(TimeZones, ShiftByTheOffsetInForceAtTheTime) {
    const test::ScopedTimeZone zone("Pacific/Chatham");
    // Chatham is 12:45 ahead of UTC in June and 13:45 ahead in January, its summer, so noon UTC
    // becomes 00:45 the next day.
    EXPECT_EQ(ToString(DateTime::Utc({2024, 6, 1, 12}).ToLocalTime()), "06/02/2024 00:45:00");
    EXPECT_EQ(ToString(DateTime::Local({2024, 1, 1, 12}).ToUniversalTime()), "12/31/2023 22:15:00");
    EXPECT_EQ(UtcOffsetAt(DateTime::Utc({2024, 1, 1})), Span(0, 13, 45));
}

TEST(TimeZones, KeepEveryMomentApartWhenTheClocksChange) {
    const test::ScopedTimeZone zone("America/New_York");
    // Each start is the day before a change, and three days in steps of 20 minutes run well past
    // it. In November one local hour occurs twice, so a local time must still tell which of the
    // two it is for the way back to give the same moment.
    for (const DateTime start : {DateTime::Utc({2024, 3, 9}), DateTime::Utc({2024, 11, 2})}) {
        for (DateTime moment = start; moment < start + Span(3, 0, 0); moment += Span(0, 0, 20)) {
            EXPECT_EQ(moment.ToLocalTime().ToUniversalTime(), moment) << ToString(moment);
        }
    }
}

/// The offset that the C library gives for a moment, read from its own field for it.
TimeSpan LibraryOffset(DateTime utc) {
    // Whole seconds since 1970, the unit that the C library expects.
    const std::time_t unixTime = MillisecondsSinceEpoch(utc) / 1000;
    std::tm local{};
    localtime_r(&unixTime, &local);
    // tm_gmtoff is in seconds east of UTC and already includes summer time.
    return TimeSpan::FromSeconds(static_cast<double>(local.tm_gmtoff));
}

TEST(TimeZones, GiveTheLibrarysOffsetAtEveryMomentAroundAChange) {
    // New York moves by an hour at 07:00 UTC; Lord Howe by half an hour at 15:00 UTC; Caracas moved by half an hour
    // at 06:30 UTC, within an hour.
    const std::pair<const char*, DateTime> changes[] = {
        {"America/New_York", DateTime::Utc({2024, 3, 10, 7})},
        {"America/New_York", DateTime::Utc({2024, 11, 3, 6})},
        {"Australia/Lord_Howe", DateTime::Utc({2024, 4, 6, 15})},
        {"Australia/Lord_Howe", DateTime::Utc({2024, 10, 5, 15, 30})},
        {"America/Caracas", DateTime::Utc({2007, 12, 9, 7})},
    };
    for (const auto& [name, change] : changes) {
        const test::ScopedTimeZone zone(name);
        // Every second of the two hours around the change, twice, so that the second pass meets what the first kept.
        for (int pass = 0; pass < 2; ++pass) {
            // The table gives the middle of the window, not necessarily the change itself: for
            // Caracas the window runs from 06:00 to 08:00 and so takes in 06:30.
            for (DateTime moment = change - Span(0, 1, 0); moment < change + Span(0, 1, 0);
                 moment += TimeSpan::FromSeconds(1)) {
                ASSERT_EQ(UtcOffsetAt(moment), LibraryOffset(moment)) << name << " " << ToString(moment);
            }
        }
    }
}

TEST(TimeZones, FollowTheDeviceToAnotherZone) {
    const DateTime moment = DateTime::Utc({2024, 6, 1, 12});
    {
        // The inner scope gives this zone up before the next one is set.
        const test::ScopedTimeZone zone("UTC");
        EXPECT_EQ(ToString(moment.ToLocalTime()), "06/01/2024 12:00:00");
    }
    const test::ScopedTimeZone zone("Pacific/Chatham");
    // The same moment was converted under UTC just before, so an offset remembered from then must
    // not be used again.
    EXPECT_EQ(ToString(moment.ToLocalTime()), "06/02/2024 00:45:00");
    EXPECT_EQ(ToString(DateFromMillisecondsSinceEpoch(MillisecondsSinceEpoch(moment), true)), "06/02/2024 00:45:00");
}

TEST(TimeSpans, SaturateRatherThanOverflow) {
    EXPECT_EQ(TimeSpan::MaxValue + Span(1, 0, 0), TimeSpan::MaxValue);
    EXPECT_EQ(TimeSpan::MinValue - Span(1, 0, 0), TimeSpan::MinValue);
    // Negation must not wrap round to MinValue again.
    EXPECT_EQ(-TimeSpan::MinValue, TimeSpan::MaxValue);
    EXPECT_EQ(TimeSpan::MaxValue * 2, TimeSpan::MaxValue);
    EXPECT_EQ(TimeSpan::FromDays(-1e300), TimeSpan::MinValue);
    EXPECT_EQ(BaseDateTime + TimeSpan::MaxValue, DateTime::MaxValue);
    EXPECT_EQ(BaseDateTime - TimeSpan::MaxValue, DateTime::MinValue);
    // NaN lies beyond neither end, so there is no limit to saturate to.
    EXPECT_THROW(TimeSpan::FromSeconds(std::numeric_limits<double>::quiet_NaN()), std::invalid_argument);
}

TEST(TimeSpans, ReadAsTurnTimes) {
    EXPECT_EQ(TurnForFriendlyString(Span(2, 3, 0)), "2 days 3 hours");
    // Hours that come to zero are left out, and the 40 minutes are dropped as well.
    EXPECT_EQ(TurnForFriendlyString(Span(1, 0, 40)), "1 day");
    EXPECT_EQ(TurnForFriendlyString(Span(0, 7, 30)), "7 hours");
    EXPECT_EQ(TurnForFriendlyString(Span(0, 7, 30), false, true, false, true), "7 hours 30 minutes");
    EXPECT_EQ(TurnForFriendlyString(Span(0, 0, 0, 59)), "0 minutes");
    // With the fourth argument true, 23:59:10 is not cut to 23 hours but rounds to a day.
    EXPECT_EQ(TurnForFriendlyString(Span(0, 23, 59, 10), false, true, true), "1 day");
    EXPECT_EQ(TurnForFriendlyString(Span(0, 0, 5), false, false), "5 minutes");
    // With the third argument false, hours and minutes appear together and their units stay
    // singular.
    EXPECT_EQ(TurnForFriendlyString(Span(0, 2, 5), false, false), "2 hour 5 minute");
    EXPECT_EQ(TurnForFriendlyString(TimeSpan::MaxValue, true), "Forever");
    EXPECT_EQ(BootTimeFriendlyString(TimeSpan::MaxValue), "never");
}

TEST(TimeSpans, ReadAsCountdowns) {
    // Detail fades as the span grows: minutes show at 3 hours but not at 6, and seconds show in
    // the full form at 15 minutes but not at 16. The compact form cuts 1.5 seconds to 1s, while
    // the full one keeps three decimals.
    const std::tuple<TimeSpan, const char*, const char*> cases[] = {
        {Span(2, 5, 9), "2d5h", "2 days 5 hours"},  {Span(1, 0, 9), "1d", "1 day"},
        {Span(0, 6, 10), "6h", "6 hours"},          {Span(0, 3, 0), "3h0m", "3 hours 0 minutes"},
        {Span(0, 0, 16, 5), "16m", "16 minutes"},   {Span(0, 0, 15, 7.25), "15m", "15 minutes 7.250 seconds"},
        {Span(0, 0, 0, 1.5), "1s", "1.500 second"}, {TimeSpan::MaxValue, "never", "forever"},
    };
    for (const auto& [span, compact, full] : cases) {
        EXPECT_EQ(BootTimeShortFriendlyString(span, false, true), compact);
        EXPECT_EQ(TurnForFriendlyStringWithSeconds(span, false, true), full);
    }
    // Without the flags used above, seconds are not shown, and less than a minute is 0m.
    EXPECT_EQ(BootTimeShortFriendlyString(Span(0, 0, 0, 45)), "0m");
    // The sign stands once, in front, and applies to the whole text.
    EXPECT_EQ(TurnForFriendlyStringWithSeconds(Span(0, 0, 0, -90)), "-1 minute 30 seconds");
    EXPECT_EQ(ToString(-Span(1, 2, 5, 9.5)), "-1.02:05:09.5000000");
}

TEST(Clock, SettingTheWallClockLeavesIntervalsAlone) {
    ManualClock clock(BaseDateTime);
    // Started after the manual clock is in place, so that it measures by that clock.
    const Stopwatch stopwatch;
    clock.Advance(Span(0, 0, 5));
    // Puts the wall clock back by thirty years, while the stopwatch must still show the five
    // minutes advanced.
    clock.SetWallClock(DateTime::UnixEpoch);
    EXPECT_EQ(TimeZk::UtcNow(), DateTime::UnixEpoch);
    EXPECT_EQ(stopwatch.Elapsed(), Span(0, 0, 5));
}

TEST(Clock, AnOffsetShiftsAllButTheUnshiftedTime) {
    const ManualClock clock(BaseDateTime);
    // The offset is shared by all users of TimeZk, so it is put back to zero when the test ends,
    // even if it ends early.
    const LambdaDisposal restore([] { TimeZk::SetOffset(TimeSpan::Zero); });
    TimeZk::SetOffset(Span(1, 0, 0));
    EXPECT_EQ(TimeZk::UtcNow(), DateTime::Utc({2000, 1, 2}));
    EXPECT_EQ(TimeZk::Now() - TimeZk::NowNoOffset(), Span(1, 0, 0));
}

TEST(Clock, TheDeviceTakesOverWhenTheManualOneEnds) {
    { const ManualClock clock(DateTime::UnixEpoch); }
    // The manual clock stood at 1970, so a time after 2000 can come just from the device.
    EXPECT_GT(TimeZk::UtcNow(), BaseDateTime);
}

}  // namespace
}  // namespace quorvel
