#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <tsl/ordered_map.h>
#include <tsl/ordered_set.h>

namespace quorvel {

// Bytes on the wire, bots' choices and tie-breaks all follow insertion order, so these are the containers to use
// wherever one is walked. They store their entries in a vector: an empty one allocates nothing, and inserting or
// erasing invalidates references. Change a mapped value through `at`, `[]` or an iterator's `value()`.

template <class Key, class Value>
using Dictionary = tsl::ordered_map<Key, Value, std::hash<Key>, std::equal_to<Key>,
                                    std::allocator<std::pair<Key, Value>>, std::vector<std::pair<Key, Value>>>;

template <class Key>
using HashSet = tsl::ordered_set<Key, std::hash<Key>, std::equal_to<Key>, std::allocator<Key>, std::vector<Key>>;

/// Pairs in a meaningful order, whose keys may repeat and are never looked up.
template <class Key, class Value>
using KeyValueList = std::vector<std::pair<Key, Value>>;

}  // namespace quorvel
