#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "client/ui/mods/script_host.hpp"
#include "shared/foundation/core/containers.hpp"

namespace quorvel::test {

using ScriptBody = std::function<scriptui::ScriptValue(const std::vector<scriptui::ScriptValue>&)>;

/// Stands in for the Lua host: the script's functions are C++, and its errors are `ScriptRuntimeError`s.
class FakeScript final : public scriptui::IScriptHost {
public:
    Dictionary<std::string, scriptui::ScriptValue> Globals;
    /// The script's global functions, by name.
    std::map<std::string, ScriptBody> Functions;
    std::vector<std::string> Loaded;

    void LoadScript(std::string_view code, const std::string& filename) override;
    bool CallFunctionIfExists(const std::string& name,
                              const std::function<std::vector<scriptui::ScriptValue>()>& getArgs) override;
    void RegisterGlobalObject(std::string_view name, const scriptui::ScriptValue& value) override;
    scriptui::ScriptValue GetGlobal(const std::string& name) override;
    scriptui::ScriptValue Call(const scriptui::ScriptFunction& function, const std::vector<scriptui::ScriptValue>& args,
                               const std::function<void(const std::exception&)>& error) override;
    bool IsInterpreterError(const std::exception& error) const override;
};

/// A function of the script.
scriptui::ScriptFunction Lua(ScriptBody body);
/// A field of a table, or nil.
scriptui::ScriptValue Get(const scriptui::ScriptValue& table, std::string_view key);
/// Calls a function that a table holds, as a script would, and gives its first result.
scriptui::ScriptValue ScriptCall(const scriptui::ScriptValue& table, std::string_view name,
                                 std::vector<scriptui::ScriptValue> args = {});

}  // namespace quorvel::test
