/*
 * Hands out the run's single application state and measures idle time from the stopwatch that
 * player input restarts.
 */
#include "client/platform/application/app_state.hpp"

#include "shared/foundation/core/run_state.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"

namespace quorvel {

TimeSpan AppState::IdleFor() const {
    return ConfigurationVM::IsAutomatedTest() ? TimeSpan::Zero : SinceLastInput.Elapsed();
}

AppState& App() {
    return RunState<AppState>();
}

}  // namespace quorvel
