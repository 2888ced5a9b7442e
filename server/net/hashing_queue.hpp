#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include <boost/asio/thread_pool.hpp>

namespace quorvel::server {

/// Where passwords are hashed: a few threads, since each hash holds 64 MiB, that serve the addresses waiting in
/// turn, one hash each, rather than in the order they came. A flood from one address then delays another address's
/// sign-in by at most one hash for each other address waiting, and an address may have only a few hashes waiting.
/// A hash that runs no longer waits, so that a client which asks again once answered is never refused.
class HashingQueue {
public:
    /// At most `waiting` hashes wait in all, and frames of at most `bytes` together, besides one whatever its size.
    HashingQueue(int threads, int perAddress, int waiting, std::size_t bytes = SIZE_MAX);

    enum class Posted {
        Yes,
        /// The address has as many hashes waiting as it may.
        AddressFull,
        /// So many hashes wait that the server is busy.
        Full
    };
    /// Queues the work, which holds a frame of `bytes`, under the address (`AddressKey` counts it), unless it is
    /// refused.
    Posted Post(std::string_view address, std::function<void()> work, std::size_t bytes = 0);

    /// Runs what is queued, then ends the threads.
    void join();

    /// Hashes waiting, not running.
    std::size_t Waiting() const;

private:
    void RunNext();

    const int _perAddress;
    const std::size_t _waiting;
    const std::size_t _bytes;
    mutable std::mutex _mutex;
    /// What waits, by address, and the addresses in the order they are served.
    struct Work {
        std::function<void()> Run;
        std::size_t Bytes = 0;
    };
    std::map<std::string, std::deque<Work>, std::less<>> _queues;
    std::deque<std::string> _turns;
    std::size_t _count = 0;
    std::size_t _bytesWaiting = 0;
    boost::asio::thread_pool _pool;
};

}  // namespace quorvel::server
