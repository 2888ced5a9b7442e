/*
 * Carries values between the interface's `ScriptValue` and the interpreter's `LuaValue`, and runs
 * scripts through that interpreter. What goes in passes through `ToLua` and what comes out through
 * `FromLua`; both walk tables recursively, keys included. Lua functions and handles are not
 * converted but boxed behind a shared pointer, which is opened again on the way back. Callable
 * host functions are wrapped so that their arguments and results are converted at each call, in
 * opposite directions.
 */
#include "client/ui/mods/lua_script_host.hpp"

#include "client/platform/logging/logging.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/model/mods/script_error.hpp"

namespace quorvel {

using scriptui::ScriptValue;

namespace {

/// What a `ScriptFunction` of this host holds.
struct HeldFunction {
    mods::LuaFunction Function;
};

scriptui::ScriptFunction Hold(const mods::LuaFunction& function) {
    return {std::make_shared<const HeldFunction>(HeldFunction{function})};
}

/// What a `ScriptObject` of this host holds.
struct HeldValue {
    mods::LuaValue Value;
};

// The cast checks nothing at run time, so `Ref` must have been made by `Hold`. A null function
// stops here, before the interpreter is called.
mods::LuaFunction Unhold(const scriptui::ScriptFunction& function) {
    Assert::Fatal(function.Ref != nullptr, "The function is null");
    return static_cast<const HeldFunction*>(function.Ref.get())->Function;
}

std::vector<ScriptValue> AllFromLua(std::span<const mods::LuaValue> values) {
    std::vector<ScriptValue> converted;
    converted.reserve(values.size());
    for (const mods::LuaValue& value : values) {
        converted.push_back(LuaScriptHost::FromLua(value));
    }
    return converted;
}

std::vector<mods::LuaValue> AllToLua(std::span<const ScriptValue> values) {
    std::vector<mods::LuaValue> converted;
    converted.reserve(values.size());
    for (const ScriptValue& value : values) {
        converted.push_back(LuaScriptHost::ToLua(value));
    }
    return converted;
}

}  // namespace

LuaScriptHost::LuaScriptHost(mods::LuaScriptOptions options) : _lua(std::move(options)) {}

std::shared_ptr<LuaScriptHost> LuaScriptHost::ForMod(const ModUISource& mod) {
    // Both callbacks copy what they need out of `mod`, because the host keeps them after this call
    // and `mod` may be gone by then.
    return std::make_shared<LuaScriptHost>(mods::LuaScriptOptions{
        .LinePrinted = [name = mod.Name](const std::string& line) { Logging::Log("Mod", "{}: {}", name, line); },
        .GetExternalFile =
            [files = mod.CodeFiles](const std::string& filename) {
                const auto file = files.find(filename);
                if (file == files.end()) {
                    // A wrong name is the script's mistake, so it is thrown as a `ScriptError`,
                    // which `IsInterpreterError` recognises.
                    throw ScriptError(fmt::format("The mod has no file {}", filename));
                }
                return file->second;
            },
    });
}

scriptui::ScriptObject LuaScriptHost::Wrap(mods::LuaValue value) {
    return {std::make_shared<const HeldValue>(HeldValue{std::move(value)})};
}

mods::LuaValue LuaScriptHost::ToLua(const ScriptValue& value) {
    return std::visit(
        [](const auto& held) -> mods::LuaValue {
            using T = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<T, scriptui::TablePtr>) {
                // The map is a fresh copy: a script that changes it does not change the
                // `ScriptTable` it came from.
                auto map = std::make_shared<mods::HostMap>();
                for (const auto& [key, entry] : held->Entries) {
                    map->Add(ToLua(key), ToLua(entry));
                }
                return std::shared_ptr<const mods::HostMap>(std::move(map));
            } else if constexpr (std::is_same_v<T, scriptui::ScriptFunction>) {
                return Unhold(held);
            } else if constexpr (std::is_same_v<T, scriptui::ScriptObject>) {
                // Unlike an empty function, which is fatal in `Unhold`, an empty object is allowed
                // and becomes a default `LuaValue`.
                return held.Ref ? static_cast<const HeldValue*>(held.Ref.get())->Value : mods::LuaValue();
            } else if constexpr (std::is_same_v<T, scriptui::NativeFunctionPtr>) {
                // The wrapper holds its own share of the native function, so the function lives as
                // long as Lua can call it.
                return std::make_shared<const mods::HostFunction>(
                    mods::HostFunction{[native = held](std::span<const mods::LuaValue> args) {
                        const std::vector<ScriptValue> imported = AllFromLua(args);
                        try {
                            return AllToLua(native->Call(imported));
                        } catch (const scriptui::ScriptRuntimeError& error) {
                            // Translates the interface's error type into the one used for mistakes
                            // in host calls. Only `ScriptRuntimeError` is translated; other
                            // exceptions pass through unchanged.
                            throw ScriptError(error.what());
                        }
                    }});
            } else {
                return held;
            }
        },
        value);
}

ScriptValue LuaScriptHost::FromLua(const mods::LuaValue& value) {
    return std::visit(
        [](const auto& held) -> ScriptValue {
            using T = std::decay_t<decltype(held)>;
            // `bool` has to be tested before the arithmetic case, since
            // `std::is_arithmetic_v<bool>` is true and `true` would otherwise become 1.0.
            if constexpr (std::is_same_v<T, std::monostate> || std::is_same_v<T, bool> ||
                          std::is_same_v<T, std::string>) {
                return held;
            } else if constexpr (std::is_arithmetic_v<T>) {
                // Lua's integers and floats both become `double`: 3 arrives as 3.0 and goes back
                // to Lua as a `double` too. Integers beyond 2^53 may be rounded.
                return static_cast<double>(held);
            } else if constexpr (std::is_same_v<T, std::shared_ptr<const mods::HostMap>>) {
                auto table = std::make_shared<scriptui::ScriptTable>();
                for (const auto& [key, entry] : held->Entries) {
                    table->Add(FromLua(key), FromLua(entry));
                }
                return scriptui::TablePtr(std::move(table));
            } else if constexpr (std::is_same_v<T, mods::LuaFunction>) {
                return Hold(held);
            } else if constexpr (std::is_same_v<T, mods::HostFunctionPtr>) {
                // The mirror of the wrapper in `ToLua`: arguments go to Lua form and results come
                // back. No error is translated in this direction.
                return std::make_shared<const scriptui::NativeFunction>(
                    scriptui::NativeFunction{[function = held](std::span<const ScriptValue> args) {
                        return AllFromLua(function->Call(AllToLua(args)));
                    }});
            } else if constexpr (std::is_same_v<T, mods::LuaHandle>) {
                // The game's proxies pass through untouched, to be handed back to the script.
                return Wrap(held);
            } else {
                // Kinds of value not named above have no counterpart in the interface and arrive
                // as an empty value, without an error.
                return {};
            }
        },
        value);
}

void LuaScriptHost::LoadScript(std::string_view code, const std::string& filename) {
    _lua.LoadScript(code, filename);
}

bool LuaScriptHost::CallFunctionIfExists(const std::string& name,
                                         const std::function<std::vector<ScriptValue>()>& getArgs) {
    // `getArgs` runs inside the callback, so the interpreter decides whether the arguments are
    // built at all. An empty `getArgs` means a call without arguments.
    return _lua.CallFunctionIfExists(name, [&] { return AllToLua(getArgs ? getArgs() : std::vector<ScriptValue>()); });
}

void LuaScriptHost::RegisterGlobalObject(std::string_view name, const ScriptValue& value) {
    _lua.RegisterGlobalObject(name, ToLua(value));
}

ScriptValue LuaScriptHost::GetGlobal(const std::string& name) {
    return FromLua(_lua.GetGlobal(name));
}

// Failures arrive in two ways. A `LuaScriptError` comes through the callback and is passed to
// `error` if there is one, while a timeout comes as an exception and is rethrown when there is no
// `error`. After a handled timeout the result is an empty value, so a caller can't tell it from a
// function that returned nothing except through `error`.
ScriptValue LuaScriptHost::Call(const scriptui::ScriptFunction& function, const std::vector<ScriptValue>& args,
                                const std::function<void(const std::exception&)>& error) {
    try {
        return FromLua(_lua.Call(Unhold(function), AllToLua(args), [&](const mods::LuaScriptError& failure) {
            if (error) {
                error(failure);
            }
        }));
    } catch (const mods::ScriptTimeoutError& timeout) {
        // A handler of the mod's own that runs too long, such as a click, is the mod's failure: it goes where the
        // mod's errors go, and the game goes on.
        if (!error) {
            throw;
        }
        error(timeout);
        return {};
    }
}

// `ModUI::Invoke` uses this to choose between its caller's handler and rethrowing. The casts also
// accept classes derived from these three.
bool LuaScriptHost::IsInterpreterError(const std::exception& error) const {
    return dynamic_cast<const mods::LuaScriptError*>(&error) != nullptr ||
           dynamic_cast<const scriptui::ScriptRuntimeError*>(&error) != nullptr ||
           dynamic_cast<const ScriptError*>(&error) != nullptr;
}

}  // namespace quorvel
