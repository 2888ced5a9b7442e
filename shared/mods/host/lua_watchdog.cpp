#include "shared/mods/host/lua_watchdog.hpp"

#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include <lua.hpp>

namespace quorvel::mods {
namespace {

/// The flag of the run that this thread is in, which the interpreter's comparisons of texts look at.
thread_local std::atomic<bool>* t_watchedRunPassed = nullptr;
/// Comparisons shorter than this cost less than the look at the flag would save.
constexpr std::size_t kLongComparison = 256;

class Watcher {
public:
    struct Entry {
        lua_State* State;
        LuaWatchdog::Clock::time_point Deadline;
        std::atomic<bool>* Passed;
        LuaWatchdog::Hook Hook;
        bool Fired = false;
    };

    static Watcher& Instance() {
        static Watcher watcher;
        return watcher;
    }

    std::uint64_t Add(Entry entry) {
        const std::lock_guard lock(_mutex);
        if (!_thread.joinable()) {
            _thread = std::thread([this] { Run(); });
        }
        const std::uint64_t ticket = ++_lastTicket;
        _entries.emplace(ticket, entry);
        _changed.notify_one();
        return ticket;
    }

    /// Once this returns, the run's interpreter is never touched again from here.
    void Remove(std::uint64_t ticket) {
        const std::lock_guard lock(_mutex);
        _entries.erase(ticket);
    }

    ~Watcher() {
        {
            const std::lock_guard lock(_mutex);
            _stopping = true;
            _changed.notify_one();
        }
        if (_thread.joinable()) {
            _thread.join();
        }
    }

private:
    Watcher() = default;

    void Run() {
        std::unique_lock lock(_mutex);
        while (!_stopping) {
            std::optional<LuaWatchdog::Clock::time_point> next;
            const auto now = LuaWatchdog::Clock::now();
            for (auto& [ticket, entry] : _entries) {
                if (entry.Fired) {
                    continue;
                }
                if (entry.Deadline <= now) {
                    entry.Passed->store(true);
                    // The interpreter reads its hook at every instruction: the run stops at its next one.
                    lua_sethook(entry.State, entry.Hook, LUA_MASKCOUNT | LUA_MASKCALL | LUA_MASKRET, 1);
                    entry.Fired = true;
                } else if (!next || entry.Deadline < *next) {
                    next = entry.Deadline;
                }
            }
            if (next) {
                _changed.wait_until(lock, *next);
            } else {
                _changed.wait(lock);
            }
        }
    }

    std::mutex _mutex;
    std::condition_variable _changed;
    std::map<std::uint64_t, Entry> _entries;
    std::uint64_t _lastTicket = 0;
    bool _stopping = false;
    std::thread _thread;
};

}  // namespace

LuaWatchdog::Watch::Watch(lua_State* state, Clock::time_point deadline, std::atomic<bool>& passed, Hook hook)
    : _ticket(Watcher::Instance().Add({state, deadline, &passed, hook})),
      _outer(std::exchange(t_watchedRunPassed, &passed)) {}

LuaWatchdog::Watch::~Watch() {
    Watcher::Instance().Remove(_ticket);
    t_watchedRunPassed = _outer;
}

}  // namespace quorvel::mods

// The interpreter's archive calls this in place of memcmp (cmake/lua_host_archive.cmake), to see whether two long texts
// are equal or where one is found in another. Once the run's deadline has passed, a long comparison answers at once
// that the texts differ: the run ends at its next instruction, and whatever that instruction made is thrown away with
// it, since a mod cannot catch the error.
extern "C" int QuorvelLuaMemcmp(const void* a, const void* b, std::size_t bytes) {
    using quorvel::mods::kLongComparison;
    using quorvel::mods::t_watchedRunPassed;
    if (bytes >= kLongComparison && t_watchedRunPassed && t_watchedRunPassed->load(std::memory_order_relaxed)) {
        return 1;
    }
    return std::memcmp(a, b, bytes);
}
