/*
 * Holds the settings of the current run and answers questions that depend on them or on the
 * signed-in player. Init must come before Settings is called, while the flags can be read earlier
 * and are false by default.
 */
#include "shared/viewmodels/session/configuration_vm.hpp"

#include "shared/foundation/core/run_state.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel::ConfigurationVM {
namespace {

constexpr int kSignedOutColorIndex = 7;

struct State {
    std::optional<InitParameters> Settings;
    bool SkipRules = false;
    bool IsAutomatedTest = false;
    std::function<bool()> SaveMapsOnDiskOverride;
};

}  // namespace

// A second call replaces both values but leaves the test flag and the map override as they were.
void Init(InitParameters parameters, bool skipRules) {
    RunState<State>().Settings = std::move(parameters);
    RunState<State>().SkipRules = skipRules;
}

bool IsInited() {
    return RunState<State>().Settings.has_value();
}

// Returns the stored object itself, so changes made through the reference are seen by later
// callers.
InitParameters& Settings() {
    Assert::Fatal(IsInited(), "The configuration has not been set");
    return *RunState<State>().Settings;
}

bool SkipRules() {
    return RunState<State>().SkipRules;
}

bool HasServer() {
    // IsInited is tested first because Settings asserts on it.
    return IsInited() && !Settings().HttpRoot.empty();
}

void SetAutomatedTest(bool automated) {
    RunState<State>().IsAutomatedTest = automated;
}

bool IsAutomatedTest() {
    return RunState<State>().IsAutomatedTest;
}

void SetSaveMapsOnDiskOverride(std::function<bool()> saveMapsOnDisk) {
    RunState<State>().SaveMapsOnDiskOverride = std::move(saveMapsOnDisk);
}

bool SaveMapsOnDisk() {
    const auto& ask = RunState<State>().SaveMapsOnDiskOverride;
    // Without an override the answer is false; with one, it is asked anew on each call.
    return ask && ask();
}

bool ReceiveCardDialogEnabled() {
    // Signed-out players get the dialog, and the short circuit avoids reading a current player who
    // does not exist.
    return !SignIn::IsSignedIn() || SignIn::CurrentPlayer().EnableReceiveCardDialog;
}

int DefaultColorIndex() {
    const Player* player = SignIn::CurrentPlayerOpt();
    // The fallback also covers a signed-in player who has no default colour.
    return player && player->DefaultColor ? player->DefaultColor->Index : kSignedOutColorIndex;
}

}  // namespace quorvel::ConfigurationVM
