#include "server/net/hashing_queue.hpp"

#include <boost/asio/post.hpp>

#include "server/net/rate_limits.hpp"

namespace quorvel::server {

HashingQueue::HashingQueue(int threads, int perAddress, int waiting, std::size_t bytes)
    : _perAddress(std::max(perAddress, 1)),
      _waiting(static_cast<std::size_t>(std::max(waiting, 1))),
      _bytes(bytes),
      _pool(static_cast<std::size_t>(std::max(threads, 1))) {}

HashingQueue::Posted HashingQueue::Post(std::string_view address, std::function<void()> work, std::size_t bytes) {
    std::string key = AddressKey(address);
    {
        const std::scoped_lock lock(_mutex);
        if (_count >= _waiting || (_count > 0 && _bytesWaiting + bytes > _bytes)) {
            return Posted::Full;
        }
        auto& queue = _queues[key];
        if (queue.size() >= static_cast<std::size_t>(_perAddress)) {
            return Posted::AddressFull;
        }
        ++_count;
        _bytesWaiting += bytes;
        if (queue.empty()) {
            _turns.push_back(key);
        }
        queue.push_back({std::move(work), bytes});
    }
    // Each post runs one hash, whichever address's turn it is then.
    boost::asio::post(_pool, [this] { RunNext(); });
    return Posted::Yes;
}

void HashingQueue::RunNext() {
    std::string key;
    Work work;
    {
        const std::scoped_lock lock(_mutex);
        if (_turns.empty()) {
            return;
        }
        key = std::move(_turns.front());
        _turns.pop_front();
        const auto queue = _queues.find(key);
        work = std::move(queue->second.front());
        queue->second.pop_front();
        if (queue->second.empty()) {
            _queues.erase(queue);
        } else {
            _turns.push_back(key);
        }
        --_count;
        _bytesWaiting -= work.Bytes;
    }
    try {
        work.Run();
    } catch (...) {
        // The work answers for itself; nothing of it may stop the queue.
    }
}

void HashingQueue::join() {
    _pool.join();
}

std::size_t HashingQueue::Waiting() const {
    const std::scoped_lock lock(_mutex);
    return _count;
}

}  // namespace quorvel::server
