#pragma once

#include <cstdint>
#include <span>

namespace quorvel {

/// The scans that a progressive JPEG may have, each of which is decoded over the whole picture, so that one of many
/// small scans cannot decode for long: the server refuses a picture of more, and so do the devices.
inline constexpr int kMostJpegScans = 100;

/// The scans of a JPEG, counted from its markers without decoding it, and no further than one past `most`. Counting
/// stops where the markers are damaged; the decoder finds what is wrong there.
int CountJpegScans(std::span<const std::uint8_t> bytes, int most = kMostJpegScans);

}  // namespace quorvel
