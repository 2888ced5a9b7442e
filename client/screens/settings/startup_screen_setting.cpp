/*
 * Keeps the choice as an integer in the player's own storage bucket and turns it into a yes or no
 * for the Idle mode. The stored choice is asked first; the hook held in the run state decides only
 * when that choice is Auto.
 */
#include "client/screens/settings/startup_screen_setting.hpp"

#include "shared/foundation/core/run_state.hpp"
#include "shared/viewmodels/storage/local_storage_vm.hpp"

namespace quorvel::StartupScreenSetting {
namespace {

struct State {
    std::function<bool()> KelvPlayerExists;
};

}  // namespace

StartupScreen Setting() {
    const auto stored = LocalStorageVM::PlayerSpecificBucket()->Get<std::int32_t>(kStorageKey);
    return stored ? static_cast<StartupScreen>(*stored) : StartupScreen::Auto;
}

void SetSetting(StartupScreen screen) {
    const auto bucket = LocalStorageVM::PlayerSpecificBucket();
    if (screen == StartupScreen::Auto) {
        bucket->DeleteValue(kStorageKey);
    } else {
        bucket->SetValue(kStorageKey, static_cast<std::int32_t>(screen));
    }
}

std::function<bool()>& KelvPlayerExists() {
    return RunState<State>().KelvPlayerExists;
}

bool StartKelv() {
    const StartupScreen setting = Setting();
    if (setting != StartupScreen::Auto) {
        return setting == StartupScreen::Kelv;
    }
    const auto& exists = KelvPlayerExists();
    // An unfilled std::function throws when called, so it is tested first.
    return exists && exists();
}

}  // namespace quorvel::StartupScreenSetting
