/*
 * Runs a gate over outgoing messages, with one `State` per run that every function here reads or
 * changes. `Start` takes the gate from Free to Pending or Active, `CanSendMessage` turns Pending
 * into Active as it lets one message out, and `Stop` frees it and has a timer send the queue
 * through `CallDisable`.
 */
#include "shared/viewmodels/messaging/message_blocker.hpp"

#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/time/clock.hpp"

namespace quorvel::MessageBlocker {
namespace {

constexpr std::string_view kArea = "MessageBlocker";
constexpr TimeSpan kTimeout = TimeSpan::FromSeconds(30);
constexpr int kRetryMilliseconds = 50;

// Pending and Active both count as engaged for `IsActive`, but only Active holds messages back.
enum class Phase { Free, Pending, Active };

struct State {
    Phase Current = Phase::Free;
    Stopwatch SinceStart;
    Action DisableCallback;

    std::string_view ActiveText() const { return LoggingVM::Bool(Current == Phase::Active); }
    std::string_view PendingText() const { return LoggingVM::Bool(Current == Phase::Pending); }
};

void CallDisable() {
    // A new `Start` may come between `Stop` and this call. The queue must then wait, so this tries
    // again every 50 ms until the gate is free.
    if (IsActive()) {
        TimerVM::Delay("MessageBlocker.CallDisable", kRetryMilliseconds, CallDisable);
        return;
    }
    LoggingVM::Log(kArea, "CallDisable()");
    if (const Action& sendQueued = RunState<State>().DisableCallback) {
        sendQueued();
    }
}

}  // namespace

void SetDisableCallback(Action sendQueued) {
    RunState<State>().DisableCallback = std::move(sendQueued);
}

bool Start(std::string_view sourceForLog, bool allowNextMessageThrough) {
    CheckTimeout();
    auto& state = RunState<State>();
    if (IsActive()) {
        LoggingVM::Log(kArea, "Start() returning false.  active={} pendingActive={} source={}", state.ActiveText(),
                       state.PendingText(), sourceForLog);
        return false;
    }
    state.Current = allowNextMessageThrough ? Phase::Pending : Phase::Active;
    state.SinceStart.Restart();
    LoggingVM::Log(kArea, "Start active={} pendingActive={} allowNext={} source={}", state.ActiveText(),
                   state.PendingText(), LoggingVM::Bool(allowNextMessageThrough), sourceForLog);
    return true;
}

void Stop() {
    auto& state = RunState<State>();
    LoggingVM::Log(kArea, "Stopping.  Active={} pendingActive={}", state.ActiveText(), state.PendingText());
    state.Current = Phase::Free;
    TimerVM::Delay("MessageBlocker.Stop", 0, CallDisable);
}

bool IsActive() {
    return RunState<State>().Current != Phase::Free;
}

bool CanSendMessage() {
    CheckTimeout();
    auto& state = RunState<State>();
    // Asking changes the state: after `Start` with `allowNextMessageThrough`, the first call
    // returns true and the second false.
    if (state.Current == Phase::Pending) {
        LoggingVM::Log(kArea, "Promoting from PendingActive to Active");
        state.Current = Phase::Active;
        return true;
    }
    return state.Current == Phase::Free;
}

bool CheckTimeout() {
    const auto& state = RunState<State>();
    // The clock runs from `Start`, not from the promotion to Active. A message let out after 20
    // seconds leaves about 10 for its reply.
    if (state.Current != Phase::Active || state.SinceStart.Elapsed() <= kTimeout) {
        return false;
    }
    LoggingVM::Log(kArea, "Stopping message blocker since {}s has elapsed", state.SinceStart.Elapsed().TotalSeconds());
    Stop();
    return true;
}

}  // namespace quorvel::MessageBlocker
