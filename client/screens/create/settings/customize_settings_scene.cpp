#include "client/screens/create/settings/customize_settings_scene.hpp"

#include <fmt/format.h>

#include "client/screens/create/settings/boot_simplifier_setting.hpp"
#include "client/screens/create/settings/card_settings_control.hpp"
#include "client/screens/create/settings/custom_scenario_setting.hpp"
#include "client/screens/create/settings/distribution_setting.hpp"
#include "client/screens/create/settings/mods_setting.hpp"
#include "client/screens/create/settings/overridden_bonuses_setting.hpp"
#include "client/screens/create/settings/prerequisites_setting.hpp"
#include "client/screens/create/settings/setting_controls.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/text.hpp"
#include "engine/canvas/canvas.hpp"
#include "engine/input/selectable.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/enum_names.hpp"
#include "shared/model/game/game_texts.hpp"
#include "shared/viewmodels/create/create_vm.hpp"
#include "shared/viewmodels/create/settings_pages/boot_simplifier_vm.hpp"
#include "shared/viewmodels/create/settings_pages/card_settings.hpp"
#include "shared/viewmodels/create/settings_pages/customize_settings_screen_vm.hpp"
#include "shared/viewmodels/create/settings_pages/distribution_settings.hpp"
#include "shared/viewmodels/create/settings_pages/generic_settings.hpp"
#include "shared/viewmodels/create/settings_pages/special_settings.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"

namespace quorvel {

using namespace engine;

namespace {

/// From clear to thick, which is not the order of their numbers.
constexpr std::array kFogLevels = {GameFogLevel::NoFog,       GameFogLevel::LightFog,  GameFogLevel::Foggy,
                                   GameFogLevel::ModerateFog, GameFogLevel::VeryFoggy, GameFogLevel::ExtremeFog};

std::optional<std::string> Wiki(const std::string& page) {
    return page.empty() ? std::nullopt : std::optional(page);
}

template <class T, class... Args>
T& Make(Object& container, Args&&... args) {
    return CreateView<T>(&container, std::forward<Args>(args)...);
}

/// A locked or inapplicable setting stays in sight, but cannot be changed.
void SetChangeable(Object& control, bool changeable) {
    for (Selectable* each : control.GetAllInChildren<Selectable>()) {
        each->SetInteractable(changeable);
    }
}

}  // namespace

std::string CustomizeSettingsScene::HeaderOf(CreateSettingInfoCategory category) {
    switch (category) {
        case CreateSettingInfoCategory::InitialDistribution: return "Initial Territory Distribution";
        case CreateSettingInfoCategory::Army: return "Army Settings";
        case CreateSettingInfoCategory::Card: return "Card Settings";
        case CreateSettingInfoCategory::OpenSeats: return "Open Seat Prerequisites";
        case CreateSettingInfoCategory::BootSurrender: return "Boot & Surrender Settings";
        case CreateSettingInfoCategory::Mods: return "Mod Settings";
        default: Assert::Fail("Category " + EnumName(category));
    }
}

CustomizeSettingsScene::CustomizeSettingsScene(StackRef stack, CreateVM& create, CreateSettingInfoCategory category,
                                               std::function<void()> postSave,
                                               LaunchScenarioEditorFn launchScenarioEditor)
    : Screen(std::move(stack), HeaderOf(category)),
      _create(create),
      _category(category),
      _postSave(std::move(postSave)),
      _launchScenarioEditor(std::move(launchScenarioEditor)) {}

CustomizeSettingsScene::~CustomizeSettingsScene() = default;

void CustomizeSettingsScene::Build() {
    ScreenPage(CardPanel().Gap(Theme::kSectionGap).As(MainContainer),
               CardPanel(Row(Paragraph(HiddenText, "").Grow(), SecondaryButton(ShowHiddenBtn, "Show them").Small())
                             .Gap(Theme::kItemGap))
                   .As(HiddenRow),
               Footer(GhostButton(CancelBtn, "Cancel").Cancels(), PrimaryButton(SubmitBtn, "Submit").Default()));
    _vm = std::make_unique<CustomizeSettingsScreenVM>(_create);
    std::vector<SettingVM*> hidden;
    for (SettingVM* setting : _vm->CreatePage(_category)) {
        Object* control = CreateSettingControl(*setting);
        if (!control) {
            continue;
        }
        _settings.push_back(setting);
        setting->InitSettingVMI(
            [this, setting, handle = ObjectRef(*control)](SettingVMVisibility visibility, bool applicable) {
                if (handle) {
                    if (visibility == SettingVMVisibility::Locked) {
                        ApplyLockOverlay(*handle, *setting);
                    }
                    // A setting that does not apply, such as the distribution mode under a custom scenario, is
                    // out of sight.
                    handle->SetActive(visibility != SettingVMVisibility::Hidden && applicable);
                    SetChangeable(*handle, visibility == SettingVMVisibility::Visible);
                }
            },
            _create.Mode);
        if (setting->Visibility == SettingVMVisibility::Hidden) {
            hidden.push_back(setting);
        }
    }
    for (SettingVM* setting : _settings) {
        setting->Populate(*_create.BuildingSettings);
    }
    PopulateHiddenRow(hidden);
    CancelBtn->Clicked.Add([this] { Close(); });
    SubmitBtn->Clicked.Add([this] { SubmitClicked(); });
}

Object* CustomizeSettingsScene::CreateSettingControl(SettingVM& setting) {
    Object& container = *MainContainer;
    const StackRef stack = Stack();
    if (auto* vm = dynamic_cast<CheckBoxSettingVM*>(&setting)) {
        auto& control = Make<CheckBoxSetting>(container, stack, vm->Label, Wiki(vm->WikiLink), vm->ChangedOpt());
        vm->InitVMI([&control] { return control.GetState(); }, [&control](bool on) { control.SetState(on); });
        return &control.Owner();
    }
    if (auto* vm = dynamic_cast<SliderSettingVM*>(&setting)) {
        auto& control = Make<SliderSetting>(
            container, stack, SliderRange<int>{vm->Label, vm->Minimum, vm->Maximum, vm->DefaultSliderValue},
            Wiki(vm->WikiLink));
        vm->InitVMI([&control] { return control.GetState(); }, [&control](int value) { control.SetState(value); },
                    [&control](bool showAlerts) { return control.Validate(showAlerts); });
        return &control.Owner();
    }
    if (auto* vm = dynamic_cast<CheckBoxAndSliderVM*>(&setting)) {
        auto& control = Make<CheckBoxAndSliderSetting>(
            container, stack, vm->CheckLabel,
            SliderRange<int>{vm->SliderLabel, vm->Minimum, vm->Maximum, vm->DefaultSliderValue}, Wiki(vm->WikiLink));
        vm->InitVMI([&control] { return control.GetState(); },
                    [&control](std::optional<int> value) { control.SetState(value); },
                    [&control](StackRef, bool showAlerts) { return control.Validate(showAlerts); });
        return &control.Owner();
    }
    if (auto* vm = dynamic_cast<FloatingCheckBoxAndSliderVM*>(&setting)) {
        auto& control = Make<FloatingCheckBoxAndSliderSetting>(
            container, stack, setting.CreateInfo->Name, vm->CheckLabel,
            SliderRange<double>{vm->SliderLabel, vm->Minimum, vm->Maximum, vm->DefaultSliderValue}, Wiki(vm->WikiLink));
        vm->InitVMI(
            [&control]() -> std::optional<float> {
                const std::optional<double> value = control.GetState();
                return value ? std::optional(static_cast<float>(*value)) : std::nullopt;
            },
            [&control](std::optional<float> value) {
                control.SetState(value ? std::optional<double>(*value) : std::nullopt);
            },
            [&control](StackRef, bool showAlerts) { return control.Validate(showAlerts); });
        return &control.Owner();
    }
    if (auto* vm = dynamic_cast<DropDownSettingVM*>(&setting)) {
        auto& control = Make<DropDownSetting>(container, stack, vm->Label, vm->Options(), Wiki(vm->WikiLink));
        vm->InitVMI([&control] { return control.GetState(); }, [&control](int index) { control.SetState(index); });
        return &control.Owner();
    }
    if (auto* vm = dynamic_cast<RadioButtonSettingVM*>(&setting)) {
        auto& control =
            Make<RadioButtonSetting>(container, stack, setting.CreateInfo->Name, vm->Labels(), vm->ChangedOpt());
        vm->InitVMI([&control] { return control.GetState(); }, [&control](int index) { control.SetState(index); });
        return &control.Owner();
    }
    if (auto* vm = dynamic_cast<FogSettingVM*>(&setting)) {
        std::vector<std::string> labels;
        for (GameFogLevel level : kFogLevels) {
            labels.push_back(ZkUtility::ToFriendlyStringGameFogLevel(level));
        }
        auto& control = Make<RadioButtonSetting>(container, stack, setting.CreateInfo->Name, labels);
        for (std::size_t i = 0; i < kFogLevels.size(); ++i) {
            control.Buttons[i]->SetInteractable(FogSettingVM::CanUseFogLevel(kFogLevels[i]));
        }
        if (const std::string note = FogSettingVM::Note(); !note.empty()) {
            Node(Caption(note)).AddTo(control.Owner());
        }
        vm->InitVMI([&control] { return kFogLevels[static_cast<std::size_t>(control.GetState())]; },
                    [&control](GameFogLevel level) {
                        control.SetState(static_cast<int>(std::ranges::find(kFogLevels, level) - kFogLevels.begin()));
                    });
        return &control.Owner();
    }
    if (auto* vm = dynamic_cast<LuckModifierSettingVM*>(&setting)) {
        auto& control = Make<SliderSetting>(
            container, stack,
            SliderRange<int>{LuckModifierSettingVM::Label, 0, 100, LuckModifierSettingVM::DefaultSliderValue},
            LuckModifierSettingVM::WikiLink);
        vm->InitVMI([&control] { return control.GetState(); }, [&control](int value) { control.SetState(value); },
                    [&control](bool showAlerts) { return control.Validate(showAlerts); });
        return &control.Owner();
    }
    if (auto* vm = dynamic_cast<BonusArmySettingVM*>(&setting)) {
        // No extra armies is kept as 0, which the check box shows as off.
        auto& control = Make<CheckBoxAndSliderSetting>(
            container, stack, BonusArmySettingVM::CheckLabel,
            SliderRange<int>{"One extra army for every this many territories", BonusArmySettingVM::Minimum,
                             BonusArmySettingVM::Maximum, BonusArmySettingVM::DefaultSliderValue},
            BonusArmySettingVM::WikiLink);
        vm->InitVMI([&control] { return control.GetState().value_or(0); },
                    [&control](int value) { control.SetState(value > 0 ? std::optional(value) : std::nullopt); });
        return &control.Owner();
    }
    if (auto* vm = dynamic_cast<CommerceSettingVM*>(&setting)) {
        auto& control = Make<CommerceSetting>(container, stack);
        vm->InitVMI([&control] { return control.GetMultiplier(); }, [&control] { return control.GetCityBaseCost(); },
                    [&control](std::optional<int> multiplier, std::optional<int> cityCost) {
                        control.Set(multiplier, cityCost);
                    });
        return &control.Owner();
    }
    if (auto* vm = dynamic_cast<WastelandSettingVM*>(&setting)) {
        auto& control = Make<WastelandSetting>(container);
        vm->InitVMI([&control] { return control.GetNumWastelands(); },
                    [&control] { return control.GetWastelandSize(); },
                    [&control](int number, int size) { control.SetNumAndSize(number, size); });
        return &control.Owner();
    }
    if (auto* vm = dynamic_cast<DistributionSettingVM*>(&setting)) {
        auto& control = Make<DistributionSetting>(container);
        vm->InitVMI([&control] { return control.GetState(); },
                    [&control](DistributionIDType chosen, const DistributionSettingVM::Choices& choices,
                               const MapDetails&) { control.SetState(chosen, choices); });
        return &control.Owner();
    }
    if (auto* vm = dynamic_cast<CustomScenarioSettingVM*>(&setting)) {
        return &Make<CustomScenarioSetting>(container, stack, *vm, _launchScenarioEditor).Owner();
    }
    if (auto* vm = dynamic_cast<OverriddenBonusesSettingVM*>(&setting)) {
        auto& control = Make<OverriddenBonusesSetting>(container, stack);
        vm->InitVMI([&control] { return control.GetState(); },
                    [&control](const OverriddenBonusesSettingVM::Bonuses& overrides, const MapDetails& map) {
                        control.SetState(overrides, map);
                    },
                    [&control](StackRef on, bool showAlerts) { return control.ValidateBoxes(on, showAlerts); });
        return &control.Owner();
    }
    if (auto* vm = dynamic_cast<BootSimplifierVM*>(&setting)) {
        return &Make<BootSimplifierSetting>(container, *vm).Owner();
    }
    if (auto* vm = dynamic_cast<PrerequisitesSettingVM*>(&setting)) {
        return &Make<PrerequisitesSetting>(container, stack, *vm).Owner();
    }
    if (auto* vm = dynamic_cast<CardSettingsVM*>(&setting)) {
        return &Make<CardSettings>(container, stack, *vm).Owner();
    }
    if (auto* vm = dynamic_cast<ModsSettingVM*>(&setting)) {
        return &Make<ModsSetting>(container, stack, *vm, _create.Mode == CreateMode::CustomSinglePlayerGame,
                                  GenericContainerOf(stack))
                    .Owner();
    }
    return nullptr;
}

void CustomizeSettingsScene::ApplyLockOverlay(Object& control, const SettingVM& setting) {
    if (control.Get<CanvasGroup>()) {
        return;
    }
    // Dimmed and out of use, under a button that says where such settings are unlocked.
    auto& dimmed = control.Add<CanvasGroup>();
    dimmed.SetAlpha(0.8f);
    dimmed.SetInteractable(false);
    ButtonRef unlock;
    const Node overlay = GhostButton(unlock, "Locked: " + setting.CreateInfo->Name).WithIcon("lock").Small();
    Row(overlay, Spacer()).Named("NoAccessOverlay").AddTo(*MainContainer).SetSiblingIndex(control.SiblingIndex());
    Utility::MakeLink(*unlock, Stack(), ConfigurationVM::Settings().HttpRoot + "Unlockables?RequireAuth=1");
}

void CustomizeSettingsScene::PopulateHiddenRow(const std::vector<SettingVM*>& hidden) {
    HiddenRow->SetActive(!hidden.empty());
    if (hidden.empty()) {
        return;
    }
    const bool one = hidden.size() == 1;
    HiddenText->SetText(fmt::format("{} setting{} hidden since you haven't unlocked {} yet.", hidden.size(),
                                    one ? " is" : "s are", one ? "it" : "them"));
    ShowHiddenBtn->SetText(one ? "Show it" : "Show them");
    ShowHiddenBtn->Clicked.Add([this, hidden] {
        for (SettingVM* setting : hidden) {
            setting->SetVisibility(SettingVMVisibility::Locked);
        }
        HiddenRow->SetActive(false);
    });
}

void CustomizeSettingsScene::SubmitClicked() {
    _vm->ValidateAndSubmitPage(_settings, true, Bind([this](bool passed) {
                                   if (!passed) {
                                       return;
                                   }
                                   if (_postSave) {
                                       _postSave();
                                   }
                                   Close();
                               }));
}

}  // namespace quorvel
