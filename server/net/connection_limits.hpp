#pragma once

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace quorvel::server {

/// What the connections of one server may hold at once, in all and from one address, so that no stranger can take
/// every file descriptor or fill the memory with requests that they never finish. An address is counted as the rate
/// limits count it (`AddressKey`): an IPv6 /64 is one subscriber's, whatever addresses in it its connections come
/// from. A connection over a bound is answered at once with an error and closed; it never waits for room.
class ConnectionLimits {
public:
    struct Bounds {
        /// A household or a school behind one address runs a few devices, each with one socket and the few
        /// connections that its HTTP client keeps alive.
        int PerAddress = 32;
        /// Below the file descriptors that the process may open, leaving room for the database and the files served.
        int Total = 4096;
        /// The last of `Total`, which only an address that holds a connection already may take, and only while it
        /// holds fewer than `kHeldShare`: a player whose socket is open still has its requests answered when
        /// strangers have filled the rest.
        int HeldRoom() const { return Total / 8; }
        /// Posted bodies over `kSmallBody` hold this much memory at once, from one address and in all; the largest
        /// post is about 12 MiB. A body holds what has arrived of it and `kSmallBody` more, so that one declared and
        /// never sent holds little.
        std::size_t BodyBytesPerAddress = 32ULL << 20;
        std::size_t BodyBytes = 256ULL << 20;
        /// Replies over `kSmallBody` that wait for their readers, and sockets' queues past `kSmallBody`, hold this
        /// much memory at once, for one address and in all: a reader that does not read is refused more.
        std::size_t ReplyBytesPerAddress = 32ULL << 20;
        std::size_t ReplyBytes = 256ULL << 20;
    };
    /// Bodies up to this are read without counting: every client request but an upload is smaller.
    static constexpr std::size_t kSmallBody = 64 * 1024;
    /// A client's socket and the few connections of its HTTP client.
    static constexpr int kHeldShare = 4;

    explicit ConnectionLimits(Bounds bounds) : _bounds(bounds) {}
    /// The bounds for this process, once its soft limit of file descriptors is raised to its hard one.
    static Bounds ForThisProcess();

    /// What a slot holds: a connection's place, or memory for a body read or a reply not yet read.
    enum class Hold { Place, Body, Reply };

    /// Held for as long as a connection is open, or its body or reply is in memory; releases what it holds when it
    /// goes.
    class Slot {
    public:
        Slot() = default;
        Slot(Slot&& other) noexcept;
        Slot& operator=(Slot&& other) noexcept;
        ~Slot();

        /// Holds `bytes` more of the same memory, if the address and the server have room; a place does not grow.
        bool Grow(std::size_t bytes);
        std::size_t Bytes() const { return _bytes; }

    private:
        friend class ConnectionLimits;
        Slot(ConnectionLimits* limits, std::string address, Hold hold, std::size_t bytes)
            : _limits(limits), _address(std::move(address)), _hold(hold), _bytes(bytes) {}
        ConnectionLimits* _limits = nullptr;
        std::string _address;
        Hold _hold = Hold::Place;
        std::size_t _bytes = 0;
    };

    /// A place for a new connection from the address, or why there is none.
    struct Admission {
        std::optional<Slot> Place;
        /// Whether the server is full for the address, rather than the address holding its share.
        bool Full = false;
    };
    Admission Admit(const std::string& address);
    /// Room for a body of so many bytes, or nothing when the address or the server holds too much already.
    std::optional<Slot> ReserveBody(const std::string& address, std::size_t bytes);
    /// Room for a reply of so many bytes that its reader has yet to read, or nothing, as for a body.
    std::optional<Slot> ReserveReply(const std::string& address, std::size_t bytes);

    int Connections() const;
    const Bounds& Limits() const { return _bounds; }

private:
    struct Held {
        int Connections = 0;
        std::size_t BodyBytes = 0;
        std::size_t ReplyBytes = 0;
        bool Empty() const { return Connections == 0 && BodyBytes == 0 && ReplyBytes == 0; }
    };
    std::optional<Slot> Reserve(const std::string& address, Hold hold, std::size_t bytes);
    /// Takes the memory for the key: the first of a new slot, or more for one that holds some already.
    bool TakeMore(const std::string& key, Hold hold, std::size_t bytes, bool first);
    void Release(const std::string& key, Hold hold, std::size_t bytes);

    const Bounds _bounds;
    mutable std::mutex _mutex;
    std::unordered_map<std::string, Held> _byAddress;
    int _connections = 0;
    std::size_t _bodyBytes = 0;
    std::size_t _replyBytes = 0;
};

}  // namespace quorvel::server
