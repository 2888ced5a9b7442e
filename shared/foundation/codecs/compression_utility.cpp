#include "shared/foundation/codecs/compression_utility.hpp"

#include <array>
#include <limits>

#include <lzma.h>

#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/lambda_disposal.hpp"
#include "shared/foundation/text/unicode.hpp"

namespace quorvel::CompressionUtility {
namespace {

constexpr std::size_t kPropertiesSize = 5;
constexpr std::size_t kHeaderSize = kPropertiesSize + sizeof(std::uint64_t);
/// Twice what the strongest preset of xz needs.
constexpr std::uint64_t kDecoderMemoryLimit = std::uint64_t{128} << 20;

lzma_options_lzma EncoderOptions() {
    lzma_options_lzma options{};
    options.dict_size = 4096;
    options.lc = 1;
    options.lp = 0;
    options.pb = 4;
    options.mode = LZMA_MODE_NORMAL;
    options.nice_len = 30;
    options.mf = LZMA_MF_BT2;
    return options;
}

/// Runs all of the input through the coder and appends what comes out.
void Code(lzma_stream& stream, ByteSpan input, Bytes& output, std::size_t outputLimit) {
    stream.next_in = input.data();
    stream.avail_in = input.size();
    std::array<std::uint8_t, 16384> chunk;
    lzma_ret result = LZMA_OK;
    while (result == LZMA_OK) {
        stream.next_out = chunk.data();
        stream.avail_out = chunk.size();
        result = lzma_code(&stream, LZMA_FINISH);
        if (result == LZMA_MEMLIMIT_ERROR || stream.total_out > outputLimit) {
            throw FormatError("Data Error: too large to expand");
        }
        output.insert(output.end(), chunk.data(), stream.next_out);
    }
    if (result != LZMA_STREAM_END) {
        throw FormatError("Data Error");
    }
}

}  // namespace

// The library's own encoder for this layout leaves the size unstated and adds an end marker, so the header is
// written here and followed by the raw encoder's output.
Bytes CompressBytes(ByteSpan input) {
    lzma_options_lzma options = EncoderOptions();
    const lzma_filter filters[] = {{LZMA_FILTER_LZMA1EXT, &options}, {LZMA_VLI_UNKNOWN, nullptr}};

    Bytes output(kPropertiesSize);
    Assert::Fatal(lzma_properties_encode(filters, output.data()) == LZMA_OK, "Bad LZMA properties");
    for (std::uint64_t size = input.size(); output.size() < kHeaderSize; size >>= 8) {
        output.push_back(static_cast<std::uint8_t>(size));
    }

    lzma_stream stream = LZMA_STREAM_INIT;
    const LambdaDisposal end([&] { lzma_end(&stream); });
    Assert::Fatal(lzma_raw_encoder(&stream, filters) == LZMA_OK, "Cannot start the LZMA encoder");
    Code(stream, input, output, std::numeric_limits<std::size_t>::max());
    return output;
}

Bytes CompressString(std::string_view input) {
    return CompressBytes(AsBytes(ToValidUtf8(input)));
}

Bytes DecompressBytes(ByteSpan input, std::size_t outputLimit) {
    if (input.size() < kHeaderSize) {
        throw FormatError(input.size() < kPropertiesSize ? "input .lzma is too short" : "Can't Read 1");
    }
    lzma_stream stream = LZMA_STREAM_INIT;
    const LambdaDisposal end([&] { lzma_end(&stream); });
    Assert::Fatal(lzma_alone_decoder(&stream, kDecoderMemoryLimit) == LZMA_OK, "Cannot start the LZMA decoder");
    Bytes output;
    Code(stream, input, output, outputLimit);
    return output;
}

std::string DecompressString(ByteSpan input) {
    return ToValidUtf8(AsText(DecompressBytes(input)));
}

}  // namespace quorvel::CompressionUtility
