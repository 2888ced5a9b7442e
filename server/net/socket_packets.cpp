#include "server/net/socket_packets.hpp"

#include <algorithm>
#include <cctype>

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
