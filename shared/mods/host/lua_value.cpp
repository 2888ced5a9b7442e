#include "shared/mods/host/lua_value.hpp"

namespace quorvel::mods {

const LuaValue* HostMap::Find(std::string_view key) const {
    for (const auto& [entryKey, value] : Entries) {
        if (const auto* text = std::get_if<std::string>(&entryKey); text && *text == key) {
            return &value;
        }
    }
    return nullptr;
}

std::string KindName(const LuaValue& value) {
    // Mods read these in messages, so they are the names that Lua gives.
    static constexpr std::array<const char*, std::variant_size_v<LuaValue>> kNames{
        "nil",    "boolean", "number",   "number",   "number",   "number",
        "string", "table",   "function", "userdata", "function", "global"};
    return kNames[value.index()];
}

}  // namespace quorvel::mods
