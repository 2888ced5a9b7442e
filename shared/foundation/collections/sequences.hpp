#pragma once

#include <algorithm>
#include <deque>
#include <functional>
#include <iterator>
#include <optional>
#include <ranges>
#include <type_traits>
#include <utility>
#include <vector>

#include "shared/foundation/collections/errors.hpp"
#include "shared/foundation/core/assert.hpp"

// What the standard algorithms do not say in one call. Predicates, keys and projections may be member pointers.
namespace quorvel::SharedUtility {

/// The number of elements as the `int` that the game's rules count in.
int Count(const auto& items) {
    return static_cast<int>(std::ranges::distance(items));
}

int CountWhere(auto&& items, auto match) {
    return static_cast<int>(std::ranges::count_if(items, match));
}

bool Contains(auto&& items, const auto& value) {
    return std::ranges::find(items, value) != std::ranges::end(items);
}

/// True when every element matches, false when none does (or there is none), and nothing when they disagree.
std::optional<bool> AllOrNone(auto&& items, auto match) {
    std::optional<bool> first;
    for (auto&& item : items) {
        const bool matches = std::invoke(match, item);
        if (first && *first != matches) {
            return std::nullopt;
        }
        first = matches;
    }
    return first.value_or(false);
}

/// The first matching element, or null.
auto* FirstOrNull(auto& items, auto match) {
    const auto found = std::ranges::find_if(items, match);
    return found == std::ranges::end(items) ? nullptr : &*found;
}

/// The first matching element; throws when there is none.
auto& First(auto& items, auto match) {
    auto* found = FirstOrNull(items, match);
    if (!found) {
        detail::ThrowError("No elements matched");
    }
    return *found;
}

/// The position of the first matching element; without one it throws, or gives -1 when told not to.
int FirstIndexWhere(auto&& items, auto match, bool throwIfNoneFound = true) {
    int index = 0;
    for (auto&& item : items) {
        if (std::invoke(match, item)) {
            return index;
        }
        ++index;
    }
    if (throwIfNoneFound) {
        detail::ThrowError("FirstIndexWhere did not find any");
    }
    return -1;
}

std::vector<int> IndexesWhere(auto&& items, auto match) {
    std::vector<int> indexes;
    int index = 0;
    for (auto&& item : items) {
        if (std::invoke(match, item)) {
            indexes.push_back(index);
        }
        ++index;
    }
    return indexes;
}

/// The position of the first equal element, or -1.
int IndexOf(auto&& items, const auto& value) {
    return FirstIndexWhere(
        items, [&](const auto& item) { return item == value; }, false);
}

int IndexOfOrThrow(auto&& items, const auto& value) {
    const int index = IndexOf(items, value);
    if (index < 0) {
        detail::ThrowError("Item not found in list");
    }
    return index;
}

/// The sum of a value of each element, in that value's type.
auto Sum(auto&& items, auto value) {
    std::remove_cvref_t<decltype(std::invoke(value, *std::ranges::begin(items)))> sum{};
    for (auto&& item : items) {
        sum += std::invoke(value, item);
    }
    return sum;
}

namespace detail {

/// Unlike `std::ranges::max_element`, asks for each key only once: keys may be costly or draw random numbers.
auto* BestByKey(auto& items, auto& key, auto isBetter) {
    decltype(&*std::ranges::begin(items)) best = nullptr;
    std::remove_cvref_t<decltype(std::invoke(key, *best))> bestKey{};
    for (auto& item : items) {
        auto itemKey = std::invoke(key, item);
        if (!best || isBetter(itemKey, bestKey)) {
            best = &item;
            bestKey = std::move(itemKey);
        }
    }
    return best;
}

template <class T>
void SortByKey(std::vector<T>& items, auto& key, auto comesFirst) {
    using Key = std::remove_cvref_t<std::invoke_result_t<decltype(key), T&>>;
    std::vector<std::pair<Key, T>> keyed;
    keyed.reserve(items.size());
    for (T& item : items) {
        Key itemKey = std::invoke(key, item);
        keyed.emplace_back(std::move(itemKey), std::move(item));
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [&](const auto& a, const auto& b) { return comesFirst(a.first, b.first); });
    for (std::size_t i = 0; i < items.size(); ++i) {
        items[i] = std::move(keyed[i].second);
    }
}

}  // namespace detail

/// The first element with the largest key, or null when there are no elements.
auto* MaxSelectorOrDefault(auto& items, auto key) {
    return detail::BestByKey(items, key, std::greater<>());
}

/// The first element with the smallest key, or null when there are no elements.
auto* MinSelectorOrDefault(auto& items, auto key) {
    return detail::BestByKey(items, key, std::less<>());
}

/// The largest value, passing over NaN unless there is nothing else; 0 when there are no elements.
auto MaxOrZero(auto&& items, auto value) {
    using Number = std::remove_cvref_t<decltype(std::invoke(value, *std::ranges::begin(items)))>;
    std::optional<Number> largest;
    for (auto&& item : items) {
        const Number number = std::invoke(value, item);
        if (!largest || number > *largest || *largest != *largest) {
            largest = number;
        }
    }
    return largest.value_or(Number{});
}

template <class Range>
auto ToVector(Range&& items) {
    std::vector<std::ranges::range_value_t<Range>> result;
    if constexpr (std::ranges::sized_range<Range>) {
        result.reserve(std::ranges::size(items));
    }
    for (auto&& item : items) {
        result.push_back(std::forward<decltype(item)>(item));
    }
    return result;
}

/// A new vector of the projected elements.
auto Select(auto&& items, auto project) {
    std::vector<std::remove_cvref_t<decltype(std::invoke(project, *std::ranges::begin(items)))>> result;
    for (auto&& item : items) {
        result.push_back(std::invoke(project, item));
    }
    return result;
}

/// A new vector of the matching elements.
template <class Range>
auto Where(Range&& items, auto match) {
    std::vector<std::ranges::range_value_t<Range>> result;
    for (auto&& item : items) {
        if (std::invoke(match, item)) {
            result.push_back(item);
        }
    }
    return result;
}

template <class T>
void AddRange(std::vector<T>& list, auto&& items) {
    for (auto&& item : items) {
        list.push_back(item);
    }
}

/// Stable, smallest key first. Each key is asked for once, in order; a tuple sorts by several keys.
template <class T>
void SortBy(std::vector<T>& items, auto key) {
    detail::SortByKey(items, key, std::less<>());
}

/// Stable, largest key first: elements with equal keys keep their order.
template <class T>
void SortByDescending(std::vector<T>& items, auto key) {
    detail::SortByKey(items, key, std::greater<>());
}

/// A new vector in the order of `SortBy`.
auto OrderBy(auto&& items, auto key) {
    auto sorted = ToVector(items);
    SortBy(sorted, key);
    return sorted;
}

/// A new vector in the order of `SortByDescending`.
auto OrderByDescending(auto&& items, auto key) {
    auto sorted = ToVector(items);
    SortByDescending(sorted, key);
    return sorted;
}

/// Removes the first equal element; throws when there is none.
template <class T>
void RemoveOne(std::vector<T>& list, const std::type_identity_t<T>& value) {
    const auto found = std::ranges::find(list, value);
    if (found == list.end()) {
        detail::ThrowKeyNotFound();
    }
    list.erase(found);
}

template <class T>
T RemoveAtAndGet(std::vector<T>& list, int index) {
    if (index < 0 || index >= Count(list)) {
        detail::ThrowIndexOutOfRange();
    }
    T item = std::move(list[index]);
    list.erase(list.begin() + index);
    return item;
}

/// Projects each element to an optional or a pointer. Returns those that are set and drops the others' elements.
template <class T>
auto SelectAndRemoveNulls(std::vector<T>& list, auto project) {
    std::vector<std::invoke_result_t<decltype(project), T&>> results;
    std::erase_if(list, [&](T& item) {
        auto result = std::invoke(project, item);
        if (!result) {
            return true;
        }
        results.push_back(std::move(result));
        return false;
    });
    return results;
}

/// Takes `count` items off the front. A shorter queue fails untouched, or gives all it has when not `require`d.
template <class T>
std::vector<T> DequeueMany(std::deque<T>& queue, int count, bool require = true) {
    if (count < 0 || (require && count > Count(queue))) {
        Assert::Fail("Assert failed");
    }
    const auto end = queue.begin() + std::min(count, Count(queue));
    std::vector<T> taken(std::make_move_iterator(queue.begin()), std::make_move_iterator(end));
    queue.erase(queue.begin(), end);
    return taken;
}

}  // namespace quorvel::SharedUtility
