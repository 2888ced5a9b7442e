#include "tests/support/client/fake_script.hpp"

#include <algorithm>

namespace quorvel::test {

using namespace scriptui;

void FakeScript::LoadScript(std::string_view, const std::string& filename) {
    if (std::ranges::find(Loaded, filename) == Loaded.end()) {
        Loaded.push_back(filename);
    }
}

bool FakeScript::CallFunctionIfExists(const std::string& name,
                                      const std::function<std::vector<ScriptValue>()>& getArgs) {
    const auto found = Functions.find(name);
    if (found == Functions.end()) {
        return false;
    }
    found->second(getArgs());
    return true;
}

void FakeScript::RegisterGlobalObject(std::string_view name, const ScriptValue& value) {
    Globals.insert_or_assign(std::string(name), value);
}

ScriptValue FakeScript::GetGlobal(const std::string& name) {
    const auto found = Globals.find(name);
    return found == Globals.end() ? ScriptValue() : found->second;
}

ScriptValue FakeScript::Call(const ScriptFunction& function, const std::vector<ScriptValue>& args,
                             const std::function<void(const std::exception&)>& error) {
    try {
        return (*static_cast<const ScriptBody*>(function.Ref.get()))(args);
    } catch (const ScriptRuntimeError& failure) {
        error(failure);
        return {};
    }
}

bool FakeScript::IsInterpreterError(const std::exception& error) const {
    return dynamic_cast<const ScriptRuntimeError*>(&error) != nullptr;
}

ScriptFunction Lua(ScriptBody body) {
    return {std::make_shared<const ScriptBody>(std::move(body))};
}

ScriptValue Get(const ScriptValue& table, std::string_view key) {
    const ScriptValue* value = std::get<TablePtr>(table)->Find(key);
    return value ? *value : ScriptValue();
}

ScriptValue ScriptCall(const ScriptValue& table, std::string_view name, std::vector<ScriptValue> args) {
    const auto function = std::get<NativeFunctionPtr>(Get(table, name));
    const std::vector<ScriptValue> results = function->Call(args);
    return results.empty() ? ScriptValue() : results.front();
}

}  // namespace quorvel::test
