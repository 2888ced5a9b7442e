#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

using Bytes = std::vector<std::uint8_t>;
using ByteSpan = std::span<const std::uint8_t>;

/// A view of a text's UTF-8 bytes.
ByteSpan AsBytes(std::string_view text);

/// Decodes bytes from outside: each sequence that is not valid UTF-8 becomes U+FFFD.
std::string TextFromUtf8(ByteSpan bytes);

bool IsValidUtf8(std::string_view text);

}  // namespace quorvel
