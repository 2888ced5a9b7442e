/*
 * Runs a mod's hooks and the closures that its script made. A hook's name leads to a file, the
 * file is loaded into the interpreter, and the hook is then called with arguments that `ScriptUI`
 * supplies. Errors from a hook go to the caller of `Invoke`, while those from closures and
 * controls go to the installed `ShowModError`, or to an alert if there is none.
 */
#include "client/ui/mods/mod_ui.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "client/ui/mods/lua_script_host.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"

namespace quorvel {

using namespace scriptui;

namespace {

// The unnamed parameters are there to match the call made to `ShowModError`, which this function
// replaces.
void ShowAsAlert(StackRef stack, const std::optional<std::string>& modName, const std::exception& error,
                 std::optional<GameIDType>, std::optional<int>) {
    const std::string who = modName ? fmt::format("Sorry, the mod \"{}\" has failed.", *modName)
                                    : std::string("Sorry, the mod has failed.");
    AlertVM::DoPopup(stack, fmt::format("{}  Error: \n{}", who, error.what()));
}

}  // namespace

std::string ModUISource::FilenameForHook(const std::string& hook) {
    std::string name = hook;
    // Hooks that differ only in a third part share a file: "A_B_C" and "A_B_D" both give
    // "A_B.lua". With one underscore, or three, the whole name is kept, so "A_B" also gives
    // "A_B.lua".
    if (std::ranges::count(hook, '_') == 2) {
        name = hook.substr(0, hook.rfind('_'));
    }
    return name + ".lua";
}

void ModUIHooks::RegisterModOfSource(IScriptHost& script, const ModUISource& mod, std::optional<GameIDType>) {
    // Only an interpreter can answer reads as they happen; any other host is a stand-in without the global.
    if (auto* lua = dynamic_cast<LuaScriptHost*>(&script)) {
        RegisterModGlobal(*lua, mod.Stored);
    }
}

ModUIHooks& ModUIHooksInstalled() {
    return RunState<ModUIHooks>();
}

ModUI::ModUI(StackRef stack, std::shared_ptr<IScriptHost> script, ModUISource mod, engine::Object& genericContainer,
             std::optional<GameIDType> gameIDOpt, std::optional<ScriptUILiveGame> liveOpt)
    : _stack(stack), _luaScript(std::move(script)), _mod(std::move(mod)), _gameIDOpt(gameIDOpt) {
    // The handler is called back long after this is gone, by controls that the script made.
    auto onError = [stack, name = _mod.Name, gameID = _gameIDOpt, modID = _mod.ID](const std::exception& error) {
        // Looked up when the error occurs, so a handler installed after construction is used as
        // well.
        const auto& show = ModUIHooksInstalled().ShowModError;
        (show ? show : ShowAsAlert)(stack, name, error, gameID, modID);
    };
    _scriptUI = std::make_unique<ScriptUI>(stack, _luaScript, genericContainer, onError, std::move(liveOpt));
    // Has to be done before `LoadCode`, because a file's top-level code may already read the
    // globals registered here.
    if (const auto& registerMod = ModUIHooksInstalled().RegisterMod) {
        registerMod(*_luaScript, _mod, _gameIDOpt);
    }
}

void ModUI::LoadCode(const std::string& hook) {
    const std::string filename = ModUISource::FilenameForHook(hook);
    const auto code = _mod.CodeFiles.find(filename);
    // A missing file is fatal, not an error of the mod, so callers must make sure that the mod has
    // the hook's file.
    Assert::Fatal(code != _mod.CodeFiles.end(), "The mod has no file {}", filename);
    _luaScript->LoadScript(code->second, filename);
}

void ModUI::Invoke(const std::string& hook, engine::Object& rootParent, const std::vector<ScriptValue>& extraArgs,
                   std::function<void(const std::exception&)> errOpt) {
    try {
        LoadCode(hook);
        // The result of `CallFunctionIfExists` is ignored: a file that does not define the hook is
        // no error.
        _scriptUI->Invoke(
            [&](const std::vector<ScriptValue>& args) { _luaScript->CallFunctionIfExists(hook, [&] { return args; }); },
            rootParent, extraArgs);
    } catch (const std::exception& error) {
        // Only the script's own errors go to `errOpt`. Failures of the program, and everything
        // when `errOpt` is empty, travel on to the caller.
        if (!errOpt || !_luaScript->IsInterpreterError(error)) {
            throw;
        }
        errOpt(error);
    }
}

// Loads no code, since the closure comes from a script that already ran. Script errors go to
// `ErrorHandler`, so the caller does not receive them as it would from `Invoke`.
void ModUI::InvokeClosure(const ScriptFunction& fn, engine::Object& rootParent,
                          const std::vector<ScriptValue>& extraArgs) {
    Assert::Fatal(_scriptUI != nullptr, "_scriptUI is null");
    Assert::Fatal(fn.Ref != nullptr, "fn is null");
    _scriptUI->Invoke(
        [&](const std::vector<ScriptValue>& args) {
            _luaScript->Call(fn, args, [this](const std::exception& error) { ErrorHandler(error); });
        },
        rootParent, extraArgs);
}

void ModUI::ErrorHandler(const std::exception& error) const {
    const auto& show = ModUIHooksInstalled().ShowModError;
    (show ? show : ShowAsAlert)(_stack, _mod.Name, error, _gameIDOpt, _mod.ID);
}

}  // namespace quorvel
