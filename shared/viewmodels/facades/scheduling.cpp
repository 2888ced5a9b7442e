/*
 * Keeps the timer, thread and drawing hooks in one Scheduler in RunState and forwards each request
 * to its hook. The two namespaces are set up separately, and only the drawing hook may be left
 * out.
 */
#include "shared/viewmodels/facades/scheduling.hpp"

#include "shared/foundation/core/run_state.hpp"

namespace quorvel {
namespace {

struct Scheduler {
    TimerVM::Hook Delay;
    std::function<void(Action)> RunOnUI;
    std::function<void(Action)> RunOnWorker;
    std::function<void(Action)> WhileDrawing;
};

}  // namespace

void TimerVM::Init(Hook doDelay) {
    RunState<Scheduler>().Delay = std::move(doDelay);
}

bool TimerVM::IsInited() {
    return RunState<Scheduler>().Delay != nullptr;
}

void TimerVM::Delay(std::string name, int milliseconds, Action action) {
    RunState<Scheduler>().Delay(std::move(name), milliseconds, std::move(action));
}

void ThreadingVM::Init(std::function<void(Action)> runOnUI, std::function<void(Action)> runOnWorker) {
    RunState<Scheduler>().RunOnUI = std::move(runOnUI);
    RunState<Scheduler>().RunOnWorker = std::move(runOnWorker);
}

void ThreadingVM::InitWhileDrawing(std::function<void(Action)> whileDrawing) {
    RunState<Scheduler>().WhileDrawing = std::move(whileDrawing);
}

void ThreadingVM::RunWhileDrawing(Action action) {
    // Without a hook the action runs right here, before the call returns, so a caller must not
    // count on it being deferred.
    if (const auto& whileDrawing = RunState<Scheduler>().WhileDrawing) {
        return whileDrawing(std::move(action));
    }
    action();
}

void ThreadingVM::RunWhileNextFrameDraws(Action action) {
    // The lambda is mutable because the captured action would otherwise be const, and std::move
    // would then copy it.
    RunOnUIThread([action = std::move(action)]() mutable { RunWhileDrawing(std::move(action)); });
}

void ThreadingVM::RunOnUIThread(Action action) {
    RunState<Scheduler>().RunOnUI(std::move(action));
}

void ThreadingVM::RunOnWorkerThread(Action action) {
    RunState<Scheduler>().RunOnWorker(std::move(action));
}

}  // namespace quorvel
