#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

// The floor that the server's request figures stand beside: an empty server on the same network layer as
// quorvel-server (Boost.Beast, its sockets sending at once, as many network threads as it may use cores), which the
// same client reaches over the same kind of socket with the same cookie, and which answers each request with the
// bytes that the real server last answered the same player's request of that type with, its number made the
// request's. It reads no store and works nothing out, so what a request costs beyond it is the server's own work.

namespace quorvel::bench {

class FloorServer {
public:
    /// Listens on loopback for `seats` players, on as many threads as the calling thread may use cores, within
    /// the server's own bounds; the threads keep the calling thread's cores. Each socket's bytes are read at
    /// `readBytesPerSecond` at most, as the server under measure reads them.
    FloorServer(int seats, std::size_t readBytesPerSecond);
    ~FloorServer();
    FloorServer(const FloorServer&) = delete;
    FloorServer& operator=(const FloorServer&) = delete;

    int Port() const;
    int Threads() const;

    /// Player `seat` connects with the cookie `AuthToken=<cookie>` and posts to `room`, whose other players hear it.
    void Seat(int seat, const std::string& cookie, int room);
    /// What the real server answered player `seat` with, as the hexadecimal text of its frame: the floor answers the
    /// player's next request of the same type with it.
    void Answered(int seat, std::string_view replyHex);
    /// What the real server pushed of a post by `sender` to every other player of its room: the floor pushes it to
    /// them likewise when the sender posts to it.
    void Pushed(int sender, std::string_view pushHex);
    /// Whether a push of `sender`'s is known.
    bool KnowsPushOf(int sender) const;

    /// Its workings, which its connections share; in its source alone.
    struct Impl;

private:
    std::unique_ptr<Impl> _impl;
};

}  // namespace quorvel::bench
