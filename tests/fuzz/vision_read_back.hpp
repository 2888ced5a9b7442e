#pragma once

#include "client/map/vision/format/vantor_custom_vision.hpp"
#include "client/map/vision/format/vision_file.hpp"
#include "shared/foundation/core/exceptions.hpp"
#include "tests/fuzz/fuzz_input.hpp"

namespace quorvel::fuzz {

/// A vision that the designer made is uploaded as a file: whatever such a file may hold, the game must read it back.
/// A vision that the file form has no room for is refused as it is written, before it leaves the device.
inline void ReadsBack(const VantorCustomVision& vision) {
    quorvel::Bytes written;
    Refused<FormatError>([&] { written = WriteVision(vision); });
    if (!written.empty()) {
        GetVantorCustomVision(written, vision.VisionType());
    }
}

}  // namespace quorvel::fuzz
