#pragma once

#include <cstddef>
#include <iterator>
#include <vector>

namespace quorvel::engine {

/// Spare room of a list that rests, in bytes, that is worth a block of its own.
inline constexpr std::size_t kWorthGivingBackAtRest = 64 * 1024;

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

/// Whether a list that rests holding `size` items in room for `capacity` was sized by a much larger frame than its
/// last rather than grown by frames like it: a list that grows doubles its room, so one that holds four times its
/// items was filled by another frame. Frames of about the same size, such as those of a screen whose counter ticks
/// once a second, then keep their room from one rest to the next rather than give it back and grow it again.
template <class T>
bool HoldsSpareRoomOfALargerFrame(std::size_t size, std::size_t capacity) {
    return capacity >= 4 * size && (capacity - size) * sizeof(T) >= kWorthGivingBackAtRest;
}

/// For a list that keeps its items while the window rests, such as the last frame's, whose room was sized by the
/// largest of the frames before: moves them into a block of their size once the room left over was a larger frame's
/// and is worth a block of its own. The next frame that needs more grows it again. True when room was given back.
template <class T>
bool GiveBackSpareRoom(std::vector<T>& items) {
    if (!HoldsSpareRoomOfALargerFrame<T>(items.size(), items.capacity())) {
        return false;
    }
    std::vector<T> fitting;
    fitting.reserve(items.size());
    fitting.insert(fitting.end(), std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
    items.swap(fitting);
    return true;
}

}  // namespace quorvel::engine
