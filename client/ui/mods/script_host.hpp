#pragma once

#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

// What the interface that mods build needs of the Lua host: values as they cross into the host, and the few calls
// that it makes. The host of the mods implements `IScriptHost` over its interpreter.
namespace quorvel::scriptui {

struct ScriptTable;
struct NativeFunction;

/// A Lua function held by the host. Only the host looks inside.
struct ScriptFunction {
    std::shared_ptr<const void> Ref;

    bool operator==(const ScriptFunction&) const = default;
};

/// A value of the host's own, such as the game table of a live game, that the interface hands to the script as it is.
struct ScriptObject {
    std::shared_ptr<const void> Ref;

    bool operator==(const ScriptObject&) const = default;
};

using NativeFunctionPtr = std::shared_ptr<const NativeFunction>;
using TablePtr = std::shared_ptr<const ScriptTable>;

/// A Lua value in host form. Numbers from Lua are doubles; a table is copied whenever it crosses.
using ScriptValue =
    std::variant<std::monostate, bool, double, std::string, TablePtr, ScriptFunction, NativeFunctionPtr, ScriptObject>;

struct ScriptTable {
    std::vector<std::pair<ScriptValue, ScriptValue>> Entries;

    void Add(ScriptValue key, ScriptValue value) { Entries.emplace_back(std::move(key), std::move(value)); }
    /// The value under a text key, or null.
    const ScriptValue* Find(std::string_view key) const;
};

/// A host function that Lua calls with its arguments by position; missing ones arrive as nil.
struct NativeFunction {
    std::function<std::vector<ScriptValue>(std::span<const ScriptValue>)> Call;
};

/// Raised by host code that a script called, for a mistake of the script. The host turns it into a Lua error with
/// this text, which unwinds the script and reaches whoever ran it.
class ScriptRuntimeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class IScriptHost {
public:
    virtual ~IScriptHost() = default;

    /// Runs a file unless it already ran. Interpreter failures are thrown.
    virtual void LoadScript(std::string_view code, const std::string& filename) = 0;
    /// Calls the global function of that name with the arguments, if the script has one.
    virtual bool CallFunctionIfExists(const std::string& name,
                                      const std::function<std::vector<ScriptValue>()>& getArgs) = 0;
    virtual void RegisterGlobalObject(std::string_view name, const ScriptValue& value) = 0;
    virtual ScriptValue GetGlobal(const std::string& name) = 0;
    /// Interpreter failures, and a run that uses up its instructions, go to `error`; the call then gives nil.
    virtual ScriptValue Call(const ScriptFunction& function, const std::vector<ScriptValue>& args,
                             const std::function<void(const std::exception&)>& error) = 0;
    /// Whether an exception is a failure of the script (it did not compile, raised an error, or was refused by the
    /// host), as opposed to a time-out or a fault of the host.
    virtual bool IsInterpreterError(const std::exception& error) const = 0;
};

template <int Count, class Function>
NativeFunctionPtr MakeNative(Function function) {
    return std::make_shared<const NativeFunction>(
        NativeFunction{[function = std::move(function)](std::span<const ScriptValue> args) {
            const auto arg = [&](std::size_t index) { return index < args.size() ? args[index] : ScriptValue(); };
            return [&]<std::size_t... I>(std::index_sequence<I...>) {
                using Result = decltype(function(arg(I)...));
                if constexpr (std::is_void_v<Result>) {
                    function(arg(I)...);
                    return std::vector<ScriptValue>();
                } else {
                    return std::vector<ScriptValue>{ScriptValue(function(arg(I)...))};
                }
            }
            (std::make_index_sequence<Count>());
        }});
}

inline bool IsNil(const ScriptValue& value) {
    return std::holds_alternative<std::monostate>(value);
}

/// The conversions of the values that a script passes to the host, with the messages that mods know.
namespace Import {

/// Any number.
float Single(const ScriptValue& value);
/// A number cut toward zero, or a text that reads as a whole number.
int Int32(const ScriptValue& value);
/// Nil is false.
bool Boolean(const ScriptValue& value);
/// The text form of anything but nil.
std::string String(const ScriptValue& value);
ScriptFunction Function(const ScriptValue& value);

}  // namespace Import

/// The name that messages give a value's kind.
std::string KindName(const ScriptValue& value);

}  // namespace quorvel::scriptui
