#pragma once

#include <cstddef>
#include <vector>

namespace quorvel::engine {

/// Empties a list that is filled anew each frame, for about `needed` items. What one large frame made it hold, such
/// as a level's interface once the menu is back, goes back to the allocator; frames of about the same size keep
/// reusing their room.
template <class T>
void ClearForRefill(std::vector<T>& items, std::size_t needed) {
    constexpr std::size_t kWorthGivingBack = 256 * 1024;
    items.clear();
    if (items.capacity() > 4 * needed && (items.capacity() - needed) * sizeof(T) >= kWorthGivingBack) {
        std::vector<T> smaller;
        smaller.reserve(needed);
        items.swap(smaller);
    }
}

}  // namespace quorvel::engine
