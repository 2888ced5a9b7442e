#pragma once

#include <chrono>
#include <functional>

/// The way back to the main thread. Every service delivers its results through here, so callbacks run inside the
/// frame loop and never inside the call that asked for them.
namespace quorvel::engine::MainThread {

/// From any thread. Wakes a sleeping loop.
void Post(std::function<void()> work);

/// Runs, in order, what had been posted when it was called. If one throws, the rest stay queued for the next call.
void RunPosted();
bool HasPosted();

/// Main thread only. Runs the work later in this frame, once its picture has been handed to the graphics driver and
/// before it is shown, so that waiting on the disk overlaps the drawing; or at the end of the frame, if it draws
/// nothing. Outside a frame, at once.
void WhileDrawing(std::function<void()> work);
/// The frame loop says when a frame begins and ends.
void SetInFrame(bool inFrame);
/// Runs what `WhileDrawing` queued, in order, and what that queues in turn. If one throws, the others still run, and
/// then the first failure is thrown.
void RunWhileDrawing();
bool HasWorkWhileDrawing();

/// Serves the system and the network. With nothing posted it sleeps until something happens, `timeout` at most.
void Wait(std::chrono::milliseconds timeout);

}  // namespace quorvel::engine::MainThread
