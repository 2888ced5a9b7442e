#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/foundation/bytes/bytes.hpp"

// Clients that behave as strangers on the internet may: connections from any address of the loopback range that
// send a request a byte at a time or never finish it, and sockets that stop reading.

namespace quorvel::test {

/// A TCP connection to the server from `from`, an address of 127.0.0.0/8, that sends only what it is told to and
/// reads only when asked.
class RawConnection {
public:
    /// A `receiveBuffer` above zero shrinks what the system holds for it unread.
    explicit RawConnection(int port, const std::string& from = "127.0.0.1", int receiveBuffer = 0);
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    /// False once the server has closed the connection or the system refused.
    bool Send(std::string_view bytes);
    /// What arrives within the wait, until the server closes the connection.
    std::string Read(std::chrono::milliseconds wait);
    /// What the first read within the wait takes, leaving the rest unread; empty when nothing came.
    std::string ReadSome(std::chrono::milliseconds wait);
    /// Whether the server closes the connection within the wait; what it sends meanwhile is read and dropped.
    bool ClosesWithin(std::chrono::milliseconds wait);
    /// A request and its whole response, on a connection that the server may keep: the status, and the body.
    struct Response {
        int Status = 0;
        std::string Body;
    };
    std::optional<Response> Get(const std::string& target, std::chrono::milliseconds wait);

private:
    int _handle = -1;
};

/// A Socket.IO socket that follows channels and from then on never reads what the server writes to it.
class SilentSocket {
public:
    SilentSocket(int port, const std::vector<std::string>& channels, const std::string& from = "127.0.0.1",
                 const std::optional<std::string>& authCookie = std::nullopt);
    ~SilentSocket();
    SilentSocket(const SilentSocket&) = delete;
    SilentSocket& operator=(const SilentSocket&) = delete;

    /// Whether the server has closed it: the system reports the connection reset or ended.
    bool Closed() const;
    /// Sends one frame, still reading nothing. False once the connection is gone.
    bool SendFrame(ByteSpan frame);

private:
    struct Connection;
    std::unique_ptr<Connection> _connection;
};

/// A map drawing of about `bytes` that the server takes: territories of short outlines that go back and forth.
std::string PlainDrawingOfSize(std::size_t bytes);

/// The session of a new handshake made from `from`, or nothing when the server refused it.
std::optional<std::string> Handshake(int port, const std::string& from = "127.0.0.1");

}  // namespace quorvel::test
