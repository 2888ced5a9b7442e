#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "shared/foundation/core/containers.hpp"

namespace quorvel {

struct ModTable;

/// A key or value of a mod's data; `monostate` is nil. As in Lua, a nested table equals only itself.
using ModValue =
    std::variant<std::monostate, std::string, std::int32_t, double, float, bool, std::shared_ptr<const ModTable>>;

/// The data that a mod keeps: its settings, its public, private and per-player data, and its custom messages.
struct ModTable {
    /// In UTF-16 units of the stored text.
    static constexpr int kMaxSerializedLength = 1'000'000;
    static constexpr int kMaxDepth = 100;

    Dictionary<ModValue, ModValue> Entries;
};

/// The table as the XML text that games store. Throws a `ScriptError`, which names the table as `keyForLog`,
/// when it is too large or too deep.
std::string SerializeModTable(std::string_view keyForLog, const ModTable& table);

ModTable DeserializeModTable(std::string_view serialized);

}  // namespace quorvel
