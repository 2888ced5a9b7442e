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

/// Serves the system and the network. With nothing posted it sleeps until something happens, `timeout` at most.
void Wait(std::chrono::milliseconds timeout);

}  // namespace quorvel::engine::MainThread
