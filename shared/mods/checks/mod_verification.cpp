#include "shared/mods/checks/mod_verification.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/model/mods/mod_hook.hpp"
#include "shared/mods/context/mod_allowances.hpp"
#include "shared/mods/host/lua_script.hpp"

namespace quorvel::mods {

void VerifyHookFiles(const ModCodeFiles& code) {
    LuaScript script({.LinePrinted = [](const std::string&) {},
                      .GetExternalFile =
                          [&code](const std::string& name) {
                              const auto found = code.find(name);
                              if (found == code.end()) {
                                  throw ServerException(ErrorTypes::ModFailed, "File " + name + " does not exist");
                              }
                              return found->second.Code;
                          }});
    // The top levels of all the files together are bounded as a turn's hooks are.
    script.SetAllowance(kTurnInstructions, "in the check of its upload", kTurnTime);
    std::vector<std::string> loaded;
    for (int hook = 0; hook <= static_cast<int>(ModHook::Server_GameCustomMessage); ++hook) {
        const std::string file = FilenameForHook(static_cast<ModHook>(hook));
        const auto found = code.find(file);
        if (found != code.end() && std::ranges::find(loaded, file) == loaded.end()) {
            loaded.push_back(file);
            try {
                script.LoadScript(found->second.Code, file);
            } catch (const ScriptTimeoutError& error) {
                // Code that runs too long as it loads, or compiles too long, is the mod's fault like any other.
                throw LuaScriptError(error.what(), error.CallStack());
            }
        }
    }
}

}  // namespace quorvel::mods
