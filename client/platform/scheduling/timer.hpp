#pragma once

#include <string>

#include "shared/foundation/time/time_span.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"

namespace quorvel {

/// One-shot timers on the monotonic clock. Everybody else reaches them through `TimerVM::Delay`.
namespace Timer {

void Init();
/// From any thread. Every call makes a new timer, whatever its name.
void DoDelay(std::string name, int milliseconds, Action action);
/// Fires the timers that are due, earliest first. If one throws, the others wait for the next call.
void Update();
/// Drops the pending timers without firing them.
void Reset();

}  // namespace Timer

/// Moves work between the main thread and workers, behind `ThreadingVM`.
namespace Threading {

void Init();
/// From any thread.
void RunOnUI(Action action);
/// From any thread. What the action throws is logged and goes no further.
void RunOnWorker(Action action);
/// Runs what is queued for the main thread, and whatever that queues in turn.
void UpdateUI();

}  // namespace Threading

/// The start of every frame: timers, then routines, then the main thread's queue.
void RunScheduledWork();
/// How soon some of that work is due; `TimeSpan::MaxValue` when none waits on the clock.
TimeSpan UntilScheduledWork();

}  // namespace quorvel
