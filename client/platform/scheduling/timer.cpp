#include "client/platform/scheduling/timer.hpp"

#include <map>
#include <mutex>
#include <vector>

#include "client/platform/scheduling/routines.hpp"
#include "engine/platform/main_thread.hpp"
#include "engine/services/thread_pool.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/viewmodels/session/error_handler_vm.hpp"

namespace quorvel {
namespace {

class TimerTable {
public:
    /// The time due, then a serial number, so that timers due together fire in the order they were made.
    using Turn = std::pair<TimeSpan, std::uint64_t>;

    struct Entry {
        std::string Key;
        Action Callback;
    };

    void Add(std::string_view name, int milliseconds, Action action) {
        const TimeSpan due = TimeZk::Monotonic() + TimeSpan::FromMilliseconds(std::max(0, milliseconds));
        const std::lock_guard lock(_mutex);
        ++_serial;
        _entries[{due, _serial}] = {fmt::format("{}_{}_{}", name, milliseconds, _serial), std::move(action)};
    }

    std::vector<Turn> DueBy(TimeSpan now) {
        const std::lock_guard lock(_mutex);
        std::vector<Turn> due;
        for (auto next = _entries.begin(); next != _entries.end() && next->first.first <= now; ++next) {
            due.push_back(next->first);
        }
        return due;
    }

    std::optional<TimeSpan> Soonest() {
        const std::lock_guard lock(_mutex);
        return _entries.empty() ? std::nullopt : std::optional(_entries.begin()->first.first);
    }

    std::optional<Entry> Take(const Turn& turn) {
        const std::lock_guard lock(_mutex);
        auto node = _entries.extract(turn);
        return node ? std::optional(std::move(node.mapped())) : std::nullopt;
    }

    /// The caller destroys them outside the lock, since what a callback holds may set a timer as it goes.
    std::map<Turn, Entry> TakeAll() {
        const std::lock_guard lock(_mutex);
        return std::exchange(_entries, {});
    }

private:
    std::mutex _mutex;
    std::map<Turn, Entry> _entries;
    std::uint64_t _serial = 0;
};

struct Workers {
    engine::ThreadPool Pool;
};

}  // namespace

void Timer::Init() {
    // Made now, on the main thread, so that other threads only ever find it.
    RunState<TimerTable>();
    TimerVM::Init(DoDelay);
}

void Timer::DoDelay(std::string name, int milliseconds, Action action) {
    RunState<TimerTable>().Add(name, milliseconds, std::move(action));
    // A resting frame loop learns of the timer when it wakes.
    engine::MainThread::Post({});
}

void Timer::Update() {
    auto& table = RunState<TimerTable>();
    for (const TimerTable::Turn& turn : table.DueBy(TimeZk::Monotonic())) {
        if (const auto timer = table.Take(turn)) {
            ErrorHandlerVM::SetMarker1(timer->Key);
            timer->Callback();
        }
    }
}

void Timer::Reset() {
    RunState<TimerTable>().TakeAll();
}

void Threading::Init() {
    // The pool is made last so that it ends first: a worker that is finishing may still hand work back.
    ThreadingVM::Init(RunOnUI, RunOnWorker);
    ThreadingVM::InitWhileDrawing(engine::MainThread::WhileDrawing);
    RunState<TimerTable>();
    RunState<Workers>();
}

void Threading::RunOnUI(Action action) {
    engine::MainThread::Post(std::move(action));
}

void Threading::RunOnWorker(Action action) {
    RunState<Workers>().Pool.Run([action = std::move(action)] {
        try {
            action();
        } catch (const std::exception& error) {
            LoggingVM::Log("Threading.RunOnWorker", error.what());
        }
    });
}

void Threading::UpdateUI() {
    while (engine::MainThread::HasPosted()) {
        engine::MainThread::RunPosted();
    }
}

TimeSpan UntilScheduledWork() {
    const TimeSpan now = TimeZk::Monotonic();
    std::optional<TimeSpan> soonest = MyCoroutines::NextStepIn();
    if (const std::optional<TimeSpan> timer = RunState<TimerTable>().Soonest()) {
        soonest = std::min(soonest.value_or(TimeSpan::MaxValue), std::max(TimeSpan::Zero, *timer - now));
    }
    return engine::MainThread::HasPosted() ? TimeSpan::Zero : soonest.value_or(TimeSpan::MaxValue);
}

void RunScheduledWork() {
    Timer::Update();
    MyCoroutines::Update();
    Threading::UpdateUI();
}

}  // namespace quorvel
