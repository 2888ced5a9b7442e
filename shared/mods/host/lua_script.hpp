#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/errors/exception_report.hpp"
#include "shared/mods/host/lua_value.hpp"
#include "shared/mods/host/mod_token.hpp"

namespace quorvel::mods {

/// Lua code failed: it did not compile, raised an error, or was refused by the host. It is the mod's fault, and is
/// reported to its owner.
class LuaScriptError : public std::runtime_error, public ScriptErrorDetails {
public:
    LuaScriptError(std::string message, std::vector<std::string> callStack)
        : std::runtime_error(message), _callStack(std::move(callStack)) {}

    std::string DecoratedMessage() const override { return what(); }
    std::vector<std::string> CallStack() const override { return _callStack; }

private:
    std::vector<std::string> _callStack;
};

/// A run used up its instructions, or the mod its work for the turn. The run is abandoned.
class ScriptTimeoutError : public std::runtime_error {
public:
    explicit ScriptTimeoutError(const std::string& message, std::vector<std::string> callStack = {})
        : std::runtime_error(message), _callStack(std::move(callStack)) {}

    /// Where the run was when it was stopped.
    const std::vector<std::string>& CallStack() const { return _callStack; }

private:
    std::vector<std::string> _callStack;
};

/// The values handed to one hook call. Proxies reached from them, and its callbacks, may be changed or called only
/// while it is open: the objects behind them mean nothing to the game once the hook has returned.
struct HookScope {
    std::string Hook;
    bool Open = true;
};

/// A dictionary or list of the game's that proxies point into. A write that replaces it marks it, and every proxy
/// taken from it then refuses to be used: what it pointed at is gone.
struct ContainerMark {
    bool Replaced = false;
};

/// Where a proxy was taken from: the container it lies in, and what the proxy that handed it out lies in.
struct ProxyLease {
    std::shared_ptr<const ContainerMark> Container;
    std::shared_ptr<const ProxyLease> Outer;
};

/// Throws when anything that the proxy lies in has been replaced.
void CheckLease(const std::shared_ptr<const ProxyLease>& lease);

/// One object behind a proxy. The kind is checked whenever the object is taken back.
struct ProxyEntry {
    std::type_index Type;
    std::shared_ptr<void> Object;
    /// The kind as mods know it, for messages.
    std::string Kind;
    /// A read-write proxy whose children are to be read-only from now on.
    bool ChildrenReadOnly = false;
    std::shared_ptr<const ProxyLease> Lease;
};

struct LuaScriptOptions {
    std::function<void(const std::string& line)> LinePrinted;
    /// The source of a file that `require` asks for.
    std::function<std::string(const std::string& filename)> GetExternalFile;
    std::shared_ptr<ModToken> Token;
    std::int64_t InstructionLimit = 100'000'000;
    std::size_t MemoryLimit = std::size_t{256} << 20;
    /// Whether what a hook is handed, and what is reached from it, may be changed or called only while the hook
    /// runs: so on the server, whose hooks hand out objects of that moment. A client's dialog lives on after its hook.
    bool HookArgumentsExpire = false;
};

/// One sandboxed Lua interpreter, for one mod. It offers a fixed list of globals, loads source text only, stops a run
/// after a number of instructions or a memory budget, and keeps the objects behind the proxies it has handed out.
class LuaScript {
public:
    static constexpr int CancelClickIntercept = 303030;
    /// What a mod may print in one run and in the life of its script, in bytes, and the longest line, in UTF-16 units.
    static constexpr std::size_t PrintPerRun = 64 * 1024;
    static constexpr std::size_t PrintPerScript = 1024 * 1024;
    static constexpr int PrintLineLength = 2000;
    /// The most that the host copies of one value, or of one call's arguments: far more than stored data or any
    /// argument of the game needs.
    static constexpr std::size_t MostCopiedBytes = std::size_t{64} << 20;
    /// How many times longer the real-time limits are in a build with AddressSanitizer, whose checks make every step
    /// of the interpreter and of the host several times slower: there, as in a plain build, a mod's charges and caps
    /// end what they would end, and the clock only what nothing charges.
#if defined(__SANITIZE_ADDRESS__)
    static constexpr int RealTimeScale = 5;
#else
    static constexpr int RealTimeScale = 1;
#endif
    /// Real time after which a run is stopped whatever it has been charged: the last resort against work that no
    /// charge foresaw, such as the interpreter's own comparisons of long texts. A watchdog outside the interpreter
    /// stops it at its next instruction.
    static constexpr std::chrono::milliseconds WallClockGuard{3000 * RealTimeScale};

    explicit LuaScript(LuaScriptOptions options);
    ~LuaScript();
    LuaScript(const LuaScript&) = delete;
    LuaScript& operator=(const LuaScript&) = delete;
    /// Ends the interpreter. Proxies and functions of the script can no longer be used.
    void Dispose();

    /// Runs a file, unless it has already run to its end.
    LuaScript& LoadScript(std::string_view luaCode, const std::string& filename);
    /// Calls a global function, if there is one. `getArgs` is called only then, inside the run.
    bool CallFunctionIfExists(const std::string& name, const std::function<std::vector<LuaValue>()>& getArgs);
    /// Sets a global; "a.b" sets the key b of the table that the global a holds. Nil removes it.
    void RegisterGlobalObject(std::string_view name, const LuaValue& value);
    LuaValue GetGlobal(const std::string& name);

    /// Calls a Lua function under the same limits as a hook. Interpreter errors go to `error`.
    LuaValue Call(const LuaFunction& function, const std::vector<LuaValue>& args,
                  const std::function<void(const LuaScriptError&)>& error);

    using Getter = std::function<LuaValue(const std::string& key)>;
    using Setter = std::function<void(const std::optional<std::string>& key, const LuaValue& value)>;
    /// Gives the next pair after a key, or nothing at the end.
    using Step = std::function<std::optional<std::pair<LuaValue, LuaValue>>(const LuaValue& previousKey)>;
    using Iterator = std::function<Step()>;

    /// A proxy table. With an ID it holds the one raw entry "__proxyID" and records the object under it.
    LuaValue LuaMetatable(std::optional<int> proxyID, std::optional<ProxyEntry> real, Getter getter,
                          Setter setter = nullptr, Iterator iterator = nullptr);
    static int NewProxyID();
    /// The entry behind a proxy table that Lua handed back, or null for nil.
    const ProxyEntry* GetProxyEntry(const LuaValue& luaTable);
    /// Marks every read-write proxy made so far as handing out only read-only children.
    void FreezeChildrenOfProxies();
    bool IsChildrenReadOnly(int proxyID) const;

    /// While it lives, what the host hands out lies in `container`, inside whatever the proxy being read lies in.
    class Within {
    public:
        Within(LuaScript& script, const void* container);
        ~Within();
        Within(const Within&) = delete;
        Within& operator=(const Within&) = delete;

    private:
        LuaScript& _script;
        std::shared_ptr<const ProxyLease> _previous;
    };
    /// The container is about to be replaced: what proxies taken from it point at goes, and they can no longer be
    /// used.
    void ContainerReplaced(const void* container);

    ModToken& Token() {
        return *_token;
    }
    /// The imported values of a run's host calls are charged to its instructions.
    void Charge(std::int64_t instructions);
    /// A copy that the host makes for the mod, of the bytes that the copied record takes in its binary form, costs
    /// what making a text of that length costs.
    void ChargeCopy(std::size_t bytes);
    /// Counts what the host keeps for the mod beyond the run against its memory, until `ReleaseCopies`; past the
    /// mod's memory the run ends as out of memory.
    void HoldCopies(std::size_t bytes) {
        HoldHostMemory(bytes);
    }
    void ReleaseCopies(std::size_t bytes) {
        ReleaseHostMemory(bytes);
    }
    /// Bounds the instructions and the real time of every run from now on together, as well as each alone; nothing
    /// lifts the bound. The count starts again at each call.
    void SetAllowance(std::optional<std::int64_t> instructions, std::string what,
                      std::optional<std::chrono::milliseconds> time = std::nullopt);
    /// Bounds the instructions and the real time of every run from now on by what is left of what this script
    /// shares with others, which its caller counts with `SharedUsed`; nothing lifts the bound but another call.
    void SetSharedLeft(std::optional<std::int64_t> instructions,
                       std::optional<std::chrono::steady_clock::duration> time, std::string what);
    /// The instructions charged since the last `SetSharedLeft`.
    std::int64_t SharedUsed() const {
        return _sharedUsed;
    }
    std::int64_t InstructionLimit() const {
        return _options.InstructionLimit;
    }
    std::size_t MemoryLimit() const;
    lua_State* State() const {
        return _state;
    }

    /// A host value as an integer: numbers are truncated, anything else fails.
    static int ToInt(const LuaValue& value);

    /// Pushes a host value; a host map becomes a new table.
    void Push(const LuaValue& value);
    /// The value at a stack index in host form. Tables are read raw, and fail on cycles and on great depth.
    LuaValue Read(int index);

private:
    friend struct LuaScriptAccess;
    struct RunState;
    struct Interpreter;

    struct Calibration;
    void OpenSandbox();
    void CalibrateStrings();
    /// Charges work without raising an error; false once the budget is spent.
    bool ChargeQuietly(std::int64_t instructions);
    bool OverBudget() const;
    bool OverSharedBudget() const;
    std::string CurrentLine() const;
    /// Runs host code that touches the interpreter, under the limits, with Lua errors caught.
    void RunProtected(const std::function<void()>& body, std::string_view what);
    void Require(std::string_view name);
    void PrintLine(const std::string& line);
    /// Pushes a value that is part of one whose work has been charged.
    void PushValue(const LuaValue& value);
    struct ReadBudget;
    LuaValue Read(int index, ReadBudget& budget);
    LuaValue ReadTable(int index, int depth, std::vector<const void*>& path, ReadBudget& budget);
    static const ProxyEntry* FindProxy(const std::unordered_map<int, ProxyEntry>& entries, int id);
    /// Counts what the host keeps for the mod against its memory, collecting what the mod has dropped first when
    /// the cap is near; throws `std::bad_alloc` past it.
    void HoldHostMemory(std::size_t bytes);
    void ReleaseHostMemory(std::size_t bytes);
    void ForgetProxy(int proxyID);

    LuaScriptOptions _options;
    std::shared_ptr<ModToken> _token;
    lua_State* _state = nullptr;
    std::shared_ptr<bool> _alive;
    std::unique_ptr<RunState> _run;
    std::unique_ptr<Interpreter> _interpreter;
    std::function<void(std::int64_t)> _chargePatterns;
    std::optional<std::int64_t> _allowance;
    std::int64_t _allowanceUsed = 0;
    std::optional<std::chrono::milliseconds> _allowanceTime;
    std::chrono::steady_clock::duration _allowanceTimeUsed{};
    std::optional<std::int64_t> _sharedInstructionsLeft;
    std::int64_t _sharedUsed = 0;
    std::optional<std::chrono::steady_clock::duration> _sharedTimeLeft;
    std::string _sharedWhat;
    /// Raised by the watchdog once the outermost run's deadline has passed.
    std::atomic<bool> _deadlinePassed = false;
    /// The outermost run's deadline, while it runs.
    std::chrono::steady_clock::time_point _deadline{};
    std::string _allowanceWhat;
    std::size_t _printedByScript = 0;
    bool _printCut = false;
    std::shared_ptr<HookScope> _creationScope;
    /// What the proxies made now lie in, as `_creationScope` says which hook they belong to.
    std::shared_ptr<const ProxyLease> _creationLease;
    /// The mark of each container that proxies have been taken from while one of them still lives.
    std::unordered_map<const void*, std::weak_ptr<ContainerMark>> _containers;
    std::size_t _containersPruneAt = 64;
    HashSet<std::string> _scriptsLoaded;
    std::vector<std::string> _scriptsLoading;
    /// The objects behind the proxies that Lua can still reach: each leaves when its proxy is collected. Entries
    /// stay where they are while others come and go.
    std::unordered_map<int, ProxyEntry> _proxyObjects;
};

/// A mod's own text as the host shows it in a report or a log: one line, whatever it holds, with each control
/// character (line breaks, terminal escapes and the marks that turn the direction of text) written out as its code,
/// broken UTF-8 replaced, and cut at a length that a report takes. `keepLines` keeps line breaks and tabs, for what
/// a mod prints.
std::string ShownModText(std::string_view text, bool keepLines = false);

/// Makes a registry entry for an object of a checked kind.
template <class T>
ProxyEntry EntryOf(std::shared_ptr<T> object, std::string kind) {
    return ProxyEntry{typeid(std::remove_const_t<T>), std::const_pointer_cast<std::remove_const_t<T>>(object),
                      std::move(kind)};
}

}  // namespace quorvel::mods
