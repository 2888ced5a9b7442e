#pragma once

#include <utility>

namespace quorvel {

/// Destroys every `RunState`, newest first, so that the next use starts afresh. The application calls it on its way
/// out, and tests between one simulated run and the next.
void EndRun();

/// Has `EndRun` call the function once.
void AtEndOfRun(void (*cleanUp)());

/// The one `State` of this run of the application, made on first use. Whatever would otherwise be a mutable global
/// (a cache, an installed hook, the signed-in player) lives in one of these. Main thread only.
template <class State>
State& RunState() {
    static State* state = nullptr;
    if (!state) {
        state = new State();
        AtEndOfRun([] { delete std::exchange(state, nullptr); });
    }
    return *state;
}

}  // namespace quorvel
