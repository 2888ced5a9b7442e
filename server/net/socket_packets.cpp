#include "server/net/socket_packets.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>

namespace quorvel::server::SocketPackets {

Packet Parse(std::string_view packet) {
    if (packet.size() < 2 || packet[1] != ':') {
        return {};
    }
    std::size_t at = 1;
    for (int colons = 0; colons < 3 && at != std::string_view::npos; ++colons) {
        at = packet.find(':', at);
        if (at != std::string_view::npos) {
            ++at;
        }
    }
    return {packet[0], at == std::string_view::npos ? std::string_view() : packet.substr(at)};
}

bool IsHex(std::string_view text) {
    return text.size() % 2 == 0 &&
           std::ranges::all_of(text, [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

namespace {

/// Each character's value as a hexadecimal digit, or 16 for one that is none.
constexpr std::array<std::uint8_t, 256> kDigitValues = [] {
    std::array<std::uint8_t, 256> values{};
    values.fill(16);
    for (int digit = 0; digit < 10; ++digit) {
        values['0' + digit] = static_cast<std::uint8_t>(digit);
    }
    for (int digit = 0; digit < 6; ++digit) {
        values['A' + digit] = static_cast<std::uint8_t>(10 + digit);
        values['a' + digit] = static_cast<std::uint8_t>(10 + digit);
    }
    return values;
}();

constexpr std::string_view kCapitalDigits = "0123456789ABCDEF";

}  // namespace

std::optional<Bytes> FrameOfHex(std::string_view text) {
    if (text.size() % 2 != 0) {
        return std::nullopt;
    }
    Bytes bytes(text.size() / 2);
    // Every digit's value is looked at once the whole is read, so that the loop itself never branches on one.
    std::uint8_t invalid = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const std::uint8_t high = kDigitValues[static_cast<unsigned char>(text[2 * i])];
        const std::uint8_t low = kDigitValues[static_cast<unsigned char>(text[2 * i + 1])];
        invalid |= high | low;
        bytes[i] = static_cast<std::uint8_t>(high << 4 | (low & 0xF));
    }
    if (invalid & 16) {
        return std::nullopt;
    }
    return bytes;
}

void AppendHex(std::string& text, ByteSpan bytes) {
    const std::size_t from = text.size();
    text.resize(from + 2 * bytes.size());
    char* out = text.data() + from;
    for (const std::uint8_t byte : bytes) {
        *out++ = kCapitalDigits[byte >> 4];
        *out++ = kCapitalDigits[byte & 0xF];
    }
}

std::optional<std::string> HeartbeatID(std::string_view data) {
    if (!data.starts_with(kHeartbeatAsk)) {
        return std::nullopt;
    }
    const std::string_view id = data.substr(kHeartbeatAsk.size(), 4);
    if (id.size() != 4 || !IsHex(id)) {
        return std::nullopt;
    }
    return std::string(id);
}

}  // namespace quorvel::server::SocketPackets
