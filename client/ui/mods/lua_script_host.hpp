#pragma once

#include <memory>

#include "client/ui/mods/mod_ui.hpp"
#include "client/ui/mods/script_host.hpp"
#include "shared/mods/host/lua_script.hpp"

namespace quorvel {

/// The interface that mods build, run in the sandboxed Lua interpreter of the mods. Values are copied as they cross;
/// a script's mistakes in host calls become Lua errors at the script's line.
class LuaScriptHost final : public scriptui::IScriptHost {
public:
    explicit LuaScriptHost(mods::LuaScriptOptions options);
    /// An interpreter for a mod's interface: `require` finds the mod's other files, and what it prints is logged
    /// under its name.
    static std::shared_ptr<LuaScriptHost> ForMod(const ModUISource& mod);

    void LoadScript(std::string_view code, const std::string& filename) override;
    bool CallFunctionIfExists(const std::string& name,
                              const std::function<std::vector<scriptui::ScriptValue>()>& getArgs) override;
    void RegisterGlobalObject(std::string_view name, const scriptui::ScriptValue& value) override;
    scriptui::ScriptValue GetGlobal(const std::string& name) override;
    scriptui::ScriptValue Call(const scriptui::ScriptFunction& function, const std::vector<scriptui::ScriptValue>& args,
                               const std::function<void(const std::exception&)>& error) override;
    bool IsInterpreterError(const std::exception& error) const override;

    /// The interpreter itself, for the hooks that publish the game's proxies.
    mods::LuaScript& Lua() { return _lua; }

    /// A value of the interpreter, such as a proxy, carried through the interface untouched.
    static scriptui::ScriptObject Wrap(mods::LuaValue value);
    static mods::LuaValue ToLua(const scriptui::ScriptValue& value);
    static scriptui::ScriptValue FromLua(const mods::LuaValue& value);

private:
    mods::LuaScript _lua;
};

}  // namespace quorvel
