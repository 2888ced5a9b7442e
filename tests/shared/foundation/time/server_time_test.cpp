/*
 * Checks a time that starts on the client's clock and moves onto the server's once an offset is
 * known, and its text form: c or s followed by milliseconds since 1970. The offset source is
 * shared state, set and cleared within the first test.
 */
#include "shared/foundation/time/server_time.hpp"

#include <gtest/gtest.h>

#include "shared/foundation/core/lambda_disposal.hpp"

namespace quorvel {
namespace {

TEST(ServerTime, MovesOntoTheServersClockOnce) {
    std::optional<double> offset;
    ServerTime::SetOffsetSource([&] { return offset; });
    // Declared after offset and so destroyed before it: the source holds a reference to that
    // variable and must be gone first.
    const LambdaDisposal reset([] { ServerTime::SetOffsetSource(nullptr); });

    const ServerTime time = ServerTime::Deserialize("c0");
    EXPECT_EQ(time.Date(), DateTime::UnixEpoch);
    offset = 5000;
    // Knowing the offset is not enough: until Date is called, the time and what is added to it
    // stay on the client's clock.
    EXPECT_EQ(time.Add(TimeSpan::FromSeconds(1)).Serialize(), "c1000");
    EXPECT_EQ(time.Date(), DateTime::UnixEpoch + TimeSpan::FromSeconds(5));
    // The second call must not add the five seconds again.
    EXPECT_EQ(time.Date(), DateTime::UnixEpoch + TimeSpan::FromSeconds(5));
    EXPECT_EQ(time.Serialize(), "s5000");

    const DateTime nearTheEnd = DateTime::MaxValue - TimeSpan::FromSeconds(1);
    // Five seconds more would pass MaxValue, so the date stays unshifted.
    EXPECT_EQ(ServerTime(false, nearTheEnd).Date(), nearTheEnd);
}

TEST(ServerTime, TextFormKeepsExtremesAndReadsTicks) {
    for (const DateTime date : {DateTime::MinValue, DateTime::MaxValue, DateTime::Utc({1969, 7, 20, 1, 2, 3, 4})}) {
        EXPECT_EQ(ServerTime::Deserialize(ServerTime(true, date).Serialize()), ServerTime(true, date));
    }
    // A count this large is read as ticks: it lies 10,000,000 ticks of 100 nanoseconds after 1970,
    // which is 1000 milliseconds.
    EXPECT_EQ(ServerTime::Deserialize("s621355968010000000").Serialize(), "s1000");
    EXPECT_ANY_THROW(ServerTime::Deserialize(""));
    EXPECT_ANY_THROW(ServerTime::Deserialize("sx"));
}

}  // namespace
}  // namespace quorvel
