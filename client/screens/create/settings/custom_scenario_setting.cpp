/*
 * Lets the player choose between a normal distribution and a custom scenario, and keeps the
 * scenario that the editor returns. Whether the choice comes from a click or from SetOnOff, it
 * ends in Changed, which shows or hides the scenario's part and tells the view-model. The scenario
 * is held apart from the choice, so switching to a normal distribution does not discard it.
 */
#include "client/screens/create/settings/custom_scenario_setting.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/text.hpp"
#include "shared/foundation/text/phrases.hpp"
#include "shared/foundation/web/links.hpp"
#include "shared/model/settings/custom_scenario.hpp"
#include "shared/viewmodels/create/settings_pages/distribution_settings.hpp"

namespace quorvel {

using namespace engine;

CustomScenarioSetting::CustomScenarioSetting(StackRef stack, CustomScenarioSettingVM& vm,
                                             LaunchScenarioEditorFn launchEditor)
    : SettingControl(std::move(stack), "Custom Scenario"), VM(vm), _launchEditor(std::move(launchEditor)) {}

void CustomScenarioSetting::Build() {
    Content(Column(Subheading("Starting territories"),
                   RadioGroup(RadioButton(NormalDistributionToggle, "Normal Distribution",
                                          "Players pick or are given territories of the distribution mode"),
                              RadioButton(CustomScenarioToggle, "Custom Scenario",
                                          "You decide who starts where, with how many armies")),
                   Column(Caption(ScenarioSummaryLabel, ""),
                          Row(SecondaryButton(LaunchCustomScenarioBtn, "Launch Custom Scenario Builder")
                                  .WithIcon("edit_location_alt"),
                              Spacer()))
                       .Gap(Theme::kItemGap)
                       .Padding(Insets{.Left = Theme::kSectionGap})
                       .As(CustomScenarioContainer),
                   Wrap(GhostButton(NormalWikiBtn, "Normal Distribution").WithIcon("menu_book").Small(),
                        GhostButton(WikiBtn, "Custom Scenario").WithIcon("menu_book").Small()))
                .Gap(Theme::kItemGap));
    WireWikiButton();
    Utility::MakeLink(*NormalWikiBtn, _stack, ZkUtility::WikiURL("Normal Distribution", ""));
    // Picking one radio button turns the other off, and both report it; answering only the one
    // that goes on keeps a click to one call of Changed.
    NormalDistributionToggle->ValueChanged.Add([this](bool on) {
        if (on) {
            Changed();
        }
    });
    CustomScenarioToggle->ValueChanged.Add([this](bool on) {
        if (on) {
            Changed();
        }
    });
    LaunchCustomScenarioBtn->Clicked.Add([this] { LaunchCustomScenarioEditorClicked(); });
    VM.InitVMI([this] { return GetOnOff(); }, [this](bool on) { SetOnOff(on); }, [this] { return GetCustomScenario(); },
               [this](const CustomScenario& scenario) { SetCustomScenario(scenario); });
    ScenarioSummaryLabel->SetText("No scenario has been built yet.");
}

bool CustomScenarioSetting::GetOnOff() const {
    return CustomScenarioToggle->IsOn();
}

void CustomScenarioSetting::SetOnOff(bool on) {
    NormalDistributionToggle->SetIsOn(!on);
    CustomScenarioToggle->SetIsOn(on);
    // Called outright as well, because toggles that already stand as wanted have no change to
    // report. Changed can thus run more than once for one call and must bear repetition.
    Changed();
}

void CustomScenarioSetting::Changed() {
    const bool on = CustomScenarioToggle->IsOn();
    CustomScenarioContainer->SetActive(on);
    // An empty std::function throws when called, so it is tested first.
    if (VM.Changed) {
        VM.Changed(on);
    }
}

void CustomScenarioSetting::SetCustomScenario(const CustomScenario& scenario) {
    // The copy is constant and replaced whole, so an editor that still holds the former one sees
    // no change.
    _scenario = std::make_shared<const CustomScenario>(scenario);
    const std::vector<SlotType> slots = scenario.SlotsAvailable();
    if (slots.empty()) {
        ScenarioSummaryLabel->SetText("No scenario has been built yet.");
        return;
    }
    std::vector<std::string> letters;
    for (const SlotType slot : slots) {
        letters.push_back(SharedUtility::ToHumanLetters(slot.GetValue()));
    }
    // One slot gives "A scenario of 1 slot: " and its letters; three give "A scenario of 3 slots:
    // " with commas between them.
    ScenarioSummaryLabel->SetText(fmt::format("A scenario of {} slot{}: {}", slots.size(), slots.size() == 1 ? "" : "s",
                                              fmt::join(letters, ", ")));
}

void CustomScenarioSetting::LaunchCustomScenarioEditorClicked() {
    if (!_launchEditor) {
        return;
    }
    // _scenario is null until a scenario has been set. The callback holds a Handle and tests it,
    // so a scenario saved after this control is gone is dropped.
    _launchEditor(VM.IsAutomaticDistribution(), VM.IsLevel(), _scenario,
                  [handle = engine::Handle<CustomScenarioSetting>(*this)](const CustomScenario& saved) {
                      if (handle) {
                          handle->SetCustomScenario(saved);
                      }
                  });
}

}  // namespace quorvel
