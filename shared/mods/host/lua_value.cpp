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
    static constexpr std::array<const char*, std::variant_size_v<LuaValue>> kNames{
        "null",   "Boolean",      "Int32",       "Byte",     "Single",           "Double",
        "String", "Dictionary`2", "LuaFunction", "LuaValue", "CallbackFunction", "LuaGlobalPlaceholder"};
    return kNames[value.index()];
}

}  // namespace quorvel::mods
