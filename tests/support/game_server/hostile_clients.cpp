#include "tests/support/game_server/hostile_clients.hpp"

#include <stdexcept>

#include <arpa/inet.h>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket.hpp>
#include <fmt/format.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/bytes/bytes.hpp"
#include "shared/foundation/messages/connection_message_types.hpp"
#include "shared/foundation/messages/message_type.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/protocol/messaging/message_extras.hpp"
#include "shared/protocol/messaging/message_frame.hpp"

namespace quorvel::test {
namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;

/// A connected socket from `from` to the server's port on 127.0.0.1; -1 when the system refused one.
int Connect(int port, const std::string& from, int receiveBuffer) {
    const int handle = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (handle < 0) {
        return -1;
    }
    if (receiveBuffer > 0) {
        setsockopt(handle, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    }
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, from.c_str(), &local.sin_addr);
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(static_cast<std::uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
    if (bind(handle, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 ||
        connect(handle, reinterpret_cast<const sockaddr*>(&server), sizeof server) != 0) {
        close(handle);
        return -1;
    }
    return handle;
}

/// Whether something arrives to be read, or the connection ends, before `until`.
bool Readable(int handle, std::chrono::steady_clock::time_point until) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    pollfd polled{handle, POLLIN, 0};
    return handle >= 0 && left.count() > 0 && poll(&polled, 1, static_cast<int>(left.count())) > 0;
}

bool Reset(int handle) {
    pollfd polled{handle, POLLRDHUP, 0};
    if (poll(&polled, 1, 0) > 0 && (polled.revents & (POLLERR | POLLHUP | POLLRDHUP)) != 0) {
        return true;
    }
    int error = 0;
    socklen_t size = sizeof error;
    return getsockopt(handle, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error != 0;
}

}  // namespace

RawConnection::RawConnection(int port, const std::string& from, int receiveBuffer)
    : _handle(Connect(port, from, receiveBuffer)) {}

RawConnection::~RawConnection() {
    if (_handle >= 0) {
        close(_handle);
    }
}

bool RawConnection::Send(std::string_view bytes) {
    while (_handle >= 0 && !bytes.empty()) {
        const ssize_t sent = send(_handle, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return _handle >= 0;
}

std::string RawConnection::Read(std::chrono::milliseconds wait) {
    std::string read;
    const auto until = std::chrono::steady_clock::now() + wait;
    char buffer[16384];
    for (ssize_t got = 0; Readable(_handle, until) && (got = recv(_handle, buffer, sizeof buffer, 0)) > 0;) {
        read.append(buffer, static_cast<std::size_t>(got));
    }
    return read;
}

std::string RawConnection::ReadSome(std::chrono::milliseconds wait) {
    char buffer[4096];
    ssize_t got = 0;
    if (Readable(_handle, std::chrono::steady_clock::now() + wait)) {
        got = recv(_handle, buffer, sizeof buffer, 0);
    }
    return got > 0 ? std::string(buffer, static_cast<std::size_t>(got)) : std::string();
}

std::string PlainDrawingOfSize(std::size_t bytes) {
    std::string drawing = R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100">)";
    for (int n = 1; drawing.size() < bytes; ++n) {
        drawing += fmt::format(R"(<path id="Territory_{}" d="M{} {})", n, n % 100, n / 100);
        for (int k = 0; k < 250; ++k) {
            drawing += k % 2 == 0 ? " l1 1" : " l-1 -1";
        }
        drawing += R"( z"/>)";
    }
    return drawing + "</svg>";
}

bool RawConnection::ClosesWithin(std::chrono::milliseconds wait) {
    const auto until = std::chrono::steady_clock::now() + wait;
    char buffer[4096];
    while (Readable(_handle, until)) {
        if (recv(_handle, buffer, sizeof buffer, 0) <= 0) {
            return true;
        }
    }
    return _handle < 0;
}

std::optional<RawConnection::Response> RawConnection::Get(const std::string& target, std::chrono::milliseconds wait) {
    if (!Send(fmt::format("GET {} HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n", target))) {
        return std::nullopt;
    }
    const std::string text = Read(wait);
    // "HTTP/1.1 200 OK", the header, an empty line and the body.
    if (!text.starts_with("HTTP/1.1 ") || text.size() < 12) {
        return std::nullopt;
    }
    const std::size_t body = text.find("\r\n\r\n");
    return Response{SharedUtility::TryParseInt(std::string_view(text).substr(9, 3)).value_or(0),
                    body == std::string::npos ? std::string() : text.substr(body + 4)};
}

std::optional<std::string> Handshake(int port, const std::string& from) {
    RawConnection connection(port, from);
    const auto answer = connection.Get("/socket.io/1/?t=1", std::chrono::seconds(10));
    if (!answer || answer->Status != 200) {
        return std::nullopt;
    }
    return answer->Body.substr(0, answer->Body.find(':'));
}

struct SilentSocket::Connection {
    net::io_context Context;
    websocket::stream<tcp::socket> Socket{Context};
};

SilentSocket::SilentSocket(int port, const std::vector<std::string>& channels, const std::string& from,
                           const std::optional<std::string>& authCookie)
    : _connection(std::make_unique<Connection>()) {
    const std::optional<std::string> session = Handshake(port, from);
    if (!session) {
        throw std::runtime_error("The server refused the handshake");
    }
    // The least that the system allows, so that the server's writes back up soon.
    const int handle = Connect(port, from, 4096);
    if (handle < 0) {
        throw std::runtime_error("No connection");
    }
    tcp::socket& socket = _connection->Socket.next_layer();
    socket.assign(tcp::v4(), handle);
    _connection->Socket.set_option(websocket::stream_base::decorator([authCookie](websocket::request_type& request) {
        if (authCookie) {
            request.set(beast::http::field::cookie, "AuthToken=" + *authCookie);
        }
    }));
    _connection->Socket.handshake(fmt::format("127.0.0.1:{}", port), "/socket.io/1/websocket/" + *session);
    _connection->Socket.text(true);
    beast::flat_buffer buffer;
    _connection->Socket.read(buffer);  // "1::"
    if (!channels.empty()) {
        // A Subscribe frame as the client writes it: header, no extras, and the channels.
        BinaryIO writer = FrameHeader{MessageTypes::Subscribe, 2}.StartFrame();
        MessageExtrasUp extras;
        writer.Bare(extras);
        writer.Write(channels);
        SendFrame(writer.TakeBytes());
        // The reply, and from then on nothing.
        for (;;) {
            buffer.consume(buffer.size());
            _connection->Socket.read(buffer);
            if (beast::buffers_to_string(buffer.data()).starts_with("3:::")) {
                break;
            }
        }
    }
}

SilentSocket::~SilentSocket() {
    beast::error_code ignored;
    _connection->Socket.next_layer().close(ignored);
}

bool SilentSocket::Closed() const {
    return Reset(_connection->Socket.next_layer().native_handle());
}

bool SilentSocket::SendFrame(ByteSpan frame) {
    beast::error_code error;
    _connection->Socket.write(net::buffer("3:::" + SharedUtility::ByteArrayToHexString(frame)), error);
    return !error;
}

}  // namespace quorvel::test
