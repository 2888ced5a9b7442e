/*
 * Converts mod data between its stored form and the values that Lua works with, building new
 * containers in both directions. Going out and coming in, the entries of a table are walked one by
 * one, and a nested table calls back into the same walk. A value that stored data cannot hold ends
 * the whole conversion with a ScriptError.
 */
#include "shared/mods/context/mod_data.hpp"

#include <fmt/format.h>

#include "shared/model/mods/script_error.hpp"
#include "shared/mods/host/lua_conversion.hpp"

namespace quorvel::mods {
namespace {

LuaValue ValueToLua(const ModValue& value) {
    return std::visit(
        [](const auto& held) -> LuaValue {
            using T = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<T, std::shared_ptr<const ModTable>>) {
                // A null inner table becomes nil instead of being dereferenced.
                return held ? ToLua(*held) : LuaValue();
            } else {
                return held;
            }
        },
        value);
}

ModValue ValueFromLua(const LuaValue& value) {
    return std::visit(
        [&](const auto& held) -> ModValue {
            using T = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<T, std::shared_ptr<const HostMap>>) {
                return std::make_shared<const ModTable>(ModTableFromLua(value));
            } else if constexpr (std::is_same_v<T, std::monostate> || std::is_same_v<T, std::string> ||
                                 std::is_same_v<T, std::int32_t> || std::is_same_v<T, double> ||
                                 std::is_same_v<T, float> || std::is_same_v<T, bool>) {
                return held;
            } else if constexpr (std::is_same_v<T, std::uint8_t>) {
                // A byte is stored widened to 32 bits, so it reads back as an integer.
                return static_cast<std::int32_t>(held);
            } else {
                throw ScriptError(
                    fmt::format("Mod data can hold texts, numbers, Booleans and tables, not a {}", LuaTypeName(value)));
            }
        },
        value);
}

}  // namespace

LuaValue ToLua(const ModTable& table) {
    auto map = std::make_shared<HostMap>();
    for (const auto& [key, value] : table.Entries) {
        map->Add(ValueToLua(key), ValueToLua(value));
    }
    return std::shared_ptr<const HostMap>(std::move(map));
}

ModTable ModTableFromLua(const LuaValue& value) {
    ModTable table;
    for (const auto& [key, entry] : ImportTable(value).Entries) {
        // Two keys can become equal through conversion, such as a byte 5 and an integer 5; the
        // later entry then replaces the earlier.
        table.Entries.insert_or_assign(ValueFromLua(key), ValueFromLua(entry));
    }
    return table;
}

}  // namespace quorvel::mods
