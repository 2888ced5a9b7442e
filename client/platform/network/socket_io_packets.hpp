#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/foundation/core/ids.hpp"

/// How the client reads what the push service sends: Socket.IO, revision 1, packets "type:id:endpoint:data".
namespace quorvel::SocketIOPackets {

/// A WebSocket frame's packets: the frame itself, or each of those that a frame joins behind U+FFFD marks and their
/// lengths. A joined frame that does not add up fails an assertion.
std::vector<std::string> Of(std::string_view frame);

enum class Kind {
    Message,    ///< "3:::" and the data.
    Heartbeat,  ///< The server's own, "2::", to be answered.
    Goodbye,    ///< A disconnect or an error: the server does not know the session any more.
    Connect,    ///< "1::", which needs nothing.
};

/// What a single packet is; anything else, a joined frame among them, fails an assertion.
Kind KindOf(std::string_view packet);
/// A message packet's data.
std::string_view DataOf(std::string_view message);

/// The session that a handshake's reply names, or nothing when the reply names none that may go into an address.
std::optional<std::string> SessionOf(std::string_view handshakeReply);

/// A message's data that answers the client's heartbeat, "D00F" and then hexadecimal.
inline constexpr std::string_view kHeartbeatReplyMark = "D00F";

struct HeartbeatReply {
    static constexpr PlayerIDType kNotSent{-600};

    std::int16_t ID = 0;
    int Version = 0;
    std::vector<std::string> Subs;
    PlayerIDType PlayerID = kNotSent;

    /// Throws for data that is not such a reply.
    static HeartbeatReply Read(std::string_view data);
};

}  // namespace quorvel::SocketIOPackets
