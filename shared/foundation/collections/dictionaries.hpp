#pragma once

#include <concepts>
#include <functional>
#include <ranges>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "shared/foundation/collections/errors.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/containers.hpp"

namespace quorvel {

// Walks. A `Dictionary`'s own iterators are read-only; these also reach the values of one that is not const. Adding or
// removing an entry invalidates them.

template <class K, class V>
auto Keys(const Dictionary<K, V>& dictionary) {
    return std::views::keys(std::span(dictionary.values_container()));
}

template <class K, class V>
auto Values(const Dictionary<K, V>& dictionary) {
    return std::views::values(std::span(dictionary.values_container()));
}

/// `for (TerritoryStanding& territory : Values(standing.Territories))`
template <class K, class V>
auto Values(Dictionary<K, V>& dictionary) {
    // The entries are not const objects: the container only hands them out so, to guard their keys.
    return std::views::values(std::span(const_cast<std::pair<K, V>*>(dictionary.data()), dictionary.size()));
}

/// `for (auto [id, amount] : Entries(totals))`, where assigning to `amount` changes the dictionary.
template <class K, class V>
auto Entries(Dictionary<K, V>& dictionary) {
    return std::views::transform(Values(dictionary).base(), [](std::pair<K, V>& entry) {
        return std::pair<const K&, V&>(entry.first, entry.second);
    });
}

// A walk over a temporary would dangle.
template <class K, class V>
void Keys(Dictionary<K, V>&&) = delete;
template <class K, class V>
void Values(Dictionary<K, V>&&) = delete;

namespace SharedUtility {

/// A parameter that takes its type from the container beside it.
template <class T>
using Element = std::type_identity_t<T>;

// Lookups. `dictionary.at(key)` is the one that throws on a missing key; `[]` would add it.

template <class K, class V>
const V* GetValueOrNull(const Dictionary<K, V>& dictionary, const Element<K>& key) {
    const auto found = dictionary.find(key);
    return found == dictionary.end() ? nullptr : &found->second;
}

template <class K, class V>
V* GetValueOrNull(Dictionary<K, V>& dictionary, const Element<K>& key) {
    auto found = dictionary.find(key);
    return found == dictionary.end() ? nullptr : &found.value();
}

template <class K, class V>
V GetOr(const Dictionary<K, V>& dictionary, const Element<K>& key, Element<V> fallback) {
    const V* value = GetValueOrNull(dictionary, key);
    return value ? *value : std::move(fallback);
}

template <class K, class V>
V ValueOrZero(const Dictionary<K, V>& dictionary, const Element<K>& key) {
    return GetOr(dictionary, key, V{});
}

// Dictionary edits.

/// Adds an entry; throws when the key is already there.
template <class K, class V>
V& Add(Dictionary<K, V>& dictionary, Element<K> key, Element<V> value) {
    auto [entry, added] = dictionary.try_emplace(std::move(key), std::move(value));
    if (!added) {
        detail::ThrowDuplicateKey();
    }
    return entry.value();
}

/// The value under the key, which `create` makes first when it is missing.
template <class K, class V>
V& GetOrAdd(Dictionary<K, V>& dictionary, const Element<K>& key, auto create) {
    V* value = GetValueOrNull(dictionary, key);
    return value ? *value : Add(dictionary, key, create());
}

/// Adds to a running total that starts at zero. Integer totals wrap around.
template <class K, class V>
void AddTo(Dictionary<K, V>& totals, const Element<K>& key, Element<V> amount) {
    V& total = totals[key];
    if constexpr (std::integral<V>) {
        using Unsigned = std::make_unsigned_t<V>;
        total = static_cast<V>(static_cast<Unsigned>(total) + static_cast<Unsigned>(amount));
    } else {
        total += amount;
    }
}

/// Removes an entry and returns its value; throws when the key is missing.
template <class K, class V>
V GetAndRemove(Dictionary<K, V>& dictionary, const Element<K>& key) {
    auto found = dictionary.find(key);
    if (found == dictionary.end()) {
        detail::ThrowKeyNotFound();
    }
    V value = std::move(found.value());
    dictionary.erase(found);
    return value;
}

/// Removes the matching entries of a `Dictionary` or `HashSet` and counts them. One pass, whereas every single
/// `erase` shifts all the entries behind it.
template <class Container>
requires requires(Container container) {
    container.values_container();
}
int RemoveWhere(Container& container, auto match) {
    std::vector<bool> matches;
    int count = 0;
    for (const auto& entry : container) {
        matches.push_back(std::invoke(match, entry));
        count += matches.back();
    }
    if (count > 0) {
        Container kept;
        kept.reserve(container.size() - count);
        auto* entries = const_cast<typename Container::value_type*>(container.data());
        for (std::size_t i = 0; i < container.size(); ++i) {
            if (!matches[i]) {
                kept.insert(std::move(entries[i]));
            }
        }
        container = std::move(kept);
    }
    return count;
}

/// Removes each of the keys from a `Dictionary` or `HashSet` that has it.
void RemoveAll(auto& container, auto&& keys) {
    for (const auto& key : keys) {
        container.erase(key);
    }
}

// Sets.

template <class T>
bool ContainsAll(const HashSet<T>& set, auto&& items) {
    for (const auto& item : items) {
        if (!set.contains(item)) {
            return false;
        }
    }
    return true;
}

/// Adds an item that must be new to the set.
template <class T>
void AddNonExistant(HashSet<T>& set, Element<T> item) {
    if (!set.insert(std::move(item)).second) {
        Assert::Fail("Item already existed");
    }
}

template <class T>
void AddOrRemove(HashSet<T>& set, const Element<T>& item, bool add) {
    if (add) {
        set.insert(item);
    } else {
        set.erase(item);
    }
}

template <class T>
void AddRange(HashSet<T>& set, auto&& items) {
    for (const auto& item : items) {
        set.insert(item);
    }
}

// Builders. Keys and values come from functions of the element, or from member pointers.

/// The type that `Function` gives for an element of `Range`.
template <class Function, class Range>
using Projected = std::remove_cvref_t<std::invoke_result_t<Function&, std::ranges::range_reference_t<Range>>>;

/// The distinct elements, in the order of their first occurrence.
template <class Range>
auto ToHashSet(Range&& items) {
    HashSet<std::ranges::range_value_t<Range>> set;
    AddRange(set, items);
    return set;
}

/// The distinct elements other than `item`, in the order of their first occurrence.
template <class Range>
auto ExceptOne(Range&& items, const std::ranges::range_value_t<Range>& item) {
    auto distinct = ToHashSet(items);
    distinct.erase(item);
    return distinct.values_container();
}

/// One entry for each element; throws when a key repeats.
template <class Range, class MakeKey, class MakeValue = std::identity>
auto ToDictionary(Range&& items, MakeKey makeKey, MakeValue makeValue = {}) {
    Dictionary<Projected<MakeKey, Range>, Projected<MakeValue, Range>> dictionary;
    for (auto&& item : items) {
        auto key = std::invoke(makeKey, item);
        Add(dictionary, std::move(key), std::invoke(makeValue, item));
    }
    return dictionary;
}

/// Of several elements with one key the first stays, and no value is made for the others.
template <class Range, class MakeKey, class MakeValue>
auto ToDictionaryIgnoreDuplicates(Range&& items, MakeKey makeKey, MakeValue makeValue) {
    Dictionary<Projected<MakeKey, Range>, Projected<MakeValue, Range>> dictionary;
    for (auto&& item : items) {
        GetOrAdd(dictionary, std::invoke(makeKey, item), [&] { return std::invoke(makeValue, item); });
    }
    return dictionary;
}

/// From each element to its position, counted from `startAt`; throws when an element repeats.
auto ToDictionaryOfIndexes(auto&& items, int startAt = 0) {
    return ToDictionary(items, std::identity(), [&](const auto&) { return startAt++; });
}

/// Groups come in the order in which their keys first appear, and keep their elements' order.
template <class Range, class MakeKey>
auto GroupBy(Range&& items, MakeKey makeKey) {
    Dictionary<Projected<MakeKey, Range>, std::vector<std::ranges::range_value_t<Range>>> groups;
    for (auto&& item : items) {
        groups[std::invoke(makeKey, item)].push_back(item);
    }
    return groups;
}

}  // namespace SharedUtility
}  // namespace quorvel
