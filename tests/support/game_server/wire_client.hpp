#pragma once

#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/bytes/bytes.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/protocol/messaging/message_extras.hpp"
#include "shared/protocol/messaging/message_frame.hpp"
#include "shared/protocol/messaging/request.hpp"

// The client's side of the wire, without the client: frames made from the request declarations, posted or sent over
// a socket, and their replies read back.

namespace quorvel::test {

/// A request's frame, as the client writes it.
template <class Result, class... Args>
Bytes RequestFrame(const Request<Result(Args...)>& request, std::int32_t number, const Args&... args) {
    BinaryIO writer = FrameHeader{request.Type, number}.StartFrame();
    MessageExtrasUp extras;
    writer.Bare(extras);
    writer.Write(args...);
    return writer.TakeBytes();
}

/// The frame as a device of another protocol version sends it: the same bytes under a header of that version, as
/// this build's records are written alike at every version that it knows.
Bytes AtVersion(Bytes frame, std::uint16_t version);

/// A one-way message's frame, which carries no number to answer.
template <class... Args>
Bytes OneWayFrame(const OneWayRequest<void(Args...)>& request, const Args&... args) {
    BinaryIO writer = FrameHeader{request.Type, FrameHeader::kOneWayNumber}.StartFrame();
    MessageExtrasUp extras;
    writer.Bare(extras);
    writer.Write(args...);
    return writer.TakeBytes();
}

/// The header of a reply and what follows the extras.
struct OpenedReply {
    FrameHeader Header;
    Bytes Body;  ///< From the status byte on.
};

OpenedReply OpenReply(ByteSpan frame);

/// The packets of one WebSocket message of the socket: one, or several, each after U+FFFD, its length and U+FFFD.
std::vector<std::string_view> SocketPackets(std::string_view message);

/// Reads a reply as the client does: an error, or the result.
template <class Result>
Reply<Result> ReadReply(ByteSpan frame) {
    const OpenedReply opened = OpenReply(frame);
    BinaryIO body = BinaryIO::Reader(opened.Body);
    Reply<Result> reply;
    if (body.Read<std::uint8_t>() == kErrorStatus) {
        reply.Error = ServerException::DeserializeBinary(body);
    } else if constexpr (!std::is_void_v<Result>) {
        body(reply.Value);
    }
    return reply;
}

/// Posts to `<root>Services` over one kept-alive connection.
class PostClient {
public:
    /// `from` is an address of 127.0.0.0/8 to connect from.
    explicit PostClient(int port, std::string from = "127.0.0.1");
    ~PostClient();

    struct Answer {
        int Status = 0;
        Bytes Body;
        std::string SetCookie;
    };
    Answer Post(ByteSpan frame, const std::string& cookie = "");
    /// Gives up on an answer that takes longer, with an exception, and never sends a request a second time, not
    /// even on a kept connection that turns out closed: for a server that may hang or go away, where a request sent
    /// again could be taken twice. Without it the client waits for ever.
    void GiveUpAfter(std::chrono::milliseconds wait) { _wait = wait; }
    /// A GET of any path, with the cookie header if one is given; the body as text.
    Answer Get(const std::string& target, const std::string& cookie = "");
    /// A form posted to any path, as a browser posts it.
    Answer PostForm(const std::string& target, const std::string& form);

    template <class Result, class... Args>
    Reply<Result> Ask(const Request<Result(Args...)>& request, const Args&... args) {
        const Answer answer = Post(RequestFrame(request, ++_number, args...));
        if (answer.Status != 200) {
            throw std::runtime_error(fmt::format("The server answered HTTP {}", answer.Status));
        }
        return ReadReply<Result>(answer.Body);
    }

    /// Posts a one-way message; the server has handled it once this returns.
    template <class... Args>
    void Tell(const OneWayRequest<void(Args...)>& request, const Args&... args) {
        const Answer answer = Post(OneWayFrame(request, args...));
        if (answer.Status != 200) {
            throw std::runtime_error(fmt::format("The server answered HTTP {}", answer.Status));
        }
    }

private:
    struct Connection;
    std::unique_ptr<Connection> _connection;
    int _port;
    std::string _from;
    std::int32_t _number = 1;
    std::optional<std::chrono::milliseconds> _wait;
};

/// A Socket.IO client as the game's is: handshake, WebSocket, frames as hexadecimal text.
class SocketClient {
public:
    /// `authCookie` is the value of the "AuthToken" cookie; `from` an address of 127.0.0.0/8 to connect from.
    /// `wait` bounds the wait for the handshake's and the upgrade's answers; without it they wait for ever.
    SocketClient(int port, const std::optional<std::string>& authCookie = std::nullopt,
                 const std::optional<std::string>& session = std::nullopt, const std::string& from = "127.0.0.1",
                 std::optional<std::chrono::milliseconds> wait = std::nullopt);
    ~SocketClient();

    const std::string& Session() const { return _session; }
    /// Whether the server closed the socket, or it broke.
    bool Closed() const;
    void Send(const std::string& packet);
    /// The next packet, or nothing once the wait is over or the socket closed.
    std::optional<std::string> Receive(std::chrono::milliseconds wait = std::chrono::seconds(10));
    /// The next "3:::" packet's data that is not a heartbeat of the socket's own.
    std::optional<std::string> ReceiveData(std::chrono::milliseconds wait = std::chrono::seconds(10));
    void SendFrame(ByteSpan frame);

    /// Its frames name this protocol version from now on, as a device of that version's would.
    void Speak(std::uint16_t version) { _version = version; }

    template <class Result, class... Args>
    Reply<Result> Ask(const Request<Result(Args...)>& request, const Args&... args) {
        const std::int32_t number = ++_number;
        SendFrame(AtVersion(RequestFrame(request, number, args...), _version));
        for (;;) {
            const std::optional<std::string> data = ReceiveData();
            if (!data) {
                throw std::runtime_error("The socket closed or fell silent before the reply");
            }
            const Bytes frame = SharedUtility::HexStringToByteArray(*data);
            const FrameHeader header = OpenedFrame(frame).Header;
            if (header.Number == number) {
                return ReadReply<Result>(frame);
            }
            if (header.Number == FrameHeader::kOneWayNumber) {
                _pushed.push_back(frame);
            }
        }
    }

    /// The next frame that the server pushed, those that came while a reply was awaited first; nothing once the
    /// wait is over.
    std::optional<Bytes> NextPush(std::chrono::milliseconds wait = std::chrono::seconds(10));

    /// The channels and player that the answer to a heartbeat names.
    struct Heartbeat {
        std::vector<std::string> Channels;
        int PlayerID = 0;
    };
    Heartbeat AskHeartbeat(std::uint16_t id);

private:
    struct Connection;
    std::unique_ptr<Connection> _connection;
    std::string _session;
    std::int32_t _number = 1;
    std::uint16_t _version = Serializer::CurrentVersion;
    std::deque<Bytes> _pushed;
};

}  // namespace quorvel::test
