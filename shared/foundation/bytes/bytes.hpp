#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "shared/foundation/core/bytes.hpp"

namespace quorvel {

namespace SharedUtility {

/// Two upper-case digits a byte.
std::string ByteArrayToHexString(ByteSpan data);
/// Accepts either case; throws for an odd length or a character that is no hexadecimal digit.
Bytes HexStringToByteArray(std::string_view hex);
int GetHexVal(char digit);
char GetValHex(int value);

std::string ToBase64String(ByteSpan data);
/// Skips white space; throws a `FormatError` for anything else that is not Base64.
Bytes FromBase64String(std::string_view text);

/// The little-endian number in the four bytes from `offset`.
std::int32_t ToInt32(ByteSpan buffer, std::size_t offset);
/// Appends the count as four little-endian bytes, then the bytes.
void WriteLengthAndBytes(Bytes& output, ByteSpan bytes);

}  // namespace SharedUtility

}  // namespace quorvel
