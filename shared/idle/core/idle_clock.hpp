#pragma once

#include "shared/foundation/time/date_time.hpp"
#include "shared/foundation/time/server_time.hpp"

/// The Idle rules time digs, cooldowns and upgrades on the server's clock. Until the difference between the clocks
/// has been learnt the device's clock stands in, so that the mode plays offline; only the end of a dig waits to hear
/// the server's. Both clocks come from `TimeZk`, which tests replace with a `ManualClock`, and the difference from
/// `ServerTime`'s offset source.
namespace quorvel::IdleClock {

bool ServerTimeKnown();
/// UTC on the server's clock, or on the device's while the difference is unknown.
DateTime UtcNow();
/// The same, flagged with the clock it was taken from.
ServerTime UtcNowST();

}  // namespace quorvel::IdleClock
