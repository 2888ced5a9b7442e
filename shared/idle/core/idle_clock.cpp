/*
 * Adds the learnt offset to the device's time, or returns that time as it is while there is no
 * offset.
 */
#include "shared/idle/core/idle_clock.hpp"

#include "shared/foundation/time/clock.hpp"

namespace quorvel::IdleClock {

bool ServerTimeKnown() {
    return ServerTime::OffsetMS().has_value();
}

DateTime UtcNow() {
    const auto offset = ServerTime::OffsetMS();
    const DateTime device = TimeZk::UtcNow();
    return offset ? device + TimeSpan::FromMilliseconds(*offset) : device;
}

ServerTime UtcNowST() {
    // Read once, so that the flag and the time rest on the same answer.
    const auto offset = ServerTime::OffsetMS();
    const DateTime device = TimeZk::UtcNow();
    return offset ? ServerTime(true, device + TimeSpan::FromMilliseconds(*offset)) : ServerTime(false, device);
}

}  // namespace quorvel::IdleClock
