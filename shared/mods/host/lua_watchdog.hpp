#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

struct lua_State;
struct lua_Debug;

namespace quorvel::mods {

/// Stops runs that pass their deadline from outside the interpreter. One thread for the process watches every run
/// that is going on; once a run's deadline has passed, it raises the run's flag and sets the interpreter's hook to
/// fire at the very next instruction, which the interpreter allows from any thread. The count hook alone looks at
/// the clock only every so many instructions, and one instruction of C work may take long.
///
/// One instruction may also compare long texts for long: a table whose long keys all fall into one slot is rehashed in
/// one, comparing each key with every other. Once its deadline has passed, a run's comparisons of long texts answer
/// at once (`QuorvelLuaMemcmp`), so that the instruction ends soon and the run with it.
///
/// Deadlines are on the real clock, whatever clock the game is shown: they guard the device's time, not the game's.
class LuaWatchdog {
public:
    using Clock = std::chrono::steady_clock;
    using Hook = void (*)(lua_State*, lua_Debug*);

    /// Watches one run for as long as it lives.
    class Watch {
    public:
        Watch(lua_State* state, Clock::time_point deadline, std::atomic<bool>& passed, Hook hook);
        ~Watch();
        Watch(const Watch&) = delete;
        Watch& operator=(const Watch&) = delete;

    private:
        std::uint64_t _ticket;
        /// The run that this one is nested in, on this thread.
        std::atomic<bool>* _outer;
    };
};

}  // namespace quorvel::mods
