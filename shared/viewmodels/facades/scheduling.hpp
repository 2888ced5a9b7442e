#pragma once

#include <functional>
#include <string>

namespace quorvel {

using Action = std::function<void()>;

namespace TimerVM {

using Hook = std::function<void(std::string name, int milliseconds, Action)>;

void Init(Hook doDelay);
bool IsInited();

/// Runs the action once, on the main thread, no sooner than the next pass of the main loop. The name labels the timer
/// in error reports; one that contains "-DontPauseTests" is not waited for by automated tests.
void Delay(std::string name, int milliseconds, Action action);

}  // namespace TimerVM

namespace ThreadingVM {

void Init(std::function<void(Action)> runOnUI, std::function<void(Action)> runOnWorker);

void InitWhileDrawing(std::function<void(Action)> whileDrawing);
/// Main thread only. Runs the action later in the current frame, while the graphics driver draws it and before it is
/// shown, so that work that waits on the disk overlaps the drawing. Outside a frame, or without a frame loop, at once.
void RunWhileDrawing(Action action);
/// The same in the next frame, from outside a frame too: for what asks about the graphics device, which the first
/// frame makes ready, so that it does not hold up what comes before that frame.
void RunWhileNextFrameDraws(Action action);

/// The one facade call that other threads may make.
void RunOnUIThread(Action action);
void RunOnWorkerThread(Action action);

}  // namespace ThreadingVM

}  // namespace quorvel
