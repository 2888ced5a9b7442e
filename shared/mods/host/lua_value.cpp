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
    // Mods may match on these words in a refusal, so they are kept exactly as they are.
    static constexpr std::array<const char*, std::variant_size_v<LuaValue>> kKindNames{
        "null",   "Boolean",      "Int32",       "Byte",     "Single",           "Double",
        "String", "Dictionary`2", "LuaFunction", "LuaValue", "CallbackFunction", "LuaGlobalPlaceholder"};
    return kKindNames[value.index()];
}

std::string LuaTypeName(const LuaValue& value) {
    static constexpr std::array<const char*, std::variant_size_v<LuaValue>> kLuaTypeNames{
        "nil",    "boolean", "number",   "number",   "number",   "number",
        "string", "table",   "function", "userdata", "function", "global"};
    return kLuaTypeNames[value.index()];
}

}  // namespace quorvel::mods
