#include "shared/mods/host/lua_rehash.hpp"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <optional>
#include <vector>

#include <lua.hpp>

#include "shared/foundation/core/assert.hpp"
#include "shared/mods/host/lua_collisions.hpp"

namespace quorvel::mods {
namespace {

// The interpreter's records, as Lua 5.2 lays them out on a 64-bit build without its NaN packing.

struct Value {
    union {
        void* Object;
        void* Pointer;
        int Boolean;
        lua_CFunction Function;
        double Number;
    };
    int Tag;
};

struct Node {
    Value Held;
    Value Key;
    Node* Next;
};

struct Table {
    void* NextObject;
    unsigned char Tag;
    unsigned char Marked;
    unsigned char Flags;
    unsigned char LogSlots;
    int ArraySize;
    Value* Array;
    Node* Nodes;
    Node* LastFree;
    Table* Metatable;
    void* GrayList;
};

struct String {
    void* NextObject;
    unsigned char Tag;
    unsigned char Marked;
    unsigned char HasHash;
    unsigned int Hash;
    std::size_t Length;
};

constexpr int kCollectable = 1 << 6;
constexpr int kNumber = LUA_TNUMBER;
constexpr int kBoolean = LUA_TBOOLEAN;
constexpr int kLightUserdata = LUA_TLIGHTUSERDATA;
constexpr int kShortString = LUA_TSTRING | kCollectable;
constexpr int kLongString = (LUA_TSTRING | (1 << 4)) | kCollectable;
constexpr int kLightFunction = LUA_TFUNCTION | (1 << 4);
/// The interpreter's limit on the size of a table's hash.
constexpr int kMostLogSlots = 30;
/// How many steps are reckoned between two charges.
constexpr std::int64_t kShare = 1 << 16;
constexpr std::uint32_t kEmpty = UINT32_MAX;

/// The interpreter's hash of a long text, seeded with what it holds before it has hashed the text.
unsigned int LongHash(const String& text) {
    if (text.HasHash != 0) {
        return text.Hash;
    }
    const char* bytes = reinterpret_cast<const char*>(&text + 1);
    unsigned int hash = text.Hash ^ static_cast<unsigned int>(text.Length);
    const std::size_t step = (text.Length >> 5) + 1;
    for (std::size_t at = text.Length; at >= step; at -= step) {
        hash ^= (hash << 5) + (hash >> 2) + static_cast<unsigned char>(bytes[at - 1]);
    }
    return hash;
}

std::size_t PointerSlot(const void* pointer, std::size_t slots) {
    const auto low = static_cast<unsigned int>(reinterpret_cast<std::uintptr_t>(pointer) & UINT_MAX);
    return low % ((slots - 1) | 1);
}

/// The slot that the interpreter first tries for a key in a hash of `slots` slots.
std::size_t MainSlot(const Value& key, std::size_t slots) {
    switch (key.Tag) {
        case kNumber: return NumberSlot(key.Number, slots);
        case kShortString: return static_cast<const String*>(key.Object)->Hash & (slots - 1);
        case kLongString: return LongHash(*static_cast<const String*>(key.Object)) & (slots - 1);
        case kBoolean: return static_cast<std::size_t>(key.Boolean) & (slots - 1);
        case kLightUserdata: return PointerSlot(key.Pointer, slots);
        case kLightFunction: return PointerSlot(reinterpret_cast<const void*>(key.Function), slots);
        default: return PointerSlot(key.Object, slots);
    }
}

/// Whether a key goes to the array part of a table whose array holds `arraySize` entries.
bool InArray(const Value& key, int arraySize) {
    if (key.Tag != kNumber || !(key.Number >= 1) || !(key.Number <= arraySize)) {
        return false;
    }
    return key.Number == std::floor(key.Number);
}

/// The new hash, slot by slot: the slot of the key that lies there, and the next in its chain.
class Layout {
public:
    Layout(std::size_t slots, const TableRehash::Charge& charge)
        : _slots(slots), _charge(charge), _home(slots, kEmpty), _next(slots, kEmpty), _lastFree(slots) {}

    /// Puts in a key as the interpreter does, counting the keys that it looks at on the way.
    bool Insert(std::size_t home) {
        // Looking the key up walks its slot's chain to the end, since no key is there twice.
        std::int64_t looked = 0;
        for (std::uint32_t at = static_cast<std::uint32_t>(home); at != kEmpty; at = _next[at]) {
            ++looked;
        }
        Count(looked - 1);
        if (_home[home] == kEmpty) {
            _home[home] = static_cast<std::uint32_t>(home);
            return Spend();
        }
        const std::optional<std::size_t> free = FreeSlot();
        if (!free) {
            return Spend();
        }
        const std::uint32_t other = _home[home];
        if (other != home) {
            // The key there is out of its own slot: it moves to the free one, which its chain is walked to find.
            std::uint32_t before = other;
            while (_next[before] != home) {
                before = _next[before];
                Count(1);
            }
            _next[before] = static_cast<std::uint32_t>(*free);
            _home[*free] = other;
            _next[*free] = _next[home];
            _next[home] = kEmpty;
            _home[home] = static_cast<std::uint32_t>(home);
        } else {
            _home[*free] = static_cast<std::uint32_t>(home);
            _next[*free] = _next[home];
            _next[home] = static_cast<std::uint32_t>(*free);
        }
        return Spend();
    }

    bool Finish() {
        const std::int64_t left = _pending;
        _pending = 0;
        return left == 0 || _charge(left);
    }

private:
    std::optional<std::size_t> FreeSlot() {
        while (_lastFree > 0) {
            if (_home[--_lastFree] == kEmpty) {
                return _lastFree;
            }
        }
        return std::nullopt;
    }

    void Count(std::int64_t steps) { _pending += steps; }

    bool Spend() {
        if (_pending < kShare) {
            return true;
        }
        const std::int64_t steps = _pending;
        _pending = 0;
        return _charge(steps);
    }

    std::size_t _slots;
    const TableRehash::Charge& _charge;
    std::vector<std::uint32_t> _home;
    std::vector<std::uint32_t> _next;
    std::size_t _lastFree;
    std::int64_t _pending = 0;
};

}  // namespace

bool TableRehash::Reckon(const void* table, int arraySize, int hashSize, const Charge& charge) {
    const auto& t = *static_cast<const Table*>(table);
    if (hashSize <= 0) {
        return true;
    }
    const std::size_t slots = std::bit_ceil(static_cast<std::size_t>(hashSize));
    if (t.LogSlots > kMostLogSlots || slots > (std::size_t{1} << kMostLogSlots)) {
        return true;  // The interpreter refuses a hash this large itself.
    }
    const std::size_t oldSlots = std::size_t{1} << t.LogSlots;
    const bool anyKey =
        std::any_of(t.Nodes, t.Nodes + oldSlots, [](const Node& node) { return node.Held.Tag != LUA_TNIL; }) ||
        std::any_of(t.Array + std::min(arraySize, t.ArraySize), t.Array + t.ArraySize,
                    [](const Value& value) { return value.Tag != LUA_TNIL; });
    if (!anyKey) {
        return true;  // A new table, made at its size: nothing moves.
    }
    Layout layout(slots, charge);
    // The entries that leave a shrinking array go in first, then the old hash's from its last slot to its first.
    for (int index = arraySize; index < t.ArraySize; ++index) {
        if (t.Array[index].Tag != LUA_TNIL) {
            Value key{};
            key.Number = index + 1;
            key.Tag = kNumber;
            if (!layout.Insert(MainSlot(key, slots))) {
                return false;
            }
        }
    }
    for (std::size_t index = oldSlots; index-- > 0;) {
        const Node& node = t.Nodes[index];
        if (node.Held.Tag == LUA_TNIL || InArray(node.Key, arraySize)) {
            continue;
        }
        if (!layout.Insert(MainSlot(node.Key, slots))) {
            return false;
        }
    }
    return layout.Finish();
}

void TableRehash::CheckTableLayout(lua_State* state) {
    lua_createtable(state, 3, 5);
    const auto& t = *static_cast<const Table*>(lua_topointer(state, -1));
    lua_pushliteral(state, "abc");
    lua_pushboolean(state, 1);
    lua_rawset(state, -3);
    lua_pushnumber(state, 2.5);
    lua_pushboolean(state, 1);
    lua_rawset(state, -3);
    lua_createtable(state, 0, 0);
    const void* metatable = lua_topointer(state, -1);
    lua_setmetatable(state, -2);
    bool text = false;
    bool number = false;
    const bool shaped = t.Tag == LUA_TTABLE && t.ArraySize == 3 && t.LogSlots == 3 && t.Metatable == metatable;
    for (std::size_t index = 0; shaped && index < 8; ++index) {
        const Node& node = t.Nodes[index];
        // Each key lies in the chain of the slot that the host reckons for it.
        bool reached = false;
        for (const Node* at = &t.Nodes[MainSlot(node.Key, 8)]; at && !reached; at = at->Next) {
            reached = at == &node;
        }
        if (node.Held.Tag == LUA_TNIL || !reached) {
            continue;
        }
        if (node.Key.Tag == kShortString) {
            const auto& key = *static_cast<const String*>(node.Key.Object);
            text = key.Length == 3 && std::memcmp(&key + 1, "abc", 3) == 0 && node.Held.Tag == LUA_TBOOLEAN;
        } else if (node.Key.Tag == kNumber) {
            number = node.Key.Number == 2.5 && node.Held.Tag == LUA_TBOOLEAN;
        }
    }
    lua_pop(state, 1);
    Assert::Fatal(shaped && text && number, "This build of Lua does not lay out its tables as the host reads them");
}

}  // namespace quorvel::mods
