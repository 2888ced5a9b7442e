#pragma once

#include <functional>
#include <memory>

#include "client/screens/create/settings/setting_controls.hpp"

namespace quorvel {

class CustomScenarioSettingVM;
struct CustomScenario;

/// Opens the scenario editor on the map of the game being created, and hands it the scenario to start from; the
/// editor gives the saved one to the last argument.
using LaunchScenarioEditorFn =
    std::function<void(bool isAutomaticDistribution, bool isLevel, std::shared_ptr<const CustomScenario> initial,
                       std::function<void(const CustomScenario&)> saved)>;

/// The switch between a normal distribution and a custom scenario, with the button that opens the scenario's editor.
class CustomScenarioSetting final : public SettingControl {
public:
    CustomScenarioSetting(StackRef stack, CustomScenarioSettingVM& vm, LaunchScenarioEditorFn launchEditor);

    engine::ButtonRef NormalWikiBtn;
    engine::ToggleRef NormalDistributionToggle;
    engine::ToggleRef CustomScenarioToggle;
    engine::ObjectRef CustomScenarioContainer;
    engine::LabelRef ScenarioSummaryLabel;
    engine::ButtonRef LaunchCustomScenarioBtn;
    CustomScenarioSettingVM& VM;

    bool GetOnOff() const;
    void SetOnOff(bool on);
    std::shared_ptr<const CustomScenario> GetCustomScenario() const { return _scenario; }
    void SetCustomScenario(const CustomScenario& scenario);
    void LaunchCustomScenarioEditorClicked();

private:
    void Build() override;
    void Changed();

    LaunchScenarioEditorFn _launchEditor;
    std::shared_ptr<const CustomScenario> _scenario;
};

}  // namespace quorvel
