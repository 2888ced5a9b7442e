#pragma once

#include <cstddef>
#include <utility>

#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/ids.hpp"

namespace quorvel {

/// The entry of a territory in a table keyed by territory. Maps number their territories 1, 2, 3 and so on, and the
/// tables of a map and of its standings list them in that order, so the entry is first sought at the place that its
/// id gives: one read of the entries instead of the hash, a search of the buckets and then the read, which on a map
/// of many thousand territories costs a cache miss each. Any other table, or a gap in the ids, falls back to the
/// search. A missing id throws `std::out_of_range`, as `at` does.
template <class Value>
const Value& TerritoryEntry(const Dictionary<TerritoryIDType, Value>& table, TerritoryIDType id) {
    const auto index = static_cast<std::size_t>(id.GetValue()) - 1;
    if (index < table.size()) {
        const std::pair<TerritoryIDType, Value>& entry = table.values_container()[index];
        if (entry.first == id) [[likely]] {
            return entry.second;
        }
    }
    return table.at(id);
}

template <class Value>
Value& TerritoryEntry(Dictionary<TerritoryIDType, Value>& table, TerritoryIDType id) {
    // The entries are not const objects: the container only hands them out so, to guard their keys.
    return const_cast<Value&>(TerritoryEntry(std::as_const(table), id));
}

/// The entry, or null.
template <class Value>
const Value* TryFindTerritoryEntry(const Dictionary<TerritoryIDType, Value>& table, TerritoryIDType id) {
    const auto index = static_cast<std::size_t>(id.GetValue()) - 1;
    if (index < table.size()) {
        const std::pair<TerritoryIDType, Value>& entry = table.values_container()[index];
        if (entry.first == id) [[likely]] {
            return &entry.second;
        }
    }
    const auto found = table.find(id);
    return found == table.end() ? nullptr : &found->second;
}

}  // namespace quorvel
