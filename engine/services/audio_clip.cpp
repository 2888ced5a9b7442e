/*
 * Turns the bytes of a WAV file into a clip: chunks are found by tag, the format is checked, and
 * the samples are copied out. Multi-byte numbers are read as little-endian whatever the machine.
 */
#include "engine/services/audio_clip.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>
#include <string_view>

#include "shared/foundation/core/exceptions.hpp"

namespace quorvel::engine {
namespace {

constexpr std::size_t kFileHeaderSize = 12;
constexpr std::size_t kChunkHeaderSize = 8;

std::uint16_t UInt16At(ByteSpan bytes, std::size_t offset) {
    return bytes[offset] | bytes[offset + 1] << 8;
}

// The bytes 44 AC 00 00 (hex) give 44100. The upper half is widened first, because shifting it as
// an int could overflow.
std::uint32_t UInt32At(ByteSpan bytes, std::size_t offset) {
    return UInt16At(bytes, offset) | std::uint32_t{UInt16At(bytes, offset + 2)} << 16;
}

bool HasTag(ByteSpan bytes, std::size_t offset, std::string_view tag) {
    return offset + tag.size() <= bytes.size() && std::ranges::equal(bytes.subspan(offset, tag.size()), tag);
}

std::optional<ByteSpan> FindChunk(ByteSpan file, std::string_view tag) {
    for (std::size_t offset = kFileHeaderSize; offset + kChunkHeaderSize <= file.size();) {
        const std::size_t start = offset + kChunkHeaderSize;
        const std::size_t size = UInt32At(file, offset + 4);
        // The loop condition keeps `start` within the file, so the subtraction cannot wrap. A
        // chunk that claims more than is left is passed over.
        if (HasTag(file, offset, tag) && size <= file.size() - start) {
            return file.subspan(start, size);
        }
        // Chunks are padded to an even length: one of 5 bytes at offset 12 puts the next at 26.
        offset = start + size + size % 2;
    }
    return std::nullopt;
}

}  // namespace

AudioClip AudioClip::FromWav(std::string name, ByteSpan file) {
    const auto format = FindChunk(file, "fmt ");
    const auto data = FindChunk(file, "data");
    // The 16-byte minimum covers the fixed offsets read below, up to byte 15.
    if (!HasTag(file, 0, "RIFF") || !HasTag(file, 8, "WAVE") || !format || format->size() < 16 || !data) {
        throw FormatError(name + " is not a WAV file");
    }
    const bool isPcm16 = UInt16At(*format, 0) == 1 && UInt16At(*format, 14) == 16;
    const int channels = UInt16At(*format, 2);
    const std::uint32_t sampleRate = UInt32At(*format, 4);
    if (!isPcm16 || channels < 1 || channels > 2 || sampleRate < 1000 || sampleRate > 384000) {
        throw FormatError(name + " is not 16-bit mono or stereo sound");
    }

    AudioClip clip{std::move(name), static_cast<int>(sampleRate), channels};
    // An odd last byte is dropped: 7 bytes make 3 samples.
    clip.Samples.resize(data->size() / 2);
    if constexpr (std::endian::native == std::endian::little) {
        // The samples are stored as they are held: one copy, which for the music is some megabytes at start-up.
        std::memcpy(clip.Samples.data(), data->data(), clip.Samples.size() * 2);
    } else {
        for (std::size_t i = 0; i < clip.Samples.size(); ++i) {
            clip.Samples[i] = static_cast<std::int16_t>(UInt16At(*data, i * 2));
        }
    }
    return clip;
}

}  // namespace quorvel::engine
