#pragma once

#include <cstdint>
#include <functional>

struct lua_State;

namespace quorvel::mods {

/// The work that the interpreter does to lay a table out again, which it does within one instruction, when a new
/// key finds the table full. Each key is put into the new layout in turn, and is compared on the way with every key
/// before it that falls into its slot: keys chosen to fall together at the new size, and apart at the old, cost
/// nothing as they are added and the square of their number in that one instruction.
///
/// The interpreter offers no view of a table's layout through its API; the host reads it from the interpreter's own
/// records, whose shape `CheckTableLayout` makes sure of for the build that it links.
class TableRehash {
public:
    /// Charges steps of the work as it is reckoned; false stops the reckoning.
    using Charge = std::function<bool(std::int64_t)>;

    /// Reckons, without changing it, the work of laying out the table (the interpreter's `Table`) again with an array
    /// of `arraySize` entries and a hash of at least `hashSize` slots: the steps beyond the first for each key,
    /// charged through `charge` a share at a time. False if `charge` stopped it.
    static bool Reckon(const void* table, int arraySize, int hashSize, const Charge& charge);

    /// Fails if the interpreter's tables are not laid out as the host reads them.
    static void CheckTableLayout(lua_State* state);
};

}  // namespace quorvel::mods
