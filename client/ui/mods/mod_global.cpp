/*
 * Builds `Mod` as an object whose getter runs at each read and whose setter throws. The getter
 * keeps a reference to the interpreter, so `lua` must stay alive and in place as long as `Mod` can
 * be read.
 */
#include "client/ui/mods/mod_global.hpp"

#include <fmt/format.h>

#include "client/ui/mods/lua_script_host.hpp"
#include "shared/model/mods/mod_table.hpp"
#include "shared/model/mods/script_error.hpp"
#include "shared/mods/context/mod_data.hpp"

namespace quorvel {
namespace {

constexpr const char* kSettingsGlobal = "__modsettings";

// Absent data gives an empty table, so scripts can index the result without testing it first.
mods::LuaValue StoredTable(const std::optional<std::string>& serialized) {
    return mods::ToLua(serialized ? DeserializeModTable(*serialized) : ModTable());
}

}  // namespace

void RegisterModGlobal(LuaScriptHost& script, ModGlobalData data) {
    RegisterModGlobal(script.Lua(), std::move(data));
}

void RegisterModGlobal(mods::LuaScript& lua, ModGlobalData data) {
    auto getter = [&lua, data = std::move(data)](const std::string& key) -> mods::LuaValue {
        if (key == "Settings") {
            // Another interface of the same script may have made them already, and the script changed them since.
            if (mods::IsNil(lua.GetGlobal(kSettingsGlobal))) {
                lua.RegisterGlobalObject(kSettingsGlobal, StoredTable(data.SettingsSerializedOpt));
            }
            // Names the global instead of returning a copy. After `Mod.Settings.x = 5` the next
            // read finds 5, whereas a change to `PublicGameData` is lost with the table built for
            // that read.
            return mods::LuaGlobalPlaceholder{kSettingsGlobal};
        }
        if (key == "PublicGameData") {
            return StoredTable(data.PublicGameDataSerializedOpt);
        }
        if (key == "PlayerGameData") {
            return StoredTable(data.PlayerGameDataSerializedOpt);
        }
        // A misspelt key raises an error instead of quietly reading as nil.
        throw ScriptError(fmt::format("{} does not exist on Mod", key));
    };
    auto setter = [](const std::optional<std::string>&, const mods::LuaValue&) {
        throw ScriptError("The object \"Mod\" is not writable on clients");
    };
    lua.RegisterGlobalObject("Mod", lua.LuaMetatable(std::nullopt, std::nullopt, std::move(getter), std::move(setter)));
}

}  // namespace quorvel
