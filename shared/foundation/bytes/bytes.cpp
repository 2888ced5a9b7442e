#include "shared/foundation/bytes/bytes.hpp"

#include <algorithm>
#include <stdexcept>

#include <fmt/format.h>
#include <openssl/evp.h>

#include "shared/foundation/core/exceptions.hpp"

namespace quorvel::SharedUtility {
namespace {

constexpr std::string_view kBase64Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

std::string ByteArrayToHexString(ByteSpan data) {
    std::string hex(data.size() * 2, '\0');
    for (std::size_t i = 0; i < data.size(); ++i) {
        hex[2 * i] = GetValHex(data[i] >> 4);
        hex[2 * i + 1] = GetValHex(data[i] & 0xF);
    }
    return hex;
}

Bytes HexStringToByteArray(std::string_view hex) {
    if (hex.size() % 2 != 0) {
        throw FormatError(fmt::format("Hex odd   {}: {}", hex.size(), hex));
    }
    Bytes data(hex.size() / 2);
    for (std::size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<std::uint8_t>(GetHexVal(hex[2 * i]) << 4 | GetHexVal(hex[2 * i + 1]));
    }
    return data;
}

int GetHexVal(char digit) {
    if (digit >= '0' && digit <= '9') {
        return digit - '0';
    }
    if (digit >= 'A' && digit <= 'F') {
        return digit - 'A' + 10;
    }
    if (digit >= 'a' && digit <= 'f') {
        return digit - 'a' + 10;
    }
    throw FormatError(fmt::format("Not a hexadecimal digit: character {}", static_cast<unsigned char>(digit) + 0));
}

char GetValHex(int value) {
    return std::string_view("0123456789ABCDEF").at(value);
}

std::string ToBase64String(ByteSpan data) {
    // The encoder also writes a terminator, for which a string always has room.
    std::string text((data.size() + 2) / 3 * 4, '\0');
    EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), data.data(), static_cast<int>(data.size()));
    return text;
}

Bytes FromBase64String(std::string_view text) {
    std::string digits(text);
    std::erase_if(digits, [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });

    // The decoder takes padding anywhere for zeros, so the form is checked here.
    const std::string_view padding =
        std::string_view(digits).substr(std::min(digits.find_first_not_of(kBase64Alphabet), digits.size()));
    if (digits.size() % 4 != 0 || !std::string_view("==").starts_with(padding)) {
        throw FormatError("The text is not valid Base64");
    }
    Bytes data(digits.size() / 4 * 3);
    EVP_DecodeBlock(data.data(), AsBytes(digits).data(), static_cast<int>(digits.size()));
    data.resize(data.size() - padding.size());
    return data;
}

std::int32_t ToInt32(ByteSpan buffer, std::size_t offset) {
    if (offset > buffer.size() || buffer.size() - offset < sizeof(std::int32_t)) {
        throw std::out_of_range("Too few bytes for a number");
    }
    return buffer[offset] | buffer[offset + 1] << 8 | buffer[offset + 2] << 16 | buffer[offset + 3] << 24;
}

void WriteLengthAndBytes(Bytes& output, ByteSpan bytes) {
    for (const int shift : {0, 8, 16, 24}) {
        output.push_back(static_cast<std::uint8_t>(bytes.size() >> shift));
    }
    output.insert(output.end(), bytes.begin(), bytes.end());
}

}  // namespace quorvel::SharedUtility
