#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "shared/foundation/core/bytes.hpp"

// How the server reads what a socket sends: Socket.IO, version 1, packets "type:id:endpoint:data".

namespace quorvel::server::SocketPackets {

/// A message's data that asks for a heartbeat's answer: "F00D" and a number of four hexadecimal digits.
inline constexpr std::string_view kHeartbeatAsk = "F00D";
/// What a heartbeat's answer begins with: the number of its ask, the socket's channels and its player follow.
inline constexpr std::string_view kHeartbeatAnswer = "D00F";

struct Packet {
    /// '\0' for text that is no packet.
    char Type = '\0';
    std::string_view Data;
};

/// Splits "type:id:endpoint:data" and gives the type and the data.
Packet Parse(std::string_view packet);

/// Whether the text is whole bytes in hexadecimal, as a frame travels.
bool IsHex(std::string_view text);
/// The bytes of a frame as it travels, in hexadecimal of either case, or nothing for text that is not whole bytes so.
std::optional<Bytes> FrameOfHex(std::string_view text);
/// Adds the bytes to the text in hexadecimal, in capitals, as frames travel to the client.
void AppendHex(std::string& text, ByteSpan bytes);

/// The number that a heartbeat's ask carries, as it was written, or nothing for one that carries none.
std::optional<std::string> HeartbeatID(std::string_view data);

}  // namespace quorvel::server::SocketPackets
