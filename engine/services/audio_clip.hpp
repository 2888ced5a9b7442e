#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shared/foundation/core/bytes.hpp"

namespace quorvel::engine {

/// A sound in memory. Held by `std::shared_ptr<const AudioClip>`.
struct AudioClip {
    std::string Name;
    int SampleRate = 44100;
    /// 1 or 2.
    int Channels = 1;
    /// Left and right alternate in stereo.
    std::vector<std::int16_t> Samples;

    /// Reads a WAV file of 16-bit PCM. Throws FormatError.
    static AudioClip FromWav(std::string name, ByteSpan file);

    std::size_t FrameCount() const { return Samples.size() / Channels; }
};

}  // namespace quorvel::engine
