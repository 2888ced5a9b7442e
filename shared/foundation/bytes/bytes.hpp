#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

using Bytes = std::vector<std::uint8_t>;
using ByteSpan = std::span<const std::uint8_t>;

/// The same memory seen as bytes or as text.
inline ByteSpan AsBytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}
inline std::string_view AsText(ByteSpan bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

namespace SharedUtility {

/// Two upper-case digits a byte.
std::string ByteArrayToHexString(ByteSpan data);
/// Accepts either case; throws for an odd length or a character that is no hexadecimal digit.
Bytes HexStringToByteArray(std::string_view hex);
int GetHexVal(char digit);
char GetValHex(int value);

std::string ToBase64String(ByteSpan data);
/// Skips white space; throws std::invalid_argument for anything else that is not Base64.
Bytes FromBase64String(std::string_view text);

/// The little-endian number in the four bytes from `offset`.
std::int32_t ToInt32(ByteSpan buffer, std::size_t offset);

}  // namespace SharedUtility

}  // namespace quorvel
