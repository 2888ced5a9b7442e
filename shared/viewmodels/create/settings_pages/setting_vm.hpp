#pragma once

#include <functional>
#include <optional>

#include "shared/model/settings/create_mode.hpp"
#include "shared/viewmodels/facades/scene_stack_vm.hpp"

namespace quorvel {

class CreateSettingInfo;
class GameTemplate;

enum class SettingVMVisibility {
    Visible,
    /// The player may not use it; the screen gathers such settings in one collapsed row.
    Hidden,
    /// A hidden setting that the player opened: shown, not changeable.
    Locked
};

/// The base of the view-model of one setting of a settings page. The screen's control binds to it through the kind's
/// `InitVMI`, then `InitSettingVMI`.
class SettingVM {
public:
    using SetVisibilityFn = std::function<void(SettingVMVisibility, bool applicable)>;

    explicit SettingVM(const CreateSettingInfo& createInfo) : CreateInfo(&createInfo) {}
    virtual ~SettingVM() = default;
    SettingVM(const SettingVM&) = delete;
    SettingVM& operator=(const SettingVM&) = delete;

    const CreateSettingInfo* CreateInfo;
    SettingVMVisibility Visibility = SettingVMVisibility::Visible;
    std::optional<CreateMode> Mode;

    /// Shows the first problem when `showAlerts`, and writes a valid value into `settings` at once.
    virtual bool ValidateAndSubmit(StackRef stack, GameTemplate& settings, bool showAlerts);
    virtual void Populate(const GameTemplate& settings) = 0;
    virtual bool NeedsAsynchronousValidateAndSubmit() const { return false; }
    virtual void AsynchronousValidateAndSubmit(StackRef stack, GameTemplate& settings, bool showAlerts,
                                               std::function<void(bool)> cont);

    void SetVisibility(SettingVMVisibility vis);
    void SetApplicable(bool app);
    void InitSettingVMI(SetVisibilityFn setVis, CreateMode mode);
    /// Throws until the screen has bound it.
    bool Applicable() const { return _app.value(); }

private:
    std::optional<bool> _app;
    SetVisibilityFn _setVisibility;
};

}  // namespace quorvel
