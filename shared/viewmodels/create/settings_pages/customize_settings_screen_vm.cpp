/*
 * Builds one page of settings from the table and runs its check and write. `CreatePage` makes and
 * owns the view-models, then sets who may see them; `ValidateAndSubmitPage` runs the synchronous
 * settings in page order, then the asynchronous ones one at a time, and reports once through
 * `cont`.
 */
#include "shared/viewmodels/create/settings_pages/customize_settings_screen_vm.hpp"

#include <algorithm>

#include "shared/model/map/map_details.hpp"
#include "shared/viewmodels/caches/map_details_cache.hpp"
#include "shared/viewmodels/create/create_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {

std::vector<SettingVM*> CustomizeSettingsScreenVM::CreatePage(CreateSettingInfoCategory category) {
    // Destroys the view-models of the previous page, so pointers from an earlier `CreatePage` or
    // `Find` are dead after this.
    _settings.clear();
    std::vector<SettingVM*> page;
    for (const CreateSettingInfo& row : CreateSettingInfo::AllSettings()) {
        if (row.Category != category || !row.AppliesTo(_create->Mode)) {
            continue;
        }
        if (std::unique_ptr<SettingVM> vm = MakeSettingVM(row, *this)) {
            // The raw pointer is taken before the move empties `vm`; it stays valid as `_settings`
            // grows, because only the owning pointers are moved.
            page.push_back(vm.get());
            _settings.push_back(std::move(vm));
        }
    }
    SetVisibility(page);
    return page;
}

void CustomizeSettingsScreenVM::SetVisibility(const std::vector<SettingVM*>& settings) const {
    const Player* player = SignIn::CurrentPlayerOpt();
    // Stays false when nobody is signed in or the map has no family, and the map is looked up only
    // for a signed-in player.
    bool isMapCreator = false;
    if (player) {
        const auto map = MapDetailsCacheManager::GetSynchronous(_create->Settings().MapID);
        isMapCreator = map->FamilyForClient && map->FamilyForClient->CreatedBy == player->ID;
    }
    const HasAccessArgs args{.IsMapCreator = isMapCreator, .Mode = _create->Mode, .PlayerOpt = player};
    for (SettingVM* setting : settings) {
        setting->SetVisibility(setting->CreateInfo->SignedInPlayerHasAnyAccess(args) ? SettingVMVisibility::Visible
                                                                                     : SettingVMVisibility::Hidden);
    }
}

// With alerts the first failure ends the run, so the player sees one message. Without them the
// rest still run and write their values, and the result is false. Settings that passed before a
// failure stay written.
void CustomizeSettingsScreenVM::ValidateAndSubmitPage(const std::vector<SettingVM*>& settingsArg, bool showAlerts,
                                                      std::function<void(bool)> cont) {
    bool ret = true;
    auto queue = std::make_shared<std::vector<SettingVM*>>();
    for (SettingVM* setting : settingsArg) {
        if (!setting->Applicable() || setting->Visibility != SettingVMVisibility::Visible) {
            continue;  // The settings keep what they hold.
        }
        if (setting->NeedsAsynchronousValidateAndSubmit()) {
            queue->push_back(setting);
        } else if (!setting->ValidateAndSubmit(_create->Stack, _create->Settings(), showAlerts)) {
            if (showAlerts) {
                return cont(false);
            }
            ret = false;
        }
    }
    AsynchronousStep(std::move(queue), showAlerts, ret, std::move(cont));
}

void CustomizeSettingsScreenVM::AsynchronousStep(std::shared_ptr<std::vector<SettingVM*>> queue, bool showAlerts,
                                                 bool ret, std::function<void(bool)> cont) {
    if (queue->empty()) {
        return cont(ret);
    }
    SettingVM* next = queue->front();
    // Taken off before the call, since the callback continues with the same shared queue and would
    // otherwise run this setting again.
    queue->erase(queue->begin());
    next->AsynchronousValidateAndSubmit(_create->Stack, _create->Settings(), showAlerts,
                                        _create->Bind([this, queue, showAlerts, ret, cont](bool valid) {
                                            if (!valid && showAlerts) {
                                                return cont(false);
                                            }
                                            AsynchronousStep(queue, showAlerts, ret && valid, cont);
                                        }));
}

// A linear search over this page only; a row of another category gives null.
SettingVM* CustomizeSettingsScreenVM::Find(std::string_view id) const {
    const auto found =
        std::ranges::find_if(_settings, [&](const auto& setting) { return setting->CreateInfo->ID == id; });
    return found == _settings.end() ? nullptr : found->get();
}

}  // namespace quorvel
