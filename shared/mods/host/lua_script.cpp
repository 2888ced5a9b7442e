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
#include "shared/foundation/text/unicode.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/model/mods/mod_table.hpp"
#include "shared/model/mods/script_error.hpp"
#include "shared/mods/globals/globals.hpp"
#include "shared/mods/host/lua_arena.hpp"
#include "shared/mods/host/lua_collisions.hpp"
#include "shared/mods/host/lua_conversion.hpp"
#include "shared/mods/host/lua_metering.hpp"
#include "shared/mods/host/lua_patterns.hpp"
#include "shared/mods/host/lua_ref.hpp"
#include "shared/mods/host/lua_rehash.hpp"
#include "shared/mods/host/lua_strings.hpp"
#include "shared/mods/host/lua_watchdog.hpp"

namespace quorvel::mods {

struct LuaScript::RunState {
    bool Active = false;
    std::int64_t Used = 0;
    bool TimedOut = false;
    bool OutOfAllowance = false;
    /// The deadline that passed was the one of the allowance's time, or of the time shared with other scripts.
    bool OutOfAllowanceTime = false;
    bool OutOfSharedTime = false;
    bool OutOfSharedInstructions = false;
    bool MemoryExceeded = false;
    std::size_t Printed = 0;
    bool PrintCut = false;
    bool Refusing = false;
    /// While the error handler runs: it may allocate whatever the budget.
    bool Failing = false;
    /// The mod's line where the budget ran out, "file:line:".
    std::string StoppedAt;
    /// The file whose compiling the deadline stopped.
    std::string StoppedCompiling;
    std::exception_ptr HostError;
    std::vector<std::string> CallStack;
    LuaWatchdog::Clock::time_point Started = LuaWatchdog::Clock::now();
};

namespace {

/// A host object that Lua reaches through a block of its own, which holds only where the object is. The script owns
/// the object: the block's finaliser frees it when Lua collects the block, and the script frees whatever is left
/// when it ends. A finaliser that could not be called (at the memory cap, where calling one takes memory) or that
/// was never set so leaves nothing behind.
struct HostObject {
    explicit HostObject(std::size_t bytes) : Bytes(bytes) {}
    HostObject(const HostObject&) = delete;
    HostObject& operator=(const HostObject&) = delete;
    virtual ~HostObject() = default;

    /// What the object takes of the host's memory, counted against the mod's while Lua holds it.
    const std::size_t Bytes;
};

template <class T>
struct HeldObject final : HostObject {
    /// The object and its entry among the script's objects.
    static constexpr std::size_t kBytes = sizeof(HeldObject) + 64;

    explicit HeldObject(T value) : HostObject(kBytes), Value(std::move(value)) {}
    T Value;
};

using HostObjects = std::unordered_map<const HostObject*, std::unique_ptr<HostObject>>;

}  // namespace

struct LuaScriptAccess {
    static HostObjects& Objects(lua_State* state);
    static LuaScript& Of(lua_State* state) {
        void* script = nullptr;
        lua_getallocf(state, &script);
        return *static_cast<LuaScript*>(static_cast<void**>(script)[0]);
    }
    static LuaScript::RunState& Run(lua_State* state) { return *Of(state)._run; }
    static void PrintLine(lua_State* state, const std::string& line) { Of(state).PrintLine(line); }
    static void Require(lua_State* state, std::string_view name) { Of(state).Require(name); }
    static std::shared_ptr<HookScope>& CreationScope(lua_State* state) { return Of(state)._creationScope; }
    static std::shared_ptr<const ProxyLease>& CreationLease(lua_State* state) { return Of(state)._creationLease; }
    /// True once the run is past its deadline, which the watchdog says.
    static bool PastDeadline(lua_State* state) {
        LuaScript& script = Of(state);
        LuaScript::RunState& run = *script._run;
        if (!script._deadlinePassed.load(std::memory_order_relaxed)) {
            return false;
        }
        if (!run.TimedOut) {
            run.StoppedAt = script.CurrentLine();
            run.TimedOut = true;
        }
        return true;
    }
    /// True once the run is past its deadline while a file compiles, which is then named as where it stopped.
    static bool PastDeadlineCompiling(lua_State* state, const std::string& filename) {
        LuaScript::RunState& run = Run(state);
        if (!run.TimedOut && Of(state)._deadlinePassed.load(std::memory_order_relaxed)) {
            run.StoppedAt = filename + ":";
            run.StoppedCompiling = filename;
            run.TimedOut = true;
        }
        return PastDeadline(state);
    }
    static bool Failing(LuaScript& script) { return script._run->Failing; }
    static bool Active(LuaScript& script) { return script._run->Active; }
    static LuaWatchdog::Clock::time_point Deadline(LuaScript& script) { return script._deadline; }
    /// The run is stopped as if its deadline had passed.
    static void PassDeadline(LuaScript& script) { script._deadlinePassed = true; }
    static void NoteWhereStopped(LuaScript& script) {
        if (script._run->Active && script._run->StoppedAt.empty()) {
            script._run->StoppedAt = script.CurrentLine();
        }
    }
    /// False the first time, true after.
    static bool Refuse(LuaScript& script) { return std::exchange(script._run->Refusing, true); }
    static bool ChargeQuietly(LuaScript& script, std::int64_t instructions) {
        return script.ChargeQuietly(instructions);
    }
    static void HoldHostMemory(LuaScript& script, std::size_t bytes) { script.HoldHostMemory(bytes); }
    static void ReleaseHostMemory(LuaScript& script, std::size_t bytes) { script.ReleaseHostMemory(bytes); }
    static void ReleaseProxy(LuaScript& script, std::optional<int> proxyID, std::size_t bytes) {
        if (proxyID) {
            script.ForgetProxy(*proxyID);
        }
        script.ReleaseHostMemory(bytes);
    }
};

namespace {

/// What the host keeps for one proxy beyond Lua's heap: its registry entry, its callbacks and the shares of the
/// object behind it.
constexpr std::size_t kProxyHostBytes = 512;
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

/// Lua's allocator is told the kind of each new object; a string's block holds its bytes, one more for the end, and
/// a header whose size the script measures once.
struct MemoryAccount {
    /// Where the interpreter's blocks lie.
    LuaArena* Arena = nullptr;
    std::size_t Used = 0;
    std::size_t Limit = 0;
    bool* Exceeded = nullptr;
    LuaScript* Script = nullptr;
    std::size_t StringHeader = 0;
    /// While the header is measured: the size of the last string made.
    std::optional<std::size_t> Measured;
    bool Measuring = false;
};

/// Lua keeps texts up to this long once, so that making one may allocate nothing: such texts are not charged.
constexpr std::size_t kShortStringLength = 40;
/// A full collection, and a step of the collector, are charged as if they did this much work; the heap they walk is
/// bounded by the memory cap.
constexpr std::int64_t kFullCollectionCharge = 10'000'000;
constexpr std::int64_t kStepChargePerKilobyte = 100;
/// What one entry of a table that the host copies from Lua costs the host beyond its texts, copies included. It is
/// charged as the bytes that it copies.
constexpr std::size_t kCopiedEntryBytes = 160;
constexpr std::size_t kMostCopiedBytes = LuaScript::MostCopiedBytes;

/// A refusal in the player's words: the game's own prefix for failed checks is dropped, and a long one is cut.
std::string RefusalText(const std::exception& error) {
    std::string_view text = error.what();
    for (const std::string_view prefix : {"Assert failed: ", "Assertion failed: "}) {
        if (text.starts_with(prefix)) {
            text.remove_prefix(prefix.size());
        }
    }
    if (text.empty()) {
        return "The game refused a value of the mod";
    }
    return std::string(Utf16Prefix(text, LuaScript::PrintLineLength));
}

/// Runs host code for a function that Lua called. Host errors may not cross the interpreter, which would swallow
/// them: a script error is raised as a Lua error at the caller's line, any other is kept for the host and the run is
/// ended. The interpreter's own errors derive from no standard exception, and pass.
///
/// Whatever the host refuses while it works for a mod's call is the mod's value being refused, whichever check found
/// it: every error becomes the mod's, at its line, so that it is never taken for a fault of the game or of a bot.
template <class Body>
int Guarded(lua_State* state, Body body) {
    std::string message;
    try {
        return body();
    } catch (const std::bad_alloc&) {
        message = "The game ran out of memory for what the mod asked of it";
    } catch (const std::exception& error) {
        message = RefusalText(error);
    }
    // A metamethod that a library function called, such as `__pairs` under `pairs`, has no line: its caller has.
    luaL_where(state, 1);
    if (lua_rawlen(state, -1) == 0) {
        lua_pop(state, 1);
        luaL_where(state, 2);
    }
    lua_pushlstring(state, message.data(), message.size());
    lua_concat(state, 2);
    return lua_error(state);
}

int FreeHostObject(lua_State* state) {
    auto* where = static_cast<HostObject**>(lua_touserdata(state, 1));
    if (const HostObject* object = std::exchange(*where, nullptr)) {
        LuaScriptAccess::ReleaseHostMemory(LuaScriptAccess::Of(state), object->Bytes);
        LuaScriptAccess::Objects(state).erase(object);
    }
    return 0;
}

/// Hands Lua a host object, left on the stack as a block with a finaliser. The block and its finaliser are made
/// first, and the object then: whatever fails on the way leaves nothing that is not freed.
template <class T>
T& NewUserdata(lua_State* state, T value) {
    lua_createtable(state, 0, 1);
    lua_pushcfunction(state, FreeHostObject);
    lua_setfield(state, -2, "__gc");
    auto* where = static_cast<HostObject**>(lua_newuserdata(state, sizeof(HostObject*)));
    *where = nullptr;
    // Neither setting a metatable nor removing a slot allocates.
    lua_pushvalue(state, -2);
    lua_setmetatable(state, -2);
    lua_remove(state, -2);
    LuaScript& script = LuaScriptAccess::Of(state);
    LuaScriptAccess::HoldHostMemory(script, HeldObject<T>::kBytes);
    try {
        auto object = std::make_unique<HeldObject<T>>(std::move(value));
        HeldObject<T>& held = *object;
        LuaScriptAccess::Objects(state).emplace(&held, std::move(object));
        *where = &held;
        return held.Value;
    } catch (...) {
        LuaScriptAccess::ReleaseHostMemory(script, HeldObject<T>::kBytes);
        throw;
    }
}

template <class T>
T& Upvalue(lua_State* state) {
    return static_cast<HeldObject<T>&>(**static_cast<HostObject**>(lua_touserdata(state, lua_upvalueindex(1)))).Value;
}

/// A host function in Lua, with the hook whose argument it was, if any.
struct ScopedFunction {
    HostFunctionPtr Function;
    std::shared_ptr<HookScope> Scope;
    std::shared_ptr<const ProxyLease> Lease;
};

void CheckOpen(const std::shared_ptr<HookScope>& scope, std::string_view what) {
    if (scope && !scope->Open) {
        throw ScriptError(
            fmt::format("{} was given to {}, and can be used only while that hook runs", what, scope->Hook));
    }
}

/// Makes what the host hands out while it lives belong to a hook's scope, and lie where the proxy being used lies,
/// as a child belongs to its parent.
class CreationScope {
public:
    CreationScope(lua_State* state, std::shared_ptr<HookScope> scope, std::shared_ptr<const ProxyLease> lease = nullptr)
        : _current(LuaScriptAccess::CreationScope(state)),
          _previous(std::exchange(_current, std::move(scope))),
          _currentLease(LuaScriptAccess::CreationLease(state)),
          _previousLease(std::exchange(_currentLease, std::move(lease))) {}
    ~CreationScope() {
        _current = std::move(_previous);
        _currentLease = std::move(_previousLease);
    }
    CreationScope(const CreationScope&) = delete;
    CreationScope& operator=(const CreationScope&) = delete;

private:
    std::shared_ptr<HookScope>& _current;
    std::shared_ptr<HookScope> _previous;
    std::shared_ptr<const ProxyLease>& _currentLease;
    std::shared_ptr<const ProxyLease> _previousLease;
};

int CallHostFunction(lua_State* state) {
    return Guarded(state, [&] {
        LuaScript& script = LuaScriptAccess::Of(state);
        const ScopedFunction& scoped = Upvalue<ScopedFunction>(state);
        CheckOpen(scoped.Scope, "This function");
        CheckLease(scoped.Lease);
        const CreationScope creation(state, scoped.Scope, scoped.Lease);
        const HostFunctionPtr& function = scoped.Function;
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

/// What the host keeps for one proxy, counted against the mod's memory for as long as Lua can reach the proxy's
/// callbacks: when they are collected, the object behind the proxy leaves the registry.
class ProxyHold {
public:
    ProxyHold(LuaScript& owner, std::optional<int> proxyID) : _owner(&owner), _proxyID(proxyID) {
        LuaScriptAccess::HoldHostMemory(owner, kProxyHostBytes);
    }
    ProxyHold(ProxyHold&& other) noexcept
        : _owner(std::exchange(other._owner, nullptr)), _proxyID(std::exchange(other._proxyID, std::nullopt)) {}
    ProxyHold(const ProxyHold&) = delete;
    ProxyHold& operator=(const ProxyHold&) = delete;
    ProxyHold& operator=(ProxyHold&&) = delete;
    ~ProxyHold() {
        if (_owner) {
            LuaScriptAccess::ReleaseProxy(*_owner, _proxyID, kProxyHostBytes);
        }
    }

private:
    LuaScript* _owner;
    std::optional<int> _proxyID;
};

struct ProxyCallbacks {
    LuaScript::Getter Get;
    LuaScript::Setter Set;
    LuaScript::Iterator Iterate;
    std::shared_ptr<HookScope> Scope;
    std::shared_ptr<const ProxyLease> Lease;
    ProxyHold Hold;
};

/// One walk of a proxy, which lies where the proxy lies.
struct LeasedStep {
    LuaScript::Step Step;
    std::shared_ptr<HookScope> Scope;
    std::shared_ptr<const ProxyLease> Lease;
};

int ProxyIndex(lua_State* state) {
    return Guarded(state, [&] {
        const std::string key = KeyText(state, 2);
        const ProxyCallbacks& callbacks = Upvalue<ProxyCallbacks>(state);
        CheckLease(callbacks.Lease);
        const CreationScope scope(state, callbacks.Scope, callbacks.Lease);
        LuaScriptAccess::Of(state).Push(callbacks.Get(key));
        return 1;
    });
}

int ProxyNewIndex(lua_State* state) {
    return Guarded(state, [&] {
        std::optional<std::string> key;
        if (lua_type(state, 2) == LUA_TSTRING) {
            key = KeyText(state, 2);
        }
        const ProxyCallbacks& callbacks = Upvalue<ProxyCallbacks>(state);
        CheckOpen(callbacks.Scope, fmt::format("The object whose {} was written", key.value_or("key")));
        CheckLease(callbacks.Lease);
        const CreationScope scope(state, callbacks.Scope, callbacks.Lease);
        callbacks.Set(key, LuaScriptAccess::Of(state).Read(3));
        return 0;
    });
}

int ProxyStep(lua_State* state) {
    return Guarded(state, [&] {
        LuaScript& script = LuaScriptAccess::Of(state);
        const LeasedStep& step = Upvalue<LeasedStep>(state);
        CheckLease(step.Lease);
        const CreationScope scope(state, step.Scope, step.Lease);
        const auto next = step.Step(script.Read(2));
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
        const ProxyCallbacks& callbacks = Upvalue<ProxyCallbacks>(state);
        CheckLease(callbacks.Lease);
        const CreationScope scope(state, callbacks.Scope, callbacks.Lease);
        NewUserdata(state, LeasedStep{callbacks.Iterate(), callbacks.Scope, callbacks.Lease});
        lua_pushcclosure(state, ProxyStep, 1);
        lua_pushvalue(state, 2);
        lua_pushnil(state);
        return 3;
    });
}

/// The callbacks of a read-only view over one of the game's dictionaries (a table with a walk and no ID of a proxy),
/// or null for any other table.
const ProxyCallbacks* DictionaryView(lua_State* state, int index) {
    const int top = lua_gettop(state);
    const ProxyCallbacks* view = nullptr;
    if (lua_getmetatable(state, index) != 0) {
        lua_pushliteral(state, "__pairs");
        lua_rawget(state, -2);
        lua_pushliteral(state, "__proxyID");
        lua_rawget(state, index);
        if (lua_tocfunction(state, -2) == ProxyPairs && lua_isnil(state, -1) &&
            lua_getupvalue(state, -2, 1) != nullptr) {
            const auto* object = *static_cast<HostObject**>(lua_touserdata(state, -1));
            view = object ? &static_cast<const HeldObject<ProxyCallbacks>*>(object)->Value : nullptr;
        }
    }
    lua_settop(state, top);
    return view;
}

int MessageHandler(lua_State* state) {
    LuaScriptAccess::Run(state).Failing = true;
    if (lua_type(state, 1) != LUA_TSTRING) {
        lua_pushfstring(state, "(error object is a %s value)", luaL_typename(state, 1));
        lua_replace(state, 1);
    }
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
        stack.push_back(ShownModText(line));
        start = end;
    }
    return 1;
}

/// Hands Lua's compiler a file a little at a time. The compiler takes time that grows faster than the file in some
/// shapes of code (long chains of `or` or `elseif`, many constants alike) and runs no instruction that the watchdog
/// could stop at, so it is stopped here, between pieces, once the run's deadline has passed.
struct CompileReader {
    /// Small enough that the compiler's work between two pieces stays far below a second in any shape.
    static constexpr std::size_t kPiece = 256;

    std::string_view Code;
    const std::string& Filename;
    std::size_t Read = 0;

    static const char* Next(lua_State* state, void* data, std::size_t* size) {
        auto& reader = *static_cast<CompileReader*>(data);
        if (LuaScriptAccess::PastDeadlineCompiling(state, reader.Filename)) {
            luaL_error(state, "script timed out");
        }
        *size = std::min(kPiece, reader.Code.size() - reader.Read);
        const char* piece = reader.Code.data() + reader.Read;
        reader.Read += *size;
        return *size == 0 ? nullptr : piece;
    }
};

void CountHook(lua_State* state, lua_Debug* event) {
    if (LuaScriptAccess::Failing(LuaScriptAccess::Of(state))) {
        return;
    }
    if (LuaScriptAccess::PastDeadline(state)) {
        luaL_error(state, "script timed out");
    }
    if (event->event == LUA_HOOKCOUNT) {
        LuaScriptAccess::Of(state).Charge(kHookStep);
    }
}

void* Allocate(void* userData, void* block, std::size_t oldSize, std::size_t newSize) {
    auto& account = *static_cast<MemoryAccount*>(static_cast<void**>(userData)[1]);
    const std::size_t before = block ? oldSize : 0;
    if (newSize == 0) {
        account.Used -= before;
        account.Arena->Free(block, before);
        return nullptr;
    }
    if (newSize > before && account.Used - before + newSize > account.Limit) {
        if (!*account.Exceeded && account.Script) {
            LuaScriptAccess::NoteWhereStopped(*account.Script);
        }
        *account.Exceeded = true;
        return nullptr;
    }
    // A new text costs the bytes it copies: `..`, `upper`, `format` and the rest make theirs in C, where no
    // instruction is counted. Texts long enough are always made afresh, so the charge is the same on every run.
    // No error may be raised here: a run that is over its budget ends at its next charge, one that may raise.
    if (!block && oldSize == LUA_TSTRING) {
        if (account.Measuring) {
            account.Measured = newSize;
        } else if (newSize > account.StringHeader + kShortStringLength && account.Script &&
                   !LuaScriptAccess::ChargeQuietly(*account.Script, TextWork(newSize - account.StringHeader)) &&
                   !LuaScriptAccess::Failing(*account.Script) && LuaScriptAccess::Refuse(*account.Script)) {
            // The text that spends the budget is made; those after it are refused, so that a loop of them in C
            // ends there rather than at the next check.
            return nullptr;
        }
    }
    void* grown = account.Arena->Reallocate(block, before, newSize);
    if (grown) {
        account.Used = account.Used - before + newSize;
    } else {
        // The region is full before the bound, as blocks of many sizes may leave it: the mod is out of memory all
        // the same.
        if (!*account.Exceeded && account.Script) {
            LuaScriptAccess::NoteWhereStopped(*account.Script);
        }
        *account.Exceeded = true;
    }
    return grown;
}

/// Reckons the work of laying a table out anew, which the interpreter is about to do in one instruction, and charges
/// it to the run; ends the run before the table changes if that is more than the run may spend, or if it could not be
/// done before the run's deadline.
void BeforeRehash(lua_State* state, const void* table, int arraySize, int hashSize) {
    void* self = nullptr;
    if (lua_getallocf(state, &self) != Allocate) {
        return;
    }
    LuaScript& script = LuaScriptAccess::Of(state);
    if (!LuaScriptAccess::Active(script) || LuaScriptAccess::Failing(script)) {
        return;
    }
    const auto started = LuaWatchdog::Clock::now();
    const auto deadline = LuaScriptAccess::Deadline(script);
    // Laying the table out takes about as long again as reckoning it: both must end by the deadline.
    const auto inTime = [&] {
        const auto now = LuaWatchdog::Clock::now();
        if (now + (now - started) >= deadline) {
            LuaScriptAccess::PassDeadline(script);
        }
    };
    const bool charged = TableRehash::Reckon(table, arraySize, hashSize, [&](std::int64_t steps) {
        inTime();
        return LuaScriptAccess::ChargeQuietly(script, steps);
    });
    inTime();
    if (!charged || !LuaScriptAccess::ChargeQuietly(script, 0)) {
        luaL_error(state, "script timed out");
    }
}

// The library functions that the sandbox replaces or adds.

/// Joins the values as Lua's print does, keeping no more than a line may show, and charging every byte.
int Print(lua_State* state) {
    return Guarded(state, [&] {
        // Enough bytes for the longest line that is shown, whatever its characters.
        constexpr std::size_t kKept = LuaScript::PrintLineLength * 4;
        std::string line;
        std::size_t bytes = 0;
        OneNaN(state);
        const int count = lua_gettop(state);
        for (int index = 1; index <= count; ++index) {
            std::size_t length = 0;
            const char* text = luaL_tolstring(state, index, &length);
            const std::string_view piece = index > 1 ? std::string_view("\t") : std::string_view();
            bytes += piece.size() + length;
            if (line.size() < kKept) {
                line.append(piece);
                line.append(text, std::min(length, kKept - std::min(kKept, line.size())));
            }
            lua_pop(state, 1);
        }
        LuaScriptAccess::Of(state).Charge(TextWork(bytes));
        if (Utf16Length(line) > LuaScript::PrintLineLength || bytes > line.size()) {
            line = std::string(Utf16Prefix(line, LuaScript::PrintLineLength - 1)) + "\u2026";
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
    LuaScript& script = LuaScriptAccess::Of(state);
    if (option == "collect") {
        script.Charge(kFullCollectionCharge);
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
        // A step of n kilobytes may finish a whole cycle; a collection costs no more than a full one.
        const std::int64_t kilobytes = std::clamp<std::int64_t>(CheckedInteger(state, 2, 0), 0, 1 << 30);
        script.Charge(std::min(kFullCollectionCharge, 1000 + kilobytes * kStepChargePerKilobyte));
        lua_pushboolean(state, lua_gc(state, LUA_GCSTEP, static_cast<int>(kilobytes)));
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

void PushGlobals(lua_State* state) {
    lua_rawgeti(state, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
}

std::string TimedOutMessage(TimeSpan elapsed) {
    return "Script timed out after " + ToString(elapsed);
}

}  // namespace

// The script and the memory account travel together as the allocator's user data.
struct LuaScript::Interpreter {
    explicit Interpreter(std::size_t memoryLimit) : Arena(memoryLimit) {}

    void* Self[2];
    LuaArena Arena;
    MemoryAccount Memory;
    HostObjects Objects;
};

HostObjects& LuaScriptAccess::Objects(lua_State* state) {
    return Of(state)._interpreter->Objects;
}

LuaScript::LuaScript(LuaScriptOptions options)
    : _options(std::move(options)),
      _token(_options.Token ? _options.Token : std::make_shared<ModToken>()),
      _alive(std::make_shared<bool>(true)),
      _run(std::make_unique<RunState>()),
      _interpreter(std::make_unique<Interpreter>(_options.MemoryLimit)),
      _chargePatterns([this](std::int64_t steps) { Charge(steps); }) {
    _interpreter->Memory.Arena = &_interpreter->Arena;
    _interpreter->Memory.Limit = _options.MemoryLimit;
    _interpreter->Memory.Exceeded = &_run->MemoryExceeded;
    _interpreter->Self[0] = this;
    _interpreter->Self[1] = &_interpreter->Memory;
    _state = lua_newstate(Allocate, _interpreter->Self);
    Assert::Fatal(_state != nullptr, "Could not make a Lua interpreter");
    lua_atpanic(_state, [](lua_State* state) -> int {
        throw std::runtime_error(fmt::format("Lua panic: {}", lua_tostring(state, -1) ? lua_tostring(state, -1) : ""));
    });
    CalibrateStrings();
    TableRehash::CheckTableLayout(_state);
    RunProtected([this] { OpenSandbox(); }, "the sandbox");
    RegisterGlobals(*this);
}

void LuaScript::CalibrateStrings() {
    // The charge for a text must not depend on the size of Lua's own header on this machine.
    constexpr std::size_t kProbe = 100;
    MemoryAccount& account = _interpreter->Memory;
    account.Measuring = true;
    const std::string probe(kProbe, 'x');
    lua_pushlstring(_state, probe.data(), probe.size());
    lua_pop(_state, 1);
    account.Measuring = false;
    Assert::Fatal(account.Measured.has_value() && *account.Measured > kProbe,
                  "This build of Lua does not allocate texts as expected");
    account.StringHeader = *account.Measured - kProbe;
    account.Script = this;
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
    // What Lua could not finalise, the script frees.
    HostObjects left = std::move(_interpreter->Objects);
    left.clear();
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
    constexpr auto kFirst = 1u << 0;
    constexpr auto kSecond = 1u << 1;
    constexpr auto kThird = 1u << 2;
    constexpr auto kFourth = 1u << 3;

    // The globals are built afresh from a list: whatever the libraries add beyond it stays out.
    lua_createtable(state, 0, 32);
    const int globals = lua_gettop(state);
    CopyMetered(state, base,
                {{"_VERSION"},
                 {"type"},
                 {"assert"},
                 {"error", kFirst, LibraryWork::None, true},
                 {"tostring"},
                 {"select", kFirst, LibraryWork::None, true},
                 {"tonumber", kSecond, LibraryWork::Text, true},
                 {"ipairs"},
                 {"pairs"},
                 {"next", 0, LibraryWork::Key},
                 {"getmetatable"},
                 {"rawget", 0, LibraryWork::Key},
                 {"rawset", 0, LibraryWork::Key},
                 {"rawequal", 0, LibraryWork::Compare},
                 {"rawlen"}},
                _chargePatterns);
    lua_pushnil(state);
    while (lua_next(state, -2) != 0) {
        lua_pushvalue(state, -2);
        lua_insert(state, -2);
        lua_rawset(state, globals);
    }
    lua_pop(state, 1);
    lua_pushvalue(state, globals);
    lua_setfield(state, globals, "_G");
    const std::initializer_list<std::pair<const char*, lua_CFunction>> hostFunctions{
        {"print", Print}, {"setmetatable", SetMetatable}, {"collectgarbage", CollectGarbage}, {"require", RequireFile}};
    for (const auto& [name, function] : hostFunctions) {
        lua_pushcfunction(state, function);
        lua_setfield(state, globals, name);
    }

    // Every library function is charged by the work it does in C, and its integer arguments are checked at their
    // edges, so that no call is one instruction however much it costs, and none reaches undefined behaviour.
    CopyMetered(state, table,
                {{"insert", kSecond, LibraryWork::Insert, true},
                 {"remove", kSecond, LibraryWork::Remove, true},
                 {"concat", kThird | kFourth, LibraryWork::Concat, true},
                 {"pack"},
                 {"unpack", kSecond | kThird, LibraryWork::None, true}},
                _chargePatterns);
    InstallSort(state, lua_gettop(state), _chargePatterns);
    lua_setfield(state, globals, "table");

    CopyMetered(state, string,
                {{"len"},
                 {"sub", kSecond | kThird},
                 {"upper"},
                 {"lower"},
                 {"reverse"},
                 {"byte", kSecond | kThird},
                 {"char", kEveryArgument, LibraryWork::None, true},
                 {"format", 0, LibraryWork::Format}},
                _chargePatterns);
    InstallStringExtras(state, lua_gettop(state), _chargePatterns, _options.MemoryLimit);
    // Methods of strings, such as s:upper(), come from the same table.
    InstallPatternFunctions(state, lua_gettop(state), _chargePatterns);
    lua_pushliteral(state, "");
    lua_getmetatable(state, -1);
    lua_pushvalue(state, -3);
    lua_setfield(state, -2, "__index");
    lua_pop(state, 2);
    lua_setfield(state, globals, "string");

    CopyMetered(state, math, {{"abs"},   {"acos"}, {"asin"},  {"atan"}, {"atan2"},
                              {"ceil"},  {"cos"},  {"cosh"},  {"deg"},  {"exp"},
                              {"floor"}, {"fmod"}, {"frexp"}, {"log"},  {"ldexp", kSecond, LibraryWork::None, true},
                              {"max"},   {"min"},  {"modf"},  {"pow"},  {"rad"},
                              {"sin"},   {"sinh"}, {"sqrt"},  {"tan"},  {"tanh"},
                              {"pi"},    {"huge"}},
                _chargePatterns);
    lua_setfield(state, globals, "math");

    // The bit operations take every number modulo 2^32, which is defined for any finite value.
    CopyMetered(state, bit32,
                {{"arshift", kSecond, LibraryWork::None, true},
                 {"band"},
                 {"bnot"},
                 {"bor"},
                 {"btest"},
                 {"bxor"},
                 {"extract", kSecond | kThird, LibraryWork::None, true},
                 {"replace", kThird | kFourth, LibraryWork::None, true},
                 {"lrotate", kSecond, LibraryWork::None, true},
                 {"lshift", kSecond, LibraryWork::None, true},
                 {"rrotate", kSecond, LibraryWork::None, true},
                 {"rshift", kSecond, LibraryWork::None, true}},
                _chargePatterns);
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
    // Past either bound one line says so, and the rest of the output is dropped.
    if (_printCut || _run->PrintCut) {
        return;
    }
    const std::size_t size = line.size() + 1;
    std::string shown = line;
    if (_printedByScript + size > PrintPerScript) {
        _printCut = true;
        shown = fmt::format("(The mod has printed more than {} KB in this game; the rest is not shown.)",
                            PrintPerScript >> 10);
    } else if (_run->Printed + size > PrintPerRun) {
        _run->PrintCut = true;
        shown = fmt::format("(The mod printed more than {} KB in one run; the rest of it is not shown.)",
                            PrintPerRun >> 10);
    } else {
        _run->Printed += size;
        _printedByScript += size;
    }
    if (_options.LinePrinted) {
        _options.LinePrinted(ShownModText(shown, true));
    }
}

std::string LuaScript::CurrentLine() const {
    // Reading the stack allocates nothing, so it may be done where Lua allocates.
    lua_Debug frame;
    for (int level = 0; lua_getstack(_state, level, &frame) != 0; ++level) {
        if (lua_getinfo(_state, "Sl", &frame) != 0 && frame.currentline > 0) {
            return fmt::format("{}:{}:", frame.short_src, frame.currentline);
        }
    }
    return {};
}

bool LuaScript::OverBudget() const {
    return _run->Used >= _options.InstructionLimit || (_allowance && _allowanceUsed >= *_allowance) ||
           OverSharedBudget();
}

bool LuaScript::OverSharedBudget() const {
    return _sharedInstructionsLeft && _sharedUsed >= *_sharedInstructionsLeft;
}

bool LuaScript::ChargeQuietly(std::int64_t instructions) {
    if (!_run->Active) {
        return true;
    }
    _run->Used += instructions;
    _allowanceUsed += instructions;
    _sharedUsed += instructions;
    if (OverBudget() || _run->TimedOut || _deadlinePassed.load(std::memory_order_relaxed)) {
        if (!_run->TimedOut) {
            _run->StoppedAt = CurrentLine();
        }
        _run->TimedOut = true;
        _run->OutOfAllowance = _allowance && _allowanceUsed >= *_allowance && _run->Used < _options.InstructionLimit;
        _run->OutOfSharedInstructions =
            OverSharedBudget() && _run->Used < _options.InstructionLimit && !_run->OutOfAllowance;
        return false;
    }
    return true;
}

void LuaScript::ChargeCopy(std::size_t bytes) {
    Charge(TextWork(bytes));
}

void LuaScript::Charge(std::int64_t instructions) {
    if (!ChargeQuietly(instructions)) {
        luaL_error(_state, "script timed out");
    }
}

void LuaScript::SetAllowance(std::optional<std::int64_t> instructions, std::string what,
                             std::optional<std::chrono::milliseconds> time) {
    _allowance = instructions;
    _allowanceUsed = 0;
    _allowanceTime = time;
    _allowanceTimeUsed = {};
    _allowanceWhat = std::move(what);
}

void LuaScript::SetSharedLeft(std::optional<std::int64_t> instructions,
                              std::optional<std::chrono::steady_clock::duration> time, std::string what) {
    _sharedInstructionsLeft = instructions;
    _sharedUsed = 0;
    _sharedTimeLeft = time;
    _sharedWhat = std::move(what);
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
    int status = LUA_OK;
    if (outermost) {
        // The run's deadline is the sooner of its own guard and what is left of the allowance's time.
        const auto started = _run->Started;
        auto deadline = started + WallClockGuard;
        bool allowanceBinds = false;
        if (_allowanceTime) {
            const auto left = started + *_allowanceTime - _allowanceTimeUsed;
            allowanceBinds = left < deadline;
            deadline = std::min(deadline, left);
        }
        bool sharedBinds = false;
        if (_sharedTimeLeft) {
            const auto left = started + *_sharedTimeLeft;
            sharedBinds = left < deadline;
            allowanceBinds = allowanceBinds && !sharedBinds;
            deadline = std::min(deadline, left);
        }
        _deadlinePassed = false;
        _deadline = deadline;
        {
            const LuaWatchdog::Watch watch(_state, deadline, _deadlinePassed, CountHook);
            status = lua_pcall(_state, 0, 0, top + 1);
        }
        _allowanceTimeUsed += LuaWatchdog::Clock::now() - started;
        _run->OutOfAllowanceTime = _deadlinePassed && allowanceBinds;
        _run->OutOfSharedTime = _deadlinePassed && sharedBinds;
    } else {
        status = lua_pcall(_state, 0, 0, top + 1);
    }
    // A run that spent its budget in its last steps, before any check could stop it, has timed out all the same.
    if (status == LUA_OK && !_run->TimedOut) {
        return;
    }
    if (_run->TimedOut) {
        std::string message = TimedOutMessage(TimeSpan::FromMilliseconds(
            std::chrono::duration<double, std::milli>(LuaWatchdog::Clock::now() - _run->Started).count()));
        if (!_run->StoppedAt.empty()) {
            message = ShownModText(_run->StoppedAt) + " " + message;
        }
        if (!_run->StoppedCompiling.empty()) {
            message += " while compiling " + ShownModText(_run->StoppedCompiling);
        }
        if ((_run->OutOfSharedTime && _sharedTimeLeft) || _run->OutOfSharedInstructions) {
            message += ": " + _sharedWhat;
        } else if (_run->OutOfAllowanceTime && _allowanceTime) {
            message += fmt::format(": the mod used all of the {} seconds it may use {}",
                                   std::chrono::duration<double>(*_allowanceTime).count(), _allowanceWhat);
        } else if (_run->OutOfAllowance && _allowance) {
            message += fmt::format(": the mod used all of the {} million instructions it may use {}",
                                   *_allowance / 1'000'000, _allowanceWhat);
        }
        throw ScriptTimeoutError(message, std::move(_run->CallStack));
    }
    if (_run->HostError) {
        std::rethrow_exception(_run->HostError);
    }
    if (status == LUA_ERRMEM || _run->MemoryExceeded) {
        throw LuaScriptError(
            fmt::format("{}{}Script ran out of memory in {}: mods may use {} MB", ShownModText(_run->StoppedAt),
                        _run->StoppedAt.empty() ? "" : " ", what, _options.MemoryLimit >> 20),
            {});
    }
    std::size_t length = 0;
    const char* message = lua_tolstring(_state, -1, &length);
    throw LuaScriptError(message ? ShownModText({message, length}) : "unknown error", std::move(_run->CallStack));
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
            CompileReader reader{luaCode, filename};
            if (lua_load(_state, CompileReader::Next, &reader, chunkName.c_str(), "t") != LUA_OK) {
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
    if (!_options.GetExternalFile) {
        throw ScriptError(fmt::format("{} cannot be required: this script has no files to require", filename));
    }
    LoadScript(_options.GetExternalFile(filename), filename);
}

bool LuaScript::CallFunctionIfExists(const std::string& name, const std::function<std::vector<LuaValue>()>& getArgs) {
    bool exists = false;
    // What the hook is handed belongs to this call alone, and is closed when it returns, however it ends.
    const auto scope = _options.HookArgumentsExpire ? std::make_shared<HookScope>(HookScope{name}) : nullptr;
    const LambdaDisposal close([&] {
        if (scope) {
            scope->Open = false;
        }
    });
    RunProtected(
        [&] {
            PushGlobals(_state);
            lua_pushlstring(_state, name.data(), name.size());
            lua_rawget(_state, -2);
            exists = lua_type(_state, -1) == LUA_TFUNCTION && !lua_iscfunction(_state, -1);
            if (!exists) {
                return;
            }
            std::size_t count = 0;
            {
                const CreationScope hookScope(_state, scope);
                const std::vector<LuaValue> args = getArgs ? getArgs() : std::vector<LuaValue>();
                luaL_checkstack(_state, static_cast<int>(args.size()) + 1, "too many arguments");
                for (const LuaValue& arg : args) {
                    Push(arg);
                }
                count = args.size();
            }
            lua_call(_state, static_cast<int>(count), 0);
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
            lua_pushlstring(_state, name.data(), name.size());
            lua_rawget(_state, -2);
            value = Read(-1);
        },
        "a global");
    return value;
}

void LuaScript::Push(const LuaValue& value) {
    // A table is made with all that it holds at once, so the work of its keys that fall together is charged before
    // any of it is done.
    if (const auto* map = std::get_if<std::shared_ptr<const HostMap>>(&value); map && *map && _run->Active) {
        std::int64_t left = std::max<std::int64_t>(0, _options.InstructionLimit - _run->Used);
        if (_allowance) {
            left = std::min(left, std::max<std::int64_t>(0, *_allowance - _allowanceUsed));
        }
        Charge(CollisionWork(**map, left));
    }
    PushValue(value);
}

void LuaScript::PushValue(const LuaValue& value) {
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
                        Charge(1);
                        PushValue(key);
                        if (lua_isnil(state, -1) || (lua_type(state, -1) == LUA_TNUMBER &&
                                                     lua_tonumber(state, -1) != lua_tonumber(state, -1))) {
                            lua_pop(state, 1);
                            continue;
                        }
                        PushValue(entry);
                        lua_rawset(state, -3);
                    }
                }
            } else if constexpr (std::is_same_v<T, LuaFunction> || std::is_same_v<T, LuaHandle>) {
                if (!held.Ref || !held.Ref->PushInto(state)) {
                    throw ScriptError("A value of another script, or of one that has ended, cannot be used here");
                }
            } else if constexpr (std::is_same_v<T, HostFunctionPtr>) {
                NewUserdata(state, ScopedFunction{held, _creationScope, _creationLease});
                lua_pushcclosure(state, CallHostFunction, 1);
            } else if constexpr (std::is_same_v<T, LuaGlobalPlaceholder>) {
                PushGlobals(state);
                lua_pushlstring(state, held.GlobalName.data(), held.GlobalName.size());
                lua_rawget(state, -2);
                lua_remove(state, -2);
            }
        },
        value);
}

/// What the host may still spend on copying one value out of Lua: the mod's memory cap, less what its interpreter
/// holds. It is measured while copying, so that a table which shares its subtables never multiplies past it.
struct LuaScript::ReadBudget {
    std::size_t Bytes;

    void Spend(std::size_t bytes, std::size_t limit) {
        if (bytes > Bytes) {
            throw ScriptError(fmt::format(
                "The value is too large for the game to take: copying it would take more than the {} MB that the "
                "game copies of a mod's value (a table that holds one subtable many times is copied as many times)",
                std::min(limit, kMostCopiedBytes) >> 20));
        }
        Bytes -= bytes;
    }
};

LuaValue LuaScript::Read(int index) {
    const std::size_t used = _interpreter->Memory.Used;
    ReadBudget budget{std::min(kMostCopiedBytes, _options.MemoryLimit > used ? _options.MemoryLimit - used : 0)};
    return Read(index, budget);
}

LuaValue LuaScript::Read(int index, ReadBudget& budget) {
    switch (lua_type(_state, index)) {
        case LUA_TNONE:
        case LUA_TNIL: return {};
        case LUA_TBOOLEAN: return lua_toboolean(_state, index) != 0;
        case LUA_TNUMBER: return static_cast<double>(lua_tonumber(_state, index));
        case LUA_TSTRING: {
            std::size_t length = 0;
            const char* text = lua_tolstring(_state, index, &length);
            budget.Spend(length, _options.MemoryLimit);
            return std::string(text, length);
        }
        case LUA_TFUNCTION: return LuaFunction{LuaRef::Make(_state, index, _alive)};
        case LUA_TTABLE: {
            std::vector<const void*> path;
            return ReadTable(lua_absindex(_state, index), 1, path, budget);
        }
        default: return LuaHandle{LuaRef::Make(_state, index, _alive)};
    }
}

LuaValue LuaScript::ReadTable(int index, int depth, std::vector<const void*>& path, ReadBudget& budget) {
    if (depth > ModTable::kMaxDepth) {
        throw ScriptError(fmt::format("Tables cannot be nested more than {} deep", ModTable::kMaxDepth));
    }
    const void* identity = lua_topointer(_state, index);
    if (std::ranges::find(path, identity) != path.end()) {
        throw ScriptError("A table cannot contain itself");
    }
    path.push_back(identity);
    luaL_checkstack(_state, 6, "tables nested too deep");
    auto map = std::make_shared<HostMap>();
    if (const ProxyCallbacks* view = DictionaryView(_state, index)) {
        // A view holds nothing of its own: it is read for what it shows, so that one written back as it was read
        // changes nothing.
        CheckLease(view->Lease);
        const CreationScope scope(_state, view->Scope, view->Lease);
        const Step step = view->Iterate();
        LuaValue previous;
        while (const auto entry = step(previous)) {
            Charge(1 + TextWork(kCopiedEntryBytes));
            budget.Spend(kCopiedEntryBytes, _options.MemoryLimit);
            // Each entry is read as the mod would see it in the view.
            Push(entry->first);
            Push(entry->second);
            LuaValue key = lua_istable(_state, -2) ? ReadTable(lua_absindex(_state, -2), depth + 1, path, budget)
                                                   : Read(-2, budget);
            LuaValue value = lua_istable(_state, -1) ? ReadTable(lua_absindex(_state, -1), depth + 1, path, budget)
                                                     : Read(-1, budget);
            lua_pop(_state, 2);
            map->Add(std::move(key), std::move(value));
            previous = entry->first;
        }
        path.pop_back();
        SortByKey(*map);
        return std::shared_ptr<const HostMap>(std::move(map));
    }
    lua_pushnil(_state);
    while (lua_next(_state, index) != 0) {
        Charge(1 + TextWork(kCopiedEntryBytes));
        budget.Spend(kCopiedEntryBytes, _options.MemoryLimit);
        LuaValue key =
            lua_istable(_state, -2) ? ReadTable(lua_absindex(_state, -2), depth + 1, path, budget) : Read(-2, budget);
        LuaValue value =
            lua_istable(_state, -1) ? ReadTable(lua_absindex(_state, -1), depth + 1, path, budget) : Read(-1, budget);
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
        NewUserdata(_state, ProxyCallbacks{std::move(getter), std::move(setter), std::move(iterator), _creationScope,
                                           _creationLease, ProxyHold(*this, proxyID)});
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
        // The host never calls what a mod may replace: no code of the mod runs while a proxy is made, so nothing
        // that the host is walking to make it can change under its feet.
        lua_pushvalue(_state, metatable);
        lua_setmetatable(_state, -2);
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
        real->Lease = _creationLease;
        _proxyObjects.emplace(*proxyID, std::move(*real));
    }
    return proxy;
}

void LuaScript::HoldHostMemory(std::size_t bytes) {
    MemoryAccount& account = _interpreter->Memory;
    if (account.Used + bytes > account.Limit && _run->Active) {
        // Proxies that the mod has dropped still hold their share until they are collected.
        Charge(kFullCollectionCharge);
        lua_gc(_state, LUA_GCCOLLECT, 0);
    }
    if (account.Used + bytes > account.Limit) {
        LuaScriptAccess::NoteWhereStopped(*this);
        _run->MemoryExceeded = true;
        throw std::bad_alloc();
    }
    account.Used += bytes;
}

void LuaScript::ReleaseHostMemory(std::size_t bytes) {
    MemoryAccount& account = _interpreter->Memory;
    account.Used -= std::min(account.Used, bytes);
}

void CheckLease(const std::shared_ptr<const ProxyLease>& lease) {
    for (const ProxyLease* at = lease.get(); at; at = at->Outer.get()) {
        if (at->Container->Replaced) {
            throw ScriptError(
                "This object was taken from a dictionary or list that has since been replaced, and can "
                "no longer be used: take it again from what replaced it");
        }
    }
}

LuaScript::Within::Within(LuaScript& script, const void* container) : _script(script) {
    std::weak_ptr<ContainerMark>& known = script._containers[container];
    std::shared_ptr<ContainerMark> mark = known.lock();
    if (!mark || mark->Replaced) {
        mark = std::make_shared<ContainerMark>();
        known = mark;
    }
    // Marks that no proxy holds any more are dropped once there are as many again as when last looked.
    if (script._containers.size() > script._containersPruneAt) {
        std::erase_if(script._containers, [](const auto& entry) { return entry.second.expired(); });
        script._containersPruneAt = std::max<std::size_t>(64, script._containers.size() * 2);
    }
    _previous = std::exchange(script._creationLease,
                              std::make_shared<const ProxyLease>(ProxyLease{std::move(mark), script._creationLease}));
}

LuaScript::Within::~Within() {
    _script._creationLease = std::move(_previous);
}

void LuaScript::ContainerReplaced(const void* container) {
    const auto found = _containers.find(container);
    if (found == _containers.end()) {
        return;
    }
    if (const std::shared_ptr<ContainerMark> mark = found->second.lock()) {
        mark->Replaced = true;
    }
    _containers.erase(found);
}

void LuaScript::ForgetProxy(int proxyID) {
    _proxyObjects.erase(proxyID);
}

std::string ShownModText(std::string_view text, bool keepLines) {
    return ShownLiterally(text, keepLines);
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
    CheckLease(entry->Lease);
    return entry;
}

void LuaScript::FreezeChildrenOfProxies() {
    for (auto it = _proxyObjects.begin(); it != _proxyObjects.end(); ++it) {
        it->second.ChildrenReadOnly = true;
    }
}

bool LuaScript::IsChildrenReadOnly(int proxyID) const {
    const ProxyEntry* entry = FindProxy(_proxyObjects, proxyID);
    return !entry || entry->ChildrenReadOnly;
}

const ProxyEntry* LuaScript::FindProxy(const std::unordered_map<int, ProxyEntry>& entries, int id) {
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

// The interpreter calls this wherever it lays a table out anew, in place of its own, which it calls in turn
// (cmake/lua_host_archive.cmake).
struct Table;
extern "C" void QuorvelLuaResizeTable(lua_State* state, Table* table, int arraySize, int hashSize);
void luaH_resize(lua_State* state, Table* table, int arraySize, int hashSize);

void luaH_resize(lua_State* state, Table* table, int arraySize, int hashSize) {
    quorvel::mods::BeforeRehash(state, table, arraySize, hashSize);
    QuorvelLuaResizeTable(state, table, arraySize, hashSize);
}
