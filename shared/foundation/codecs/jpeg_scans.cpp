#include "shared/foundation/codecs/jpeg_scans.hpp"

#include <cstddef>

namespace quorvel {
namespace {

constexpr std::uint8_t kMarker = 0xFF;
constexpr std::uint8_t kStartOfImage = 0xD8;
constexpr std::uint8_t kEndOfImage = 0xD9;
constexpr std::uint8_t kStartOfScan = 0xDA;
constexpr std::uint8_t kFirstRestart = 0xD0;
constexpr std::uint8_t kLastRestart = 0xD7;
constexpr std::uint8_t kTemporary = 0x01;

bool StandsAlone(std::uint8_t marker) {
    return marker == kTemporary || (marker >= kFirstRestart && marker <= kLastRestart);
}

}  // namespace

int CountJpegScans(std::span<const std::uint8_t> bytes, int most) {
    if (bytes.size() < 2 || bytes[0] != kMarker || bytes[1] != kStartOfImage) {
        return 0;
    }
    int scans = 0;
    std::size_t at = 2;
    while (at + 1 < bytes.size() && scans <= most) {
        if (bytes[at] != kMarker) {
            return scans;
        }
        // A marker may be preceded by any number of fill bytes.
        while (at + 1 < bytes.size() && bytes[at + 1] == kMarker) {
            ++at;
        }
        if (at + 1 >= bytes.size()) {
            break;
        }
        const std::uint8_t marker = bytes[at + 1];
        at += 2;
        if (marker == kEndOfImage) {
            break;
        }
        if (StandsAlone(marker)) {
            continue;
        }
        if (at + 1 >= bytes.size()) {
            break;
        }
        const std::size_t length = (std::size_t{bytes[at]} << 8) | bytes[at + 1];
        if (length < 2) {
            return scans;
        }
        at += length;
        if (marker != kStartOfScan) {
            continue;
        }
        ++scans;
        // The coded data of the scan runs to the next marker that is neither a stuffed byte nor a restart.
        while (at + 1 < bytes.size() && !(bytes[at] == kMarker && bytes[at + 1] != 0 &&
                                          !(bytes[at + 1] >= kFirstRestart && bytes[at + 1] <= kLastRestart))) {
            ++at;
        }
    }
    return scans;
}

}  // namespace quorvel
