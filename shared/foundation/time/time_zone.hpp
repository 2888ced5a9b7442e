#pragma once

namespace quorvel {

/// To be called once the device's zone changed and the C library was told (`tzset`): the offsets of the zone that
/// each thread keeps (`UtcOffsetAt` and every conversion of a date) are forgotten.
void TimeZoneChanged();

}  // namespace quorvel
