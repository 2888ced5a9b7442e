#include "shared/mods/host/lua_script.hpp"

#include <algorithm>
#include <atomic>
#include <clocale>
#include <cstring>
#include <limits>

#include <lua.hpp>

#if __has_include(<xlocale.h>)
#include <xlocale.h>
#endif
#include <fmt/format.h>
#include <locale.h>

#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/lambda_disposal.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/model/mods/mod_table.hpp"
#include "shared/model/mods/script_error.hpp"
#include "shared/mods/globals/globals.hpp"
#include "shared/mods/host/lua_conversion.hpp"
#include "shared/mods/host/lua_patterns.hpp"
#include "shared/mods/host/lua_ref.hpp"
#include "shared/mods/host/lua_strings.hpp"

namespace quorvel::mods {

struct LuaScript::RunState {
    bool Active = false;
    std::int64_t Used = 0;
    bool TimedOut = false;
    bool MemoryExceeded = false;
    std::exception_ptr HostError;
    std::vector<std::string> CallStack;
    Stopwatch Timer;
};

struct LuaScriptAccess {
    static LuaScript& Of(lua_State* state) {
        void* script = nullptr;
        lua_getallocf(state, &script);
        return *static_cast<LuaScript*>(static_cast<void**>(script)[0]);
    }
    static LuaScript::RunState& Run(lua_State* state) { return *Of(state)._run; }
    static void PrintLine(lua_State* state, const std::string& line) { Of(state).PrintLine(line); }
    static void Require(lua_State* state, std::string_view name) { Of(state).Require(name); }
};

namespace {

/// How often the count hook looks at the budget.
constexpr int kHookStep = 1000;
std::atomic<int> gProxyIdentity = 0;

// Qt sets the process's locale, which Lua would follow in printing and reading numbers and in comparing strings.
// Every run uses the C locale of its thread instead.
class ScopedCLocale {
public:
    ScopedCLocale() {
#if defined(__unix__) || defined(__APPLE__)
        static const locale_t kC = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
        _previous = uselocale(kC);
#endif
    }
    ~ScopedCLocale() {
#if defined(__unix__) || defined(__APPLE__)
        uselocale(_previous);
#endif
    }
    ScopedCLocale(const ScopedCLocale&) = delete;
    ScopedCLocale& operator=(const ScopedCLocale&) = delete;

private:
#if defined(__unix__) || defined(__APPLE__)
    locale_t _previous;
#endif
};

struct MemoryAccount {
    std::size_t Used = 0;
    std::size_t Limit = 0;
    bool* Exceeded = nullptr;
};

/// Runs host code for a function that Lua called. Host errors may not cross the interpreter, which would swallow
/// them: a script error is raised as a Lua error at the caller's line, any other is kept for the host and the run is
/// ended. The interpreter's own errors derive from no standard exception, and pass.
template <class Body>
int Guarded(lua_State* state, Body body) {
    std::optional<std::string> scriptMessage;
    try {
        return body();
    } catch (const ScriptError& error) {
        scriptMessage = error.what();
    } catch (const std::exception&) {
        LuaScriptAccess::Run(state).HostError = std::current_exception();
    }
    if (scriptMessage) {
        luaL_where(state, 1);
        lua_pushlstring(state, scriptMessage->data(), scriptMessage->size());
        lua_concat(state, 2);
    } else {
        lua_pushliteral(state, "host error");
    }
    return lua_error(state);
}

template <class T>
T& NewUserdata(lua_State* state, T value) {
    void* memory = lua_newuserdata(state, sizeof(T));
    T* object = new (memory) T(std::move(value));
    lua_createtable(state, 0, 1);
    lua_pushcfunction(state, [](lua_State* inner) {
        static_cast<T*>(lua_touserdata(inner, 1))->~T();
        return 0;
    });
    lua_setfield(state, -2, "__gc");
    lua_setmetatable(state, -2);
    return *object;
}

template <class T>
T& Upvalue(lua_State* state) {
    return *static_cast<T*>(lua_touserdata(state, lua_upvalueindex(1)));
}

int CallHostFunction(lua_State* state) {
    return Guarded(state, [&] {
        LuaScript& script = LuaScriptAccess::Of(state);
        const HostFunctionPtr& function = Upvalue<HostFunctionPtr>(state);
        std::vector<LuaValue> args;
        const int count = lua_gettop(state);
        args.reserve(static_cast<std::size_t>(count));
        for (int index = 1; index <= count; ++index) {
            args.push_back(script.Read(index));
        }
        const std::vector<LuaValue> results = function->Call(args);
        luaL_checkstack(state, static_cast<int>(results.size()) + 1, "too many results");
        for (const LuaValue& result : results) {
            script.Push(result);
        }
        return static_cast<int>(results.size());
    });
}

std::string KeyText(lua_State* state, int index) {
    switch (lua_type(state, index)) {
        case LUA_TSTRING: {
            std::size_t length = 0;
            const char* text = lua_tolstring(state, index, &length);
            return {text, length};
        }
        case LUA_TNIL: throw ScriptError("Found nil, expected string");
        default: return ImportFromLua_String(LuaScriptAccess::Of(state).Read(index));
    }
}

struct ProxyCallbacks {
    LuaScript::Getter Get;
    LuaScript::Setter Set;
    LuaScript::Iterator Iterate;
};

int ProxyIndex(lua_State* state) {
    return Guarded(state, [&] {
        const std::string key = KeyText(state, 2);
        LuaScriptAccess::Of(state).Push(Upvalue<ProxyCallbacks>(state).Get(key));
        return 1;
    });
}

int ProxyNewIndex(lua_State* state) {
    return Guarded(state, [&] {
        std::optional<std::string> key;
        if (lua_type(state, 2) == LUA_TSTRING) {
            key = KeyText(state, 2);
        }
        Upvalue<ProxyCallbacks>(state).Set(key, LuaScriptAccess::Of(state).Read(3));
        return 0;
    });
}

int ProxyStep(lua_State* state) {
    return Guarded(state, [&] {
        LuaScript& script = LuaScriptAccess::Of(state);
        const auto next = Upvalue<LuaScript::Step>(state)(script.Read(2));
        if (!next) {
            lua_pushnil(state);
            return 1;
        }
        script.Push(next->first);
        script.Push(next->second);
        return 2;
    });
}

int ProxyPairs(lua_State* state) {
    return Guarded(state, [&] {
        NewUserdata(state, Upvalue<ProxyCallbacks>(state).Iterate());
        lua_pushcclosure(state, ProxyStep, 1);
        lua_pushvalue(state, 2);
        lua_pushnil(state);
        return 3;
    });
}

int MessageHandler(lua_State* state) {
    if (lua_type(state, 1) != LUA_TSTRING) {
        lua_pushfstring(state, "(error object is a %s value)", luaL_typename(state, 1));
        lua_replace(state, 1);
    }
    const std::string message = lua_tostring(state, 1);
    luaL_traceback(state, state, nullptr, 1);
    std::string trace = lua_tostring(state, -1);
    lua_pop(state, 1);
    std::vector<std::string>& stack = LuaScriptAccess::Run(state).CallStack;
    stack.clear();
    std::size_t start = trace.find('\n');
    while (start != std::string::npos) {
        const std::size_t end = trace.find('\n', start + 1);
        std::string line = trace.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
        line.erase(0, line.find_first_not_of('\t'));
        stack.push_back(std::move(line));
        start = end;
    }
    return 1;
}

void CountHook(lua_State* state, lua_Debug*) {
    LuaScriptAccess::Of(state).Charge(kHookStep);
}

void* Allocate(void* userData, void* block, std::size_t oldSize, std::size_t newSize) {
    auto& account = *static_cast<MemoryAccount*>(static_cast<void**>(userData)[1]);
    const std::size_t before = block ? oldSize : 0;
    if (newSize == 0) {
        account.Used -= before;
        std::free(block);
        return nullptr;
    }
    if (newSize > before && account.Used - before + newSize > account.Limit) {
        *account.Exceeded = true;
        return nullptr;
    }
    void* grown = std::realloc(block, newSize);
    if (grown) {
        account.Used = account.Used - before + newSize;
    }
    return grown;
}

// The library functions that the sandbox replaces or adds.

int Print(lua_State* state) {
    return Guarded(state, [&] {
        std::string line;
        const int count = lua_gettop(state);
        for (int index = 1; index <= count; ++index) {
            std::size_t length = 0;
            const char* text = luaL_tolstring(state, index, &length);
            if (index > 1) {
                line += '\t';
            }
            line.append(text, length);
            lua_pop(state, 1);
        }
        LuaScriptAccess::PrintLine(state, line);
        return 0;
    });
}

int SetMetatable(lua_State* state) {
    const int kind = lua_type(state, 2);
    luaL_checktype(state, 1, LUA_TTABLE);
    luaL_argcheck(state, kind == LUA_TNIL || kind == LUA_TTABLE, 2, "nil or table expected");
    if (luaL_getmetafield(state, 1, "__metatable")) {
        return luaL_error(state, "cannot change a protected metatable");
    }
    // A finaliser would run where no instruction is counted.
    if (kind == LUA_TTABLE) {
        lua_pushliteral(state, "__gc");
        lua_rawget(state, 2);
        if (!lua_isnil(state, -1)) {
            return luaL_error(state, "metatables cannot have __gc");
        }
        lua_pop(state, 1);
    }
    lua_settop(state, 2);
    lua_setmetatable(state, 1);
    return 1;
}

int CollectGarbage(lua_State* state) {
    const std::string option = luaL_optstring(state, 1, "collect");
    if (option == "collect") {
        lua_gc(state, LUA_GCCOLLECT, 0);
        lua_pushinteger(state, 0);
        return 1;
    }
    if (option == "count") {
        const int kilobytes = lua_gc(state, LUA_GCCOUNT, 0);
        const int bytes = lua_gc(state, LUA_GCCOUNTB, 0);
        lua_pushnumber(state, kilobytes + bytes / 1024.0);
        lua_pushinteger(state, bytes);
        return 2;
    }
    if (option == "step") {
        lua_pushboolean(state, lua_gc(state, LUA_GCSTEP, static_cast<int>(luaL_optinteger(state, 2, 0))));
        return 1;
    }
    if (option == "isrunning") {
        lua_pushboolean(state, 1);
        return 1;
    }
    return luaL_error(state, "collectgarbage option '%s' is not allowed", option.c_str());
}

int RequireFile(lua_State* state) {
    return Guarded(state, [&] {
        std::size_t length = 0;
        const char* name = luaL_checklstring(state, 1, &length);
        LuaScriptAccess::Require(state, {name, length});
        return 0;
    });
}

/// Copies the named members of the table at `from` into a new table, which is left on the stack.
void CopyMembers(lua_State* state, int from, std::initializer_list<const char*> names) {
    lua_createtable(state, 0, static_cast<int>(names.size()));
    for (const char* name : names) {
        lua_getfield(state, from, name);
        lua_setfield(state, -2, name);
    }
}

void PushGlobals(lua_State* state) {
    lua_rawgeti(state, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
}

std::string TimedOutMessage(TimeSpan elapsed) {
    return "Script timed out after " + ToString(elapsed);
}

}  // namespace

// The script and the memory account travel together as the allocator's user data.
struct LuaScript::Interpreter {
    void* Self[2];
    MemoryAccount Memory;
};

LuaScript::LuaScript(LuaScriptOptions options)
    : _options(std::move(options)),
      _token(_options.Token ? _options.Token : std::make_shared<ModToken>()),
      _alive(std::make_shared<bool>(true)),
      _run(std::make_unique<RunState>()),
      _interpreter(std::make_unique<Interpreter>()),
      _chargePatterns([this](std::int64_t steps) { Charge(steps); }) {
    _interpreter->Memory.Limit = _options.MemoryLimit;
    _interpreter->Memory.Exceeded = &_run->MemoryExceeded;
    _interpreter->Self[0] = this;
    _interpreter->Self[1] = &_interpreter->Memory;
    _state = lua_newstate(Allocate, _interpreter->Self);
    Assert::Fatal(_state != nullptr, "Could not make a Lua interpreter");
    lua_atpanic(_state, [](lua_State* state) -> int {
        throw std::runtime_error(fmt::format("Lua panic: {}", lua_tostring(state, -1) ? lua_tostring(state, -1) : ""));
    });
    RunProtected([this] { OpenSandbox(); }, "the sandbox");
    RegisterGlobals(*this);
}

LuaScript::~LuaScript() {
    Dispose();
}

void LuaScript::Dispose() {
    if (!_state) {
        return;
    }
    *_alive = false;
    _proxyObjects.clear();
    lua_close(_state);
    _state = nullptr;
    _scriptsLoaded.clear();
}

std::size_t LuaScript::MemoryLimit() const {
    return _options.MemoryLimit;
}

void LuaScript::OpenSandbox() {
    lua_State* state = _state;
    luaL_requiref(state, "_G", luaopen_base, 1);
    luaL_requiref(state, LUA_TABLIBNAME, luaopen_table, 0);
    luaL_requiref(state, LUA_STRLIBNAME, luaopen_string, 0);
    luaL_requiref(state, LUA_MATHLIBNAME, luaopen_math, 0);
    luaL_requiref(state, LUA_BITLIBNAME, luaopen_bit32, 0);
    const int base = 1;
    const int table = 2;
    const int string = 3;
    const int math = 4;
    const int bit32 = 5;

    // The globals are built afresh from a list: whatever the libraries add beyond it stays out.
    lua_createtable(state, 0, 32);
    const int globals = lua_gettop(state);
    for (const char* name : {"_VERSION", "type", "assert", "error", "tostring", "select", "tonumber", "ipairs", "pairs",
                             "next", "getmetatable", "rawget", "rawset", "rawequal", "rawlen"}) {
        lua_getfield(state, base, name);
        lua_setfield(state, globals, name);
    }
    lua_pushvalue(state, globals);
    lua_setfield(state, globals, "_G");
    const std::initializer_list<std::pair<const char*, lua_CFunction>> hostFunctions{
        {"print", Print}, {"setmetatable", SetMetatable}, {"collectgarbage", CollectGarbage}, {"require", RequireFile}};
    for (const auto& [name, function] : hostFunctions) {
        lua_pushcfunction(state, function);
        lua_setfield(state, globals, name);
    }

    CopyMembers(state, table, {"insert", "remove", "concat", "sort", "pack", "unpack"});
    lua_setfield(state, globals, "table");

    CopyMembers(
        state, string,
        {"len", "sub", "upper", "lower", "reverse", "byte", "char", "find", "match", "gmatch", "gsub", "format"});
    InstallStringExtras(state, lua_gettop(state), _chargePatterns, _options.MemoryLimit);
    // Methods of strings, such as s:upper(), come from the same table.
    InstallPatternFunctions(state, lua_gettop(state), _chargePatterns);
    lua_pushliteral(state, "");
    lua_getmetatable(state, -1);
    lua_pushvalue(state, -3);
    lua_setfield(state, -2, "__index");
    lua_pop(state, 2);
    lua_setfield(state, globals, "string");

    CopyMembers(state, math, {"abs", "acos",  "asin", "atan",  "atan2", "ceil", "cos",  "cosh", "deg",
                              "exp", "floor", "fmod", "frexp", "ldexp", "log",  "max",  "min",  "modf",
                              "pow", "rad",   "sin",  "sinh",  "sqrt",  "tan",  "tanh", "pi",   "huge"});
    lua_setfield(state, globals, "math");

    CopyMembers(state, bit32,
                {"arshift", "band", "bnot", "bor", "btest", "bxor", "extract", "replace", "lrotate", "lshift",
                 "rrotate", "rshift"});
    lua_setfield(state, globals, "bit32");

    lua_rawseti(state, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    lua_settop(state, 0);

    RegisterGlobalObject("math.random", MakeHostFunction<2>([](const LuaValue& first, const LuaValue& second) {
                             if (IsNil(first) && IsNil(second)) {
                                 return LuaValue(RandomUtility::RandomPercentage());
                             }
                             if (IsNil(second)) {
                                 return LuaValue(static_cast<double>(RandomUtility::RandomNumber(ToInt(first)) + 1));
                             }
                             const int low = ToInt(first);
                             const int high = ToInt(second);
                             return LuaValue(static_cast<double>(RandomUtility::RandomNumberBetween(
                                 low, high == std::numeric_limits<int>::max() ? high : high + 1)));
                         }));
}

void LuaScript::PrintLine(const std::string& line) {
    if (_options.LinePrinted) {
        _options.LinePrinted(line);
    }
}

void LuaScript::Charge(std::int64_t instructions) {
    if (!_run->Active) {
        return;
    }
    _run->Used += instructions;
    if (_run->Used >= _options.InstructionLimit || _run->TimedOut) {
        _run->TimedOut = true;
        luaL_error(_state, "script timed out");
    }
}

void LuaScript::RunProtected(const std::function<void()>& body, std::string_view what) {
    Assert::Fatal(_state != nullptr, "The script has been disposed");
    const ScopedCLocale locale;
    const bool outermost = !_run->Active;
    RunState outer = std::move(*_run);
    *_run = RunState();
    _run->Active = true;
    _interpreter->Memory.Exceeded = &_run->MemoryExceeded;
    const int top = lua_gettop(_state);
    const LambdaDisposal restore([&] {
        lua_settop(_state, top);
        if (outermost) {
            lua_sethook(_state, nullptr, 0, 0);
            *_run = RunState();
        } else {
            *_run = std::move(outer);
        }
        _interpreter->Memory.Exceeded = &_run->MemoryExceeded;
    });

    lua_pushcfunction(_state, MessageHandler);
    lua_pushlightuserdata(_state, const_cast<std::function<void()>*>(&body));
    lua_pushcclosure(
        _state,
        [](lua_State* state) {
            return Guarded(state, [&] {
                (*static_cast<const std::function<void()>*>(lua_touserdata(state, lua_upvalueindex(1))))();
                return 0;
            });
        },
        1);
    lua_sethook(_state, CountHook, LUA_MASKCOUNT, kHookStep);
    const int status = lua_pcall(_state, 0, 0, top + 1);
    if (status == LUA_OK) {
        return;
    }
    if (_run->TimedOut) {
        throw ScriptTimeoutError(TimedOutMessage(_run->Timer.Elapsed()));
    }
    if (_run->HostError) {
        std::rethrow_exception(_run->HostError);
    }
    if (status == LUA_ERRMEM || _run->MemoryExceeded) {
        throw LuaScriptError(
            fmt::format("Script ran out of memory in {}: mods may use {} MB", what, _options.MemoryLimit >> 20), {});
    }
    const char* message = lua_tostring(_state, -1);
    throw LuaScriptError(message ? message : "unknown error", std::move(_run->CallStack));
}

LuaScript& LuaScript::LoadScript(std::string_view luaCode, const std::string& filename) {
    if (_scriptsLoaded.contains(filename)) {
        return *this;
    }
    if (std::ranges::find(_scriptsLoading, filename) != _scriptsLoading.end()) {
        throw ScriptError(fmt::format("{} requires itself, through the files that it requires", filename));
    }
    _scriptsLoading.push_back(filename);
    const LambdaDisposal loaded([this] { _scriptsLoading.pop_back(); });
    const std::string chunkName = "@" + filename;
    RunProtected(
        [&] {
            if (luaL_loadbufferx(_state, luaCode.data(), luaCode.size(), chunkName.c_str(), "t") != LUA_OK) {
                lua_error(_state);
            }
            lua_call(_state, 0, 0);
        },
        filename);
    _scriptsLoaded.insert(filename);
    return *this;
}

void LuaScript::Require(std::string_view name) {
    const std::string filename = std::string(name) + ".lua";
    if (_scriptsLoaded.contains(filename)) {
        return;
    }
    Assert::Fatal(static_cast<bool>(_options.GetExternalFile), "This script cannot require files");
    LoadScript(_options.GetExternalFile(filename), filename);
}

bool LuaScript::CallFunctionIfExists(const std::string& name, const std::function<std::vector<LuaValue>()>& getArgs) {
    bool exists = false;
    RunProtected(
        [&] {
            PushGlobals(_state);
            lua_pushlstring(_state, name.data(), name.size());
            lua_rawget(_state, -2);
            exists = lua_type(_state, -1) == LUA_TFUNCTION && !lua_iscfunction(_state, -1);
            if (!exists) {
                return;
            }
            const std::vector<LuaValue> args = getArgs ? getArgs() : std::vector<LuaValue>();
            luaL_checkstack(_state, static_cast<int>(args.size()) + 1, "too many arguments");
            for (const LuaValue& arg : args) {
                Push(arg);
            }
            lua_call(_state, static_cast<int>(args.size()), 0);
        },
        name);
    return exists;
}

LuaValue LuaScript::Call(const LuaFunction& function, const std::vector<LuaValue>& args,
                         const std::function<void(const LuaScriptError&)>& error) {
    LuaValue result;
    try {
        RunProtected(
            [&] {
                Push(function);
                for (const LuaValue& arg : args) {
                    Push(arg);
                }
                lua_call(_state, static_cast<int>(args.size()), 1);
                result = Read(-1);
            },
            "a function");
    } catch (const LuaScriptError& failure) {
        if (error) {
            error(failure);
        }
        return {};
    }
    return result;
}

void LuaScript::RegisterGlobalObject(std::string_view name, const LuaValue& value) {
    const auto set = [&] {
        PushGlobals(_state);
        std::string_view rest = name;
        for (std::size_t dot = rest.find('.'); dot != std::string_view::npos; dot = rest.find('.')) {
            const std::string_view part = rest.substr(0, dot);
            lua_pushlstring(_state, part.data(), part.size());
            lua_rawget(_state, -2);
            if (!lua_istable(_state, -1)) {
                throw std::invalid_argument(fmt::format("Cannot set {}: {} is not a table", name, part));
            }
            lua_remove(_state, -2);
            rest = rest.substr(dot + 1);
        }
        lua_pushlstring(_state, rest.data(), rest.size());
        Push(value);
        lua_rawset(_state, -3);
    };
    if (_run->Active) {
        const int top = lua_gettop(_state);
        set();
        lua_settop(_state, top);
    } else {
        RunProtected(set, "a global");
    }
}

LuaValue LuaScript::GetGlobal(const std::string& name) {
    LuaValue value;
    RunProtected(
        [&] {
            PushGlobals(_state);
            lua_getfield(_state, -1, name.c_str());
            value = Read(-1);
        },
        "a global");
    return value;
}

void LuaScript::Push(const LuaValue& value) {
    lua_State* state = _state;
    luaL_checkstack(state, 4, "values nested too deep");
    std::visit(
        [&]<class T>(const T& held) {
            if constexpr (std::is_same_v<T, std::monostate>) {
                lua_pushnil(state);
            } else if constexpr (std::is_same_v<T, bool>) {
                lua_pushboolean(state, held);
            } else if constexpr (std::is_arithmetic_v<T>) {
                lua_pushnumber(state, static_cast<double>(held));
            } else if constexpr (std::is_same_v<T, std::string>) {
                lua_pushlstring(state, held.data(), held.size());
            } else if constexpr (std::is_same_v<T, std::shared_ptr<const HostMap>>) {
                lua_createtable(state, 0, static_cast<int>(held ? std::min<std::size_t>(held->size(), 1 << 20) : 0));
                if (held) {
                    for (const auto& [key, entry] : held->Entries) {
                        Push(key);
                        if (lua_isnil(state, -1) || (lua_type(state, -1) == LUA_TNUMBER &&
                                                     lua_tonumber(state, -1) != lua_tonumber(state, -1))) {
                            lua_pop(state, 1);
                            continue;
                        }
                        Push(entry);
                        lua_rawset(state, -3);
                    }
                }
            } else if constexpr (std::is_same_v<T, LuaFunction> || std::is_same_v<T, LuaHandle>) {
                if (!held.Ref || !held.Ref->PushInto(state)) {
                    throw ScriptError("A value of another script, or of one that has ended, cannot be used here");
                }
            } else if constexpr (std::is_same_v<T, HostFunctionPtr>) {
                NewUserdata(state, held);
                lua_pushcclosure(state, CallHostFunction, 1);
            } else if constexpr (std::is_same_v<T, LuaGlobalPlaceholder>) {
                PushGlobals(state);
                lua_getfield(state, -1, held.GlobalName.c_str());
                lua_remove(state, -2);
            }
        },
        value);
}

LuaValue LuaScript::Read(int index) {
    switch (lua_type(_state, index)) {
        case LUA_TNONE:
        case LUA_TNIL: return {};
        case LUA_TBOOLEAN: return lua_toboolean(_state, index) != 0;
        case LUA_TNUMBER: return static_cast<double>(lua_tonumber(_state, index));
        case LUA_TSTRING: {
            std::size_t length = 0;
            const char* text = lua_tolstring(_state, index, &length);
            return std::string(text, length);
        }
        case LUA_TFUNCTION: return LuaFunction{LuaRef::Make(_state, index, _alive)};
        case LUA_TTABLE: {
            std::vector<const void*> path;
            return ReadTable(lua_absindex(_state, index), 1, path);
        }
        default: return LuaHandle{LuaRef::Make(_state, index, _alive)};
    }
}

LuaValue LuaScript::ReadTable(int index, int depth, std::vector<const void*>& path) {
    if (depth > ModTable::kMaxDepth) {
        throw ScriptError(fmt::format("Tables cannot be nested more than {} deep", ModTable::kMaxDepth));
    }
    const void* identity = lua_topointer(_state, index);
    if (std::ranges::find(path, identity) != path.end()) {
        throw ScriptError("A table cannot contain itself");
    }
    path.push_back(identity);
    luaL_checkstack(_state, 4, "tables nested too deep");
    auto map = std::make_shared<HostMap>();
    lua_pushnil(_state);
    while (lua_next(_state, index) != 0) {
        Charge(1);
        LuaValue key = lua_istable(_state, -2) ? ReadTable(lua_absindex(_state, -2), depth + 1, path) : Read(-2);
        LuaValue value = lua_istable(_state, -1) ? ReadTable(lua_absindex(_state, -1), depth + 1, path) : Read(-1);
        map->Add(std::move(key), std::move(value));
        lua_pop(_state, 1);
    }
    path.pop_back();
    SortByKey(*map);
    return std::shared_ptr<const HostMap>(std::move(map));
}

LuaValue LuaScript::LuaMetatable(std::optional<int> proxyID, std::optional<ProxyEntry> real, Getter getter,
                                 Setter setter, Iterator iterator) {
    Assert::Fatal(proxyID.has_value() == real.has_value(), "A proxy records an object exactly when it has an ID");
    if (proxyID) {
        Assert::Fatal(!_proxyObjects.contains(*proxyID), "Proxy ID {} is taken", *proxyID);
    }
    LuaValue proxy;
    const auto make = [&] {
        lua_createtable(_state, 0, 3);
        const bool hasSetter = static_cast<bool>(setter);
        const bool hasIterator = static_cast<bool>(iterator);
        NewUserdata(_state, ProxyCallbacks{std::move(getter), std::move(setter), std::move(iterator)});
        lua_pushvalue(_state, -1);
        lua_pushcclosure(_state, ProxyIndex, 1);
        lua_setfield(_state, -3, "__index");
        if (hasSetter) {
            lua_pushvalue(_state, -1);
            lua_pushcclosure(_state, ProxyNewIndex, 1);
            lua_setfield(_state, -3, "__newindex");
        }
        if (hasIterator) {
            lua_pushvalue(_state, -1);
            lua_pushcclosure(_state, ProxyPairs, 1);
            lua_setfield(_state, -3, "__pairs");
        }
        lua_pop(_state, 1);
        const int metatable = lua_gettop(_state);
        lua_createtable(_state, 0, 1);
        if (proxyID) {
            lua_pushstring(_state, fmt::format("{}", *proxyID).c_str());
            lua_setfield(_state, -2, "__proxyID");
        }
        // Whatever the mod holds as setmetatable makes the proxy.
        PushGlobals(_state);
        lua_getfield(_state, -1, "setmetatable");
        lua_remove(_state, -2);
        lua_insert(_state, -2);
        lua_pushvalue(_state, metatable);
        lua_call(_state, 2, 1);
        proxy = LuaHandle{LuaRef::Make(_state, -1, _alive)};
    };
    if (_run->Active) {
        const int top = lua_gettop(_state);
        make();
        lua_settop(_state, top);
    } else {
        RunProtected(make, "a proxy");
    }
    if (proxyID) {
        _proxyObjects.emplace(*proxyID, std::move(*real));
    }
    return proxy;
}

int LuaScript::NewProxyID() {
    int current = gProxyIdentity.load();
    do {
        if (current == std::numeric_limits<int>::max()) {
            throw std::overflow_error("Every proxy ID has been used");
        }
    } while (!gProxyIdentity.compare_exchange_weak(current, current + 1));
    return current + 1;
}

const ProxyEntry* LuaScript::GetProxyEntry(const LuaValue& luaTable) {
    if (IsNil(luaTable)) {
        return nullptr;
    }
    const auto* map = std::get_if<std::shared_ptr<const HostMap>>(&luaTable);
    if (!map || !*map) {
        throw ScriptError("Expected table, found " + KindName(luaTable));
    }
    const LuaValue* id = (*map)->Find("__proxyID");
    if (!id) {
        throw ScriptError("Passed table does not contain a proxy ID");
    }
    const int proxyID = ImportFromLua_Int32(*id);
    const ProxyEntry* entry = FindProxy(_proxyObjects, proxyID);
    if (!entry) {
        throw ScriptError(fmt::format("No proxy object exists with an ID {}", proxyID));
    }
    return entry;
}

void LuaScript::FreezeChildrenOfProxies() {
    for (auto it = _proxyObjects.begin(); it != _proxyObjects.end(); ++it) {
        it.value().ChildrenReadOnly = true;
    }
}

bool LuaScript::IsChildrenReadOnly(int proxyID) const {
    const ProxyEntry* entry = FindProxy(_proxyObjects, proxyID);
    return !entry || entry->ChildrenReadOnly;
}

const ProxyEntry* LuaScript::FindProxy(const Dictionary<int, ProxyEntry>& entries, int id) {
    const auto found = entries.find(id);
    return found == entries.end() ? nullptr : &found->second;
}

int LuaScript::ToInt(const LuaValue& value) {
    if (IsNil(value)) {
        throw ScriptError("Expected integer, got null");
    }
    if (const auto* number = std::get_if<std::int32_t>(&value)) {
        return *number;
    }
    if (std::holds_alternative<double>(value) || std::holds_alternative<float>(value)) {
        return ImportFromLua_Int32(value);
    }
    throw ScriptError("Expected integer, got " + KindName(value));
}

}  // namespace quorvel::mods
