#pragma once

#include <vector>

namespace quorvel::Malvik {

/// A stable merge sort by a three-way comparison that need not be consistent. The bot's scores can be NaN, which ties
/// with everything, and the standard sorts are undefined for such an order.
template <class T>
void TolerantSort(std::vector<T>& items, auto compare) {
    if (items.size() < 2) {
        return;
    }
    const auto middle = items.begin() + std::ssize(items) / 2;
    std::vector<T> left(items.begin(), middle);
    std::vector<T> right(middle, items.end());
    TolerantSort(left, compare);
    TolerantSort(right, compare);

    auto fromLeft = left.begin();
    auto fromRight = right.begin();
    for (T& item : items) {
        const bool rightIsNext =
            fromLeft == left.end() || (fromRight != right.end() && compare(*fromRight, *fromLeft) < 0);
        item = std::move(*(rightIsNext ? fromRight : fromLeft)++);
    }
}

}  // namespace quorvel::Malvik
