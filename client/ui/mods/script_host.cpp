#include "client/ui/mods/script_host.hpp"

#include <cmath>

#include <fmt/format.h>

#include "shared/mods/host/lua_conversion.hpp"

namespace quorvel::scriptui {

namespace {

template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};

}  // namespace

const ScriptValue* ScriptTable::Find(std::string_view key) const {
    for (const auto& [k, v] : Entries) {
        if (const auto* text = std::get_if<std::string>(&k); text && *text == key) {
            return &v;
        }
    }
    return nullptr;
}

std::string KindName(const ScriptValue& value) {
    return std::visit(
        Overloaded{[](std::monostate) { return "nil"; }, [](bool) { return "Boolean"; },
                   [](double) { return "Double"; }, [](const std::string&) { return "String"; },
                   [](const TablePtr&) { return "Dictionary`2"; }, [](const ScriptFunction&) { return "LuaFunction"; },
                   [](const NativeFunctionPtr&) { return "HostFunction"; },
                   [](const ScriptObject&) { return "LuaTable"; }},
        value);
}

float Import::Single(const ScriptValue& value) {
    if (IsNil(value)) {
        throw ScriptRuntimeError("Found nil, expected Double");
    }
    if (const auto* number = std::get_if<double>(&value)) {
        return static_cast<float>(*number);
    }
    throw ScriptRuntimeError(fmt::format("Found {}, expected Single", KindName(value)));
}

int Import::Int32(const ScriptValue& value) {
    if (IsNil(value)) {
        throw ScriptRuntimeError("Found nil, expected integer");
    }
    // The same rules as for the game's own mod values.
    if (const auto* number = std::get_if<double>(&value)) {
        return mods::SaturateToInt32(*number);
    }
    if (const auto* text = std::get_if<std::string>(&value)) {
        if (const auto parsed = mods::ParseInt32(*text)) {
            return *parsed;
        }
        throw ScriptRuntimeError(fmt::format("Found string of ({}), expected Integer", *text));
    }
    throw ScriptRuntimeError(fmt::format("Found {}, expected integer", KindName(value)));
}

bool Import::Boolean(const ScriptValue& value) {
    if (IsNil(value)) {
        return false;
    }
    if (const auto* flag = std::get_if<bool>(&value)) {
        return *flag;
    }
    throw ScriptRuntimeError(fmt::format("Found {}, expected Boolean", KindName(value)));
}

std::string Import::String(const ScriptValue& value) {
    return std::visit(
        Overloaded{[](std::monostate) -> std::string { throw ScriptRuntimeError("Found nil, expected string"); },
                   [](bool flag) -> std::string { return flag ? "True" : "False"; },
                   [](double number) -> std::string {
                       if (std::trunc(number) == number && std::abs(number) < 1e15) {
                           return fmt::format("{}", static_cast<long long>(number));
                       }
                       return fmt::format("{}", number);
                   },
                   [](const std::string& text) { return text; }, [&](const auto&) { return KindName(value); }},
        value);
}

ScriptFunction Import::Function(const ScriptValue& value) {
    if (IsNil(value)) {
        throw ScriptRuntimeError("Found nil, expected Function");
    }
    if (const auto* function = std::get_if<ScriptFunction>(&value)) {
        return *function;
    }
    throw ScriptRuntimeError(fmt::format("Found {}, expected Function", KindName(value)));
}

}  // namespace quorvel::scriptui
