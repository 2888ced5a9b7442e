/*
 * Holds a setting's visibility and applicability and passes both to the bound callback when either
 * is set; the two submit methods throw by default, so a subclass must override the one its flow
 * calls.
 */
#include "shared/viewmodels/create/settings_pages/setting_vm.hpp"

#include <stdexcept>

#include "shared/authority/setup/settings_table/create_setting_info.hpp"
#include "shared/foundation/core/assert.hpp"

namespace quorvel {

bool SettingVM::ValidateAndSubmit(StackRef, GameTemplate&, bool) {
    throw std::logic_error("ValidateAndSubmit is not implemented for " + CreateInfo->ID);
}

void SettingVM::AsynchronousValidateAndSubmit(StackRef, GameTemplate&, bool, std::function<void(bool)>) {
    throw std::logic_error("AsynchronousValidateAndSubmit is not implemented for " + CreateInfo->ID);
}

void SettingVM::SetVisibility(SettingVMVisibility vis) {
    // Kept even when no callback is bound yet; InitSettingVMI delivers it later.
    Visibility = vis;
    if (_setVisibility) {
        _setVisibility(Visibility, Applicable());
    }
}

void SettingVM::SetApplicable(bool app) {
    Assert::Fatal(!Mode || CreateInfo->AppliesTo(*Mode), "Does not apply to this mode");
    _app = app;
    if (_setVisibility) {
        _setVisibility(Visibility, Applicable());
    }
}

void SettingVM::InitSettingVMI(SetVisibilityFn setVis, CreateMode mode) {
    _setVisibility = std::move(setVis);
    // Must precede SetApplicable, whose assertion skips the mode check while Mode is empty.
    Mode = mode;
    SetApplicable(true);
    if (_setVisibility) {
        _setVisibility(Visibility, Applicable());
    }
}

}  // namespace quorvel
