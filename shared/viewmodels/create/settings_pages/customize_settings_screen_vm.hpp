#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "shared/authority/setup/settings_table/create_setting_info.hpp"
#include "shared/viewmodels/create/settings_pages/setting_vm.hpp"

namespace quorvel {

class CreateVM;

/// One page of settings while a game is created: the view-models of one category of the table, which of them the
/// player may see, and the check and write of the whole page. The page owns its view-models; settings that react to
/// each other find them through it.
class CustomizeSettingsScreenVM {
public:
    explicit CustomizeSettingsScreenVM(CreateVM& createVM) : _create(&createVM) {}

    /// In table order, with their visibility set. Rows whose kind of control this page cannot make yet are left out.
    std::vector<SettingVM*> CreatePage(CreateSettingInfoCategory category);
    void SetVisibility(const std::vector<SettingVM*>& settings) const;
    /// Writes the page into the settings being built; `cont(true)` when every setting passed.
    void ValidateAndSubmitPage(const std::vector<SettingVM*>& settingsArg, bool showAlerts,
                               std::function<void(bool)> cont);

    CreateVM& Create() const { return *_create; }
    /// The view-model of that row on this page, or null.
    SettingVM* Find(std::string_view id) const;

    /// Makes the view-model of a row, or null for a kind of control that is not offered yet.
    static std::unique_ptr<SettingVM> MakeSettingVM(const CreateSettingInfo& row, CustomizeSettingsScreenVM& page);

private:
    void AsynchronousStep(std::shared_ptr<std::vector<SettingVM*>> queue, bool showAlerts, bool ret,
                          std::function<void(bool)> cont);

    CreateVM* _create;
    std::vector<std::unique_ptr<SettingVM>> _settings;
};

}  // namespace quorvel
