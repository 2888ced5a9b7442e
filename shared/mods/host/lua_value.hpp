#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

struct lua_State;

namespace quorvel::mods {

class LuaScript;
struct HostMap;
class LuaRef;

/// A Lua function held by the host.
struct LuaFunction {
    std::shared_ptr<const LuaRef> Ref;
};

/// A Lua value that the host passes through without looking at it, such as a proxy table.
struct LuaHandle {
    std::shared_ptr<const LuaRef> Ref;
};

/// Stands, when handed to Lua, for the value that the global of that name holds at that moment.
struct LuaGlobalPlaceholder {
    std::string GlobalName;
};

struct HostFunction;
using HostFunctionPtr = std::shared_ptr<const HostFunction>;

/// The host form of a Lua value. Numbers from Lua are always doubles; the other number kinds come from the host.
using LuaValue =
    std::variant<std::monostate, bool, std::int32_t, std::uint8_t, float, double, std::string,
                 std::shared_ptr<const HostMap>, LuaFunction, LuaHandle, HostFunctionPtr, LuaGlobalPlaceholder>;

/// A plain Lua table in host form: its entries in a fixed order. A Lua table read into the host lists numbers first,
/// then texts, then Booleans, each in ascending order, so that the order never depends on Lua's hashing.
struct HostMap {
    std::vector<std::pair<LuaValue, LuaValue>> Entries;

    void Add(LuaValue key, LuaValue value) { Entries.emplace_back(std::move(key), std::move(value)); }
    /// The value under a text key, or null.
    const LuaValue* Find(std::string_view key) const;
    std::size_t size() const { return Entries.size(); }
};

/// A host function that Lua can call. It takes its arguments as they came and returns any number of values.
struct HostFunction {
    std::function<std::vector<LuaValue>(std::span<const LuaValue>)> Call;
};

/// A function of a fixed number of arguments; missing ones arrive as nil.
template <int Count, class Function>
HostFunctionPtr MakeHostFunction(Function function) {
    return std::make_shared<const HostFunction>(
        HostFunction{[function = std::move(function)](std::span<const LuaValue> args) -> std::vector<LuaValue> {
        const auto arg = [&](std::size_t index) { return index < args.size() ? args[index] : LuaValue(); };
        if constexpr (std::is_void_v<decltype([&]<std::size_t... I>(std::index_sequence<I...>) {
                          return function(arg(I)...);
                      }(std::make_index_sequence<Count>()))>) {
            [&]<std::size_t... I>(std::index_sequence<I...>) {
                function(arg(I)...);
            }
            (std::make_index_sequence<Count>());
            return {};
        } else {
            return {[&]<std::size_t... I>(std::index_sequence<I...>){return LuaValue(function(arg(I)...));
        }
        (std::make_index_sequence<Count>())};
}
}
});
}

/// The name that the messages of a value of the wrong kind give it: "Double", "String", "Dictionary`2" and so on.
std::string KindName(const LuaValue& value);
/// The name that Lua gives a value's type ("number", "table"), for the game's other messages.
std::string LuaTypeName(const LuaValue& value);

inline bool IsNil(const LuaValue& value) {
    return std::holds_alternative<std::monostate>(value);
}

}  // namespace quorvel::mods
