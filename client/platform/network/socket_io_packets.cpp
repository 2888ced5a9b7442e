#include "client/platform/network/socket_io_packets.hpp"

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/bytes/bytes.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/text/regex.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/foundation/text/unicode.hpp"

namespace quorvel::SocketIOPackets {
namespace {

constexpr std::string_view kPayloadPrefix = "3:::";
/// U+FFFD, which stands before each packet's length and before the packet when a frame holds several.
constexpr std::string_view kPayloadMark = "\xEF\xBF\xBD";

}  // namespace

std::vector<std::string> Of(std::string_view frame) {
    if (!frame.starts_with(kPayloadMark)) {
        return {std::string(frame)};
    }
    // A length counts characters, which are bytes in the packets that the server joins.
    std::vector<std::string> packets;
    while (!frame.empty()) {
        Assert::Fatal(frame.starts_with(kPayloadMark), "Invalid payload");
        frame.remove_prefix(kPayloadMark.size());
        const std::size_t end = frame.find(kPayloadMark);
        const std::optional<int> length =
            end == std::string_view::npos ? std::nullopt : SharedUtility::TryParseInt(frame.substr(0, end));
        Assert::Fatal(length && *length >= 0 && end + kPayloadMark.size() + *length <= frame.size(), "Invalid payload");
        frame.remove_prefix(end + kPayloadMark.size());
        packets.emplace_back(frame.substr(0, *length));
        frame.remove_prefix(*length);
    }
    return packets;
}

Kind KindOf(std::string_view packet) {
    if (packet.starts_with(kPayloadPrefix)) {
        return Kind::Message;
    }
    if (packet == "2::" || packet == "2:::") {
        return Kind::Heartbeat;
    }
    if (packet.starts_with("0:") || packet.starts_with("7:")) {
        return Kind::Goodbye;
    }
    // A joined frame inside a joined frame lands here too: the server never nests them.
    Assert::Fatal(packet == "1::" || packet == "1:::", "Invalid message: {}", SharedUtility::Ellipse(packet, 20));
    return Kind::Connect;
}

std::string_view DataOf(std::string_view message) {
    return message.substr(kPayloadPrefix.size());
}

std::optional<std::string> SessionOf(std::string_view handshakeReply) {
    const std::string_view sessionID = handshakeReply.substr(0, handshakeReply.find(':'));
    // It becomes part of an address, and a captive portal answers with a whole page.
    static const Regex kSessionID(R"(^[\w.~+=-]+\z)");
    if (!IsValidUtf8(sessionID) || !kSessionID.Match(sessionID)) {
        return std::nullopt;
    }
    return std::string(sessionID);
}

HeartbeatReply HeartbeatReply::Read(std::string_view data) {
    HeartbeatReply reply;
    const Bytes bytes = SharedUtility::HexStringToByteArray(data.substr(kHeartbeatReplyMark.size()));
    BinaryIO reader = BinaryIO::Reader(bytes);
    reader.As<std::uint16_t>(reply.ID);
    reader.As<std::uint8_t>(reply.Version);
    for (int left = reader.Read<int>(); left > 0; --left) {
        reader.Bare(reply.Subs.emplace_back());
    }
    if (reply.Version >= 2) {
        reader(reply.PlayerID);
    }
    return reply;
}

}  // namespace quorvel::SocketIOPackets
