#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "shared/foundation/core/bytes.hpp"

/// LZMA in the classic `.lzma` layout: a 13-byte header with the size, then the data without an end marker.
namespace quorvel::CompressionUtility {

/// Mods and levels come from strangers, and a few bytes can claim or expand to any size.
inline constexpr std::size_t kDefaultOutputLimit = std::size_t{256} << 20;

Bytes CompressBytes(ByteSpan input);
Bytes CompressString(std::string_view input);

/// Also reads streams that other encoders wrote. Throws `FormatError` for data that is damaged or expands too far.
Bytes DecompressBytes(ByteSpan input, std::size_t outputLimit = kDefaultOutputLimit);
std::string DecompressString(ByteSpan input);

}  // namespace quorvel::CompressionUtility
