/*
 * Pins dates and spans as eight-byte doubles counting milliseconds, with their extremes, rounding
 * and refusals. The cases repeat for each region in test::kRegions, because dates read back as
 * local time while their bytes must not depend on the zone.
 */
#include "shared/foundation/time/date_time.hpp"
#include "tests/support/binary.hpp"
#include "tests/support/locale.hpp"

namespace quorvel {
namespace {

using test::ExpectWire;
using test::Hex;

using BinaryTimes = test::InEveryRegion;
INSTANTIATE_TEST_SUITE_P(, BinaryTimes, test::kRegions, test::RegionName);

TEST_P(BinaryTimes, DatesCountMillisecondsFrom2000AndReadAsLocalTime) {
    const DateTime moment = DateTime::Utc({2000, 1, 1, 0, 0, 0, 1});
    ExpectWire(moment, "000000000000F03F");
    ExpectWire(moment.ToLocalTime(), "000000000000F03F");

    // Half a millisecond rounds up to 1, which makes it equal to moment.
    const auto read = DeserializeBinaryHelper<DateTime>(Hex("~0.5"));
    EXPECT_EQ(read.Kind(), DateTimeKind::Local);
    EXPECT_EQ(read.ToUniversalTime(), moment);
}

TEST_P(BinaryTimes, NeverAndForEverSurvive) {
    // The extreme dates are written as the lowest and highest finite doubles, not as millisecond
    // counts.
    ExpectWire(DateTime::MinValue, "FFFFFFFFFFFFEFFF");
    ExpectWire(DateTime::MaxValue, "FFFFFFFFFFFFEF7F");
    ExpectWire(TimeSpan::MaxValue, "~922337203685477");
    ExpectWire(TimeSpan::MinValue, "~-922337203685477");
    // This is twenty minutes before the end of the year 9999 and still reads as MaxValue; the span
    // below it falls 536870912 ms short of the longest one.
    EXPECT_EQ(DeserializeBinaryHelper<DateTime>(Hex("~252455614800000")), DateTime::MaxValue);
    EXPECT_EQ(DeserializeBinaryHelper<TimeSpan>(Hex("~922336666814565")), TimeSpan::MaxValue);
}

TEST_P(BinaryTimes, SpansRoundHalvesAwayAndImpossibleTimesFail) {
    EXPECT_EQ(DeserializeBinaryHelper<TimeSpan>(Hex("~-1.5")), TimeSpan::FromMilliseconds(-2));
    // That many milliseconds is over 2200 years before 2000, earlier than year 1.
    EXPECT_THROW(DeserializeBinaryHelper<DateTime>(Hex("~-70000000000000")), FormatError);
    EXPECT_THROW(DeserializeBinaryHelper<DateTime>(Hex("~nan")), FormatError);
    EXPECT_THROW(DeserializeBinaryHelper<TimeSpan>(Hex("~nan")), FormatError);
}

}  // namespace
}  // namespace quorvel
