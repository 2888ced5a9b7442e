// The Socket.IO packets of the push service, as the client reads the server's WebSocket frames and handshake, and as
// the server reads a socket's packets.
#include "client/platform/network/socket_io_packets.hpp"
#include "server/net/socket_packets.hpp"
#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/bytes/bytes.hpp"
#include "shared/foundation/core/exceptions.hpp"
#include "tests/fuzz/fuzz_input.hpp"

using namespace quorvel;

namespace {

// Splitting the frame and looking for a session are separate passes over the same text, so a frame
// refused in the first still reaches the second.
void ReadAsClient(std::string_view frame) {
    // A frame that is not in the form fails an assertion, which ends the connection.
    fuzz::Refused<AssertFailedException>([&] {
        for (const std::string& packet : SocketIOPackets::Of(frame)) {
            if (SocketIOPackets::KindOf(packet) != SocketIOPackets::Kind::Message) {
                continue;
            }
            const std::string_view data = SocketIOPackets::DataOf(packet);
            if (data.starts_with(SocketIOPackets::kHeartbeatReplyMark)) {
                // Bad data is refused packet by packet, so the loop goes on to the frame's next
                // packet; a failed assertion instead ends the whole loop.
                fuzz::Refused<EndOfDataException, FormatError>(
                    [&] { (void)SocketIOPackets::HeartbeatReply::Read(data); });
            } else {
                fuzz::Refused<FormatError>([&] { (void)SharedUtility::HexStringToByteArray(data); });
            }
        }
    });
    if (const auto session = SocketIOPackets::SessionOf(frame)) {
        // Any of these characters would end or split a part of the address: "ab/c" fails here,
        // "abc" passes.
        fuzz::Check(!session->empty() && session->find_first_of(":/?#") == std::string::npos,
                    "a session that goes into an address is one plain word");
    }
}

// Nothing here is wrapped in a refusal, so parsing must take any text without throwing.
void ReadAsServer(std::string_view packet) {
    const server::SocketPackets::Packet parsed = server::SocketPackets::Parse(packet);
    if (parsed.Type != '3') {
        return;
    }
    if (const auto id = server::SocketPackets::HeartbeatID(parsed.Data)) {
        fuzz::Check(id->size() == 4 && server::SocketPackets::IsHex(*id), "a heartbeat's number is four digits");
    } else if (server::SocketPackets::IsHex(parsed.Data)) {
        // IsHex has to vouch for the whole conversion, odd lengths included: six digits make three
        // bytes, but five could never equal twice a byte count.
        const Bytes frame = SharedUtility::HexStringToByteArray(parsed.Data);
        fuzz::Check(frame.size() * 2 == parsed.Data.size(), "hexadecimal text makes half as many bytes");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::Text(data, size);
    ReadAsClient(text);
    ReadAsServer(text);
    return 0;
}
