#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "client/screens/create/settings/custom_scenario_setting.hpp"
#include "client/ui/navigation/screen.hpp"

namespace quorvel {

class CreateVM;
class CustomizeSettingsScreenVM;
class SettingVM;
enum class CreateSettingInfoCategory;

/// The page of one category of settings: a control for each setting of the category, filled from the settings being
/// built, and on submit every setting checked and written back.
class CustomizeSettingsScene final : public Screen {
public:
    /// Without `launchScenarioEditor` the custom scenario cannot be edited on the page.
    CustomizeSettingsScene(StackRef stack, CreateVM& create, CreateSettingInfoCategory category,
                           std::function<void()> postSave, LaunchScenarioEditorFn launchScenarioEditor = {});
    ~CustomizeSettingsScene() override;

    engine::ButtonRef SubmitBtn;
    engine::ButtonRef CancelBtn;
    engine::ObjectRef MainContainer;
    engine::ObjectRef HiddenRow;
    engine::LabelRef HiddenText;
    engine::ButtonRef ShowHiddenBtn;

    static std::string HeaderOf(CreateSettingInfoCategory category);

    /// The settings that have a control on the page, in the table's order.
    const std::vector<SettingVM*>& Settings() const { return _settings; }
    void SubmitClicked();
    /// The control of one setting on this page. A kind of setting that no page shows is a mistake in the table of
    /// settings, and throws.
    engine::Object& CreateSettingControl(SettingVM& setting);

private:
    void Build() override;
    void PopulateHiddenRow(const std::vector<SettingVM*>& hidden);
    /// Once for each setting shown although the player has not unlocked it. The lock stands above the control, and is
    /// shown exactly while the control is.
    engine::Object& ApplyLockOverlay(engine::Object& control, const SettingVM& setting);
    /// The site's page of what each level opens, named to the signed-in player by a link for that page alone.
    static void OpenUnlockables(StackRef stack, const std::string& page);

    CreateVM& _create;
    CreateSettingInfoCategory _category;
    std::function<void()> _postSave;
    LaunchScenarioEditorFn _launchScenarioEditor;
    std::unique_ptr<CustomizeSettingsScreenVM> _vm;
    std::vector<SettingVM*> _settings;
    /// The lock above each locked setting's control, by the control.
    std::map<const engine::Object*, engine::ObjectRef> _lockOverlays;
};

}  // namespace quorvel
