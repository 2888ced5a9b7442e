#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "client/ui/mods/mod_global.hpp"
#include "client/ui/mods/script_ui.hpp"
#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/ids.hpp"

namespace quorvel {

/// What the interface needs to know of a mod.
struct ModUISource {
    std::string Name;
    std::optional<int> ID;
    /// The Lua source of each of its files, by file name.
    Dictionary<std::string, std::string> CodeFiles;
    /// Its settings and stored data in the game that is open, which the script reads through `Mod`.
    ModGlobalData Stored;

    /// The file that holds a hook: its name, cut at the last "_" when it has two, and ".lua".
    static std::string FilenameForHook(const std::string& hook);
    bool HandlesHook(const std::string& hook) const { return CodeFiles.contains(FilenameForHook(hook)); }
};

/// How the mod's interface reaches the layers above it. The error dialog falls back to an alert.
struct ModUIHooks {
    std::function<void(StackRef, const std::optional<std::string>& modName, const std::exception& error,
                       std::optional<GameIDType> gameID, std::optional<int> modID)>
        ShowModError;
    /// Publishes the global `Mod` in the script: in a Lua interpreter, the reading proxy of `RegisterModGlobal`.
    std::function<void(scriptui::IScriptHost& script, const ModUISource& mod, std::optional<GameIDType> gameID)>
        RegisterMod = RegisterModOfSource;

    static void RegisterModOfSource(scriptui::IScriptHost& script, const ModUISource& mod,
                                    std::optional<GameIDType> gameID);
};
ModUIHooks& ModUIHooksInstalled();

/// One mod's interface in one place on screen: its script, the root it builds under, and its failures, which end in
/// the mod error dialog.
class ModUI {
public:
    ModUI(StackRef stack, std::shared_ptr<scriptui::IScriptHost> script, ModUISource mod,
          engine::Object& genericContainer, std::optional<GameIDType> gameIDOpt = std::nullopt,
          std::optional<ScriptUILiveGame> liveOpt = std::nullopt);

    /// Runs the hook's file, once per script.
    void LoadCode(const std::string& hook);
    /// Calls the script's function of the hook's name, if it has one, with the root and the extra arguments.
    /// Failures of the script go to `errOpt`, or are thrown; a time-out is always thrown.
    void Invoke(const std::string& hook, engine::Object& rootParent,
                const std::vector<scriptui::ScriptValue>& extraArgs = {},
                std::function<void(const std::exception&)> errOpt = {});
    /// Calls a function that the script gave, as for a dialog that it opens itself. Its failures end in the dialog.
    void InvokeClosure(const scriptui::ScriptFunction& fn, engine::Object& rootParent,
                       const std::vector<scriptui::ScriptValue>& extraArgs = {});
    void ErrorHandler(const std::exception& error) const;

    ScriptUI& Script() const { return *_scriptUI; }

private:
    StackRef _stack;
    std::shared_ptr<scriptui::IScriptHost> _luaScript;
    ModUISource _mod;
    std::optional<GameIDType> _gameIDOpt;
    std::unique_ptr<ScriptUI> _scriptUI;
};

}  // namespace quorvel
