/*
 * Steps coroutines that pause by yielding what they wait for. Starting one stores it under a new
 * ID and takes its first step at once; each Update then offers every stored routine another step,
 * which Go takes only when the wait is over. The table of routines and the error handler belong to
 * the current run.
 */
#include "client/platform/scheduling/routines.hpp"

#include <cmath>
#include <map>
#include <vector>

#include <fmt/format.h>

#include "engine/scene/object.hpp"
#include "engine/scene/stage.hpp"
#include "engine/services/web_request.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/viewmodels/session/error_handler_vm.hpp"

namespace quorvel {
namespace {

using Container = std::optional<engine::Handle<const engine::Component>>;

// A started routine with its container and its present wait. No container at all means that
// nothing owns the routine, while a container whose handle is null means that the owner is gone.
class MyCoroutine {
public:
    MyCoroutine(Container container, Routine routine)
        : _container(std::move(container)), _routine(std::move(routine)) {}

    bool BelongsTo(const engine::Component& component) const { return _container && *_container == &component; }

    std::string ContainerName() const {
        if (!_container) {
            return "AppController";
        }
        return *_container ? (*_container)->Owner().Name() : "";
    }

    /// Takes a step if one is due. Returns whether the routine is over.
    bool Go() {
        // Comes before the handle is used below. A routine whose container is gone ends without
        // another step.
        if (_container && !*_container) {
            return true;
        }
        // A disabled container only holds the routine back. Its deadline is a point in time that
        // goes on approaching, so a pause that ran out meanwhile is over as soon as the container
        // is enabled.
        if ((_container && !(*_container)->IsActiveAndEnabled()) || IsWaiting()) {
            return false;
        }
        ErrorHandlerVM::SetMarker1(ContainerName());
        const std::optional<Routine::Wait> wait = _routine.Step();
        if (wait) {
            Await(*wait);
        }
        return !wait;
    }

    /// How soon the routine takes its next step on the clock's account; nothing while it waits on a request, on its
    /// container or on input, which an event ends.
    std::optional<TimeSpan> NextStepIn(TimeSpan now) const {
        if (_requestWaitingOn || _waitingForInput ||
            (_container && (!*_container || !(*_container)->IsActiveAndEnabled()))) {
            return std::nullopt;
        }
        // With a deadline at 5.0 seconds, 4.2 gives 0.8 and 5.5 gives zero. No deadline also gives
        // zero, as the step is due at the next Update.
        return _waitingUntil ? std::max(TimeSpan::Zero, *_waitingUntil - now) : TimeSpan::Zero;
    }

private:
    // Waiting for input does not count here: such a routine steps at the next Update, and only
    // NextStepIn treats it differently.
    bool IsWaiting() const {
        return (_waitingUntil && TimeZk::Monotonic() < *_waitingUntil) ||
               (_requestWaitingOn && !_requestWaitingOn->IsDone());
    }

    // Sets all three kinds of wait each time, so nothing of the previous one lingers.
    void Await(const Routine::Wait& wait) {
        const auto* pause = std::get_if<WaitFor>(&wait);
        const auto* request = std::get_if<std::shared_ptr<engine::WebCall>>(&wait);
        if (pause) {
            const TimeSpan now = TimeZk::Monotonic();
            _waitingUntil = pause->OnTheSecond ? WholeSecondBefore(now, pause->Span) : now + pause->Span;
        } else {
            _waitingUntil.reset();
        }
        _requestWaitingOn = request ? *request : nullptr;
        _waitingForInput = std::holds_alternative<NextFrameWithInput>(wait);
    }

    Container _container;
    Routine _routine;
    std::optional<TimeSpan> _waitingUntil;
    std::shared_ptr<engine::WebCall> _requestWaitingOn;
    bool _waitingForInput = false;
};

struct Runner {
    /// Shared with the step that is running, so that a routine that is stopped meanwhile is freed after it.
    std::map<int, std::shared_ptr<MyCoroutine>> Active;
    int LastID = 0;
    MyCoroutines::ErrorHandler OnError;
};

/// Call inside a catch block.
void ReportFailure(const MyCoroutine& routine, const std::exception& error) {
    if (const auto& handler = RunState<Runner>().OnError) {
        handler(fmt::format("MyCoroutine_{}: {}", routine.ContainerName(), error.what()), std::current_exception());
    } else {
        // Passes on the exception now being handled; a bare throw outside a catch block would end
        // the program.
        engine::Stage::Current().Guard([] { throw; });
    }
}

void Run(int id) {
    const auto& active = RunState<Runner>().Active;
    const auto found = active.find(id);
    // A routine stepped earlier in the same Update may have stopped this one.
    if (found == active.end()) {
        return;
    }
    // This copy also lets ReportFailure read the routine after StopCo has taken it out of the
    // table.
    const std::shared_ptr<MyCoroutine> routine = found->second;
    try {
        if (routine->Go()) {
            MyCoroutines::StopCo(id);
        }
    } catch (const std::exception& error) {
        MyCoroutines::StopCo(id);
        ReportFailure(*routine, error);
    }
}

// The routine may already be over when its ID is returned, if it ended or failed before its first
// wait.
int Start(Container container, Routine routine) {
    Runner& runner = RunState<Runner>();
    const int id = ++runner.LastID;
    runner.Active[id] = std::make_shared<MyCoroutine>(std::move(container), std::move(routine));
    Run(id);
    return id;
}

// The IDs are collected first because stepping or stopping routines changes the map, which would
// upset a loop over it.
std::vector<int> IDsWhere(const auto& matches) {
    std::vector<int> ids;
    for (const auto& [id, routine] : RunState<Runner>().Active) {
        if (matches(*routine)) {
            ids.push_back(id);
        }
    }
    return ids;
}

}  // namespace

Routine::~Routine() {
    if (_frame) {
        _frame.destroy();
    }
}

std::optional<Routine::Wait> Routine::Step() {
    _frame.resume();
    // The error kept in the promise is thrown again here so that it reaches Run; otherwise a
    // failed routine would look like one that ended normally. Run drops the routine in both cases,
    // since a finished frame must not be resumed.
    if (const std::exception_ptr error = _frame.promise().Error) {
        std::rethrow_exception(error);
    }
    return _frame.done() ? std::nullopt : std::optional(std::move(_frame.promise().Yielded));
}

void MyCoroutines::SetErrorHandler(ErrorHandler handler) {
    RunState<Runner>().OnError = std::move(handler);
}

int MyCoroutines::StartCo(const engine::Component& container, Routine routine) {
    return Start(engine::Handle<const engine::Component>(container), std::move(routine));
}

int MyCoroutines::StartCo(Routine routine) {
    return Start(std::nullopt, std::move(routine));
}

void MyCoroutines::StopCo(int id) {
    // Taken out before it is freed, because freeing a routine's locals may stop others.
    const auto stopped = RunState<Runner>().Active.extract(id);
}

void MyCoroutines::StopAllCo(const engine::Component& container) {
    for (const int id : IDsWhere([&](const MyCoroutine& routine) { return routine.BelongsTo(container); })) {
        StopCo(id);
    }
}

bool MyCoroutines::IsRunning(int id) {
    return RunState<Runner>().Active.contains(id);
}

// At 10.3 with a span of 1, the sum 11.301 is cut to 11 and the result is 10.999. At 10.9995 the
// added millisecond gives 12.0005 and so 11.999; without it the cut would give 11, and the routine
// would step again almost at once. A short span can give a time already past, which means no wait.
TimeSpan WholeSecondBefore(TimeSpan now, TimeSpan span) {
    // A clock that moves in steps such as sixtieths of a second lands on a whole second only to within rounding, so
    // each second counts from a millisecond before it.
    constexpr double kRounding = 0.001;
    return TimeSpan::FromSeconds(std::floor((now + span).TotalSeconds() + kRounding) - kRounding);
}

// Returns nothing when there are no routines or none of them waits on the clock alone.
std::optional<TimeSpan> MyCoroutines::NextStepIn() {
    const TimeSpan now = TimeZk::Monotonic();
    std::optional<TimeSpan> soonest;
    for (const auto& [id, routine] : RunState<Runner>().Active) {
        if (const std::optional<TimeSpan> next = routine->NextStepIn(now); next && (!soonest || *next < *soonest)) {
            soonest = next;
        }
    }
    return soonest;
}

// Goes through the routines in the order they were started. One that is started during this pass
// is not in the list, having had its first step in Start.
void MyCoroutines::Update() {
    for (const int id : IDsWhere([](const MyCoroutine&) { return true; })) {
        Run(id);
    }
}

}  // namespace quorvel
