#pragma once

#include <optional>
#include <string>

namespace quorvel {

class LuaScriptHost;
namespace mods {
class LuaScript;
}

/// What the global `Mod` of a mod's interface reads, as the game stores it.
struct ModGlobalData {
    /// The mod's settings in this game; absent when the game's settings do not name the mod.
    std::optional<std::string> SettingsSerializedOpt;
    /// The game's public data of the mod, and this player's; absent outside a game or where there is none.
    std::optional<std::string> PublicGameDataSerializedOpt;
    std::optional<std::string> PlayerGameDataSerializedOpt;
};

/// Publishes the global `Mod`, which reads the mod's settings and stored data and refuses every write. The settings
/// are one table for the life of the script, kept in its global "__modsettings", so that what a hook changes in them
/// the next one sees; the stored data is read afresh each time.
void RegisterModGlobal(mods::LuaScript& lua, ModGlobalData data);
void RegisterModGlobal(LuaScriptHost& script, ModGlobalData data);

}  // namespace quorvel
