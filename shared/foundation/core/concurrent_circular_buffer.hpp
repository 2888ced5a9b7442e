#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <mutex>
#include <utility>
#include <vector>

#include "shared/foundation/core/assert.hpp"

namespace quorvel {

/// Keeps the newest items of a stream, such as log lines. Any thread may add or read.
template <class T>
class ConcurrentCircularBuffer {
public:
    explicit ConcurrentCircularBuffer(std::size_t size) : _size(size) {
        Assert::Fatal(size >= 1, "A circular buffer needs room for an item");
        _list.reserve(size);
    }

    void Add(T item) {
        const std::scoped_lock lock(_mutex);
        if (_list.size() < _size) {
            _list.push_back(std::move(item));
            return;
        }
        _list[_position] = std::move(item);
        _position = (_position + 1) % _size;
    }

    void Clear() {
        const std::scoped_lock lock(_mutex);
        _list.clear();
        _position = 0;
    }

    /// A copy of the items, oldest first.
    std::vector<T> GetFullBuffer() const {
        std::vector<T> items;
        items.reserve(_size);
        const std::scoped_lock lock(_mutex);
        std::ranges::rotate_copy(_list, _list.begin() + _position, std::back_inserter(items));
        return items;
    }

private:
    const std::size_t _size;
    mutable std::mutex _mutex;
    std::vector<T> _list;
    std::size_t _position = 0;  ///< The oldest item, once the list is full.
};

}  // namespace quorvel
