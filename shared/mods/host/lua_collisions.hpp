#pragma once

#include <cstddef>
#include <cstdint>

#include "shared/mods/host/lua_value.hpp"

namespace quorvel::mods {

/// The work, in instructions, that the interpreter does to make the tables of a host map beyond a step for each
/// entry. Keys of one table that share a slot of its hash are each compared with every key before them in the slot,
/// and short texts that hash alike are each compared with every one made before them when they are interned: a table
/// whose keys were chosen to fall together costs the square of their number. Only what falls together under every
/// seed of the interpreter's hash is counted: texts whose hashed bytes are the same, and numbers, which are hashed
/// without a seed. The count stops once it passes `most`.
std::int64_t CollisionWork(const HostMap& map, std::int64_t most);

/// The slot of a number key in a table of `slots` slots (a power of two) that the interpreter makes for it.
std::size_t NumberSlot(double key, std::size_t slots);

/// The slots of the hash of a table that the interpreter is asked to make for this many keys.
std::size_t SlotsFor(std::size_t keys);

}  // namespace quorvel::mods
