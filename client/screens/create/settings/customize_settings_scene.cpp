/*
 * Builds the page for one category of game settings, fills it from the settings being built and
 * submits it. Build asks the screen view-model for the category's settings, and the registry in
 * ControlRows turns each into a control tied to its view-model. A callback per setting shows,
 * hides or locks the control, and Populate runs once all controls stand. Locked settings get a
 * button that leads to the web page of unlockables, and hidden ones are counted in a row that can
 * bring them into sight. Submit validates the page, and only a pass closes it.
 */
#include "client/screens/create/settings/customize_settings_scene.hpp"

#include <functional>
#include <vector>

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
#include "client/ui/utility/links.hpp"
#include "client/ui/utility/text.hpp"
#include "engine/canvas/canvas.hpp"
#include "engine/input/selectable.hpp"
#include "engine/services/browser.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/enum_names.hpp"
#include "shared/foundation/numbers/numeric.hpp"
#include "shared/foundation/web/links.hpp"
#include "shared/model/game/game_texts.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/protocol/requests/account_requests.hpp"
#include "shared/viewmodels/create/create_vm.hpp"
#include "shared/viewmodels/create/settings_pages/boot_simplifier_vm.hpp"
#include "shared/viewmodels/create/settings_pages/card_settings.hpp"
#include "shared/viewmodels/create/settings_pages/customize_settings_screen_vm.hpp"
#include "shared/viewmodels/create/settings_pages/distribution_settings.hpp"
#include "shared/viewmodels/create/settings_pages/generic_settings.hpp"
#include "shared/viewmodels/create/settings_pages/special_settings.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {

using namespace engine;

namespace {

// A view-model without a page has an empty string, while the controls expect no value at all, so
// the one is turned into the other.
std::optional<std::string> Wiki(const std::string& page) {
    return page.empty() ? std::nullopt : std::optional(page);
}

template <class T, class... Args>
T& Make(Object& container, Args&&... args) {
    return CreateView<T>(&container, std::forward<Args>(args)...);
}

/// A locked or inapplicable setting stays in sight, but cannot be changed.
void SetChangeable(Object& control, bool changeable) {
    // The state is written to each selectable under the control, over whatever state the control
    // had given it.
    for (Selectable* each : control.GetAllInChildren<Selectable>()) {
        each->SetInteractable(changeable);
    }
}

/// What a control is made with: the page that holds it and what the scene lends it.
struct ControlContext {
    // These references are borrowed for the length of one row call. A control that needs the
    // launcher for longer takes its own copy, as CustomScenarioSetting does.
    Object& Container;
    StackRef Stack;
    CreateVM& Create;
    const LaunchScenarioEditorFn& LaunchScenarioEditor;
};

/// A row of the registry from a kind of setting view-model to the control that shows it. Null for a setting of
/// another kind.
using ControlRow = std::function<Object*(const ControlContext&, SettingVM&)>;

template <class VM, class MakeControl>
ControlRow ControlFor(MakeControl make) {
    // A dynamic_cast also accepts classes derived from VM, and the first match wins, so a row for
    // a derived view-model has to stand before the row for its base.
    return [make](const ControlContext& at, SettingVM& setting) -> Object* {
        auto* vm = dynamic_cast<VM*>(&setting);
        return vm ? &make(at, *vm) : nullptr;
    };
}

/// The first row that takes a setting makes its control.
const std::vector<ControlRow>& ControlRows() {
    // Built on the first call and shared by all later pages, so a row may keep nothing of a page:
    // what it needs comes in through ControlContext.
    static const std::vector<ControlRow> rows = {
        ControlFor<CheckBoxSettingVM>([](const ControlContext& at, CheckBoxSettingVM& vm) -> Object& {
            // control is a reference to the view itself, so lambdas that capture it by reference
            // stay valid after this function returns, for as long as the view lives. The other
            // rows that call InitVMI here rely on the same.
            auto& control = Make<CheckBoxSetting>(at.Container, at.Stack, vm.Label, Wiki(vm.WikiLink), vm.ChangedOpt());
            vm.InitVMI([&control] { return control.GetState(); }, [&control](bool on) { control.SetState(on); });
            return control.Owner();
        }),
        ControlFor<SliderSettingVM>([](const ControlContext& at, SliderSettingVM& vm) -> Object& {
            auto& control = Make<SliderSetting>(
                at.Container, at.Stack, SliderRange<int>{vm.Label, vm.Minimum, vm.Maximum, vm.DefaultSliderValue},
                Wiki(vm.WikiLink));
            vm.InitVMI([&control] { return control.GetState(); }, [&control](int value) { control.SetState(value); },
                       [&control](bool showAlerts) { return control.Validate(showAlerts); });
            return control.Owner();
        }),
        ControlFor<CheckBoxAndSliderVM>([](const ControlContext& at, CheckBoxAndSliderVM& vm) -> Object& {
            auto& control = Make<CheckBoxAndSliderSetting>(
                at.Container, at.Stack, vm.CheckLabel,
                SliderRange<int>{vm.SliderLabel, vm.Minimum, vm.Maximum, vm.DefaultSliderValue}, Wiki(vm.WikiLink));
            vm.InitVMI([&control] { return control.GetState(); },
                       [&control](std::optional<int> value) { control.SetState(value); },
                       [&control](StackRef, bool showAlerts) { return control.Validate(showAlerts); });
            return control.Owner();
        }),
        ControlFor<FloatingCheckBoxAndSliderVM>([](const ControlContext& at,
                                                   FloatingCheckBoxAndSliderVM& vm) -> Object& {
            auto& control = Make<FloatingCheckBoxAndSliderSetting>(
                at.Container, at.Stack, vm.CreateInfo->Name, vm.CheckLabel,
                SliderRange<double>{vm.SliderLabel, vm.Minimum, vm.Maximum, vm.DefaultSliderValue}, Wiki(vm.WikiLink));
            // The view-model keeps a float and the control works in double, so the value is
            // converted on the way out and on the way in.
            vm.InitVMI([&control] { return SharedUtility::ToFloat(control.GetState()); },
                       [&control](std::optional<float> value) { control.SetState(SharedUtility::ToDouble(value)); },
                       [&control](StackRef, bool showAlerts) { return control.Validate(showAlerts); });
            return control.Owner();
        }),
        ControlFor<DropDownSettingVM>([](const ControlContext& at, DropDownSettingVM& vm) -> Object& {
            auto& control = Make<DropDownSetting>(at.Container, at.Stack, vm.Label, vm.Options(), Wiki(vm.WikiLink));
            vm.InitVMI([&control] { return control.GetState(); }, [&control](int index) { control.SetState(index); });
            return control.Owner();
        }),
        ControlFor<RadioButtonSettingVM>([](const ControlContext& at, RadioButtonSettingVM& vm) -> Object& {
            auto& control =
                Make<RadioButtonSetting>(at.Container, at.Stack, vm.CreateInfo->Name, vm.Labels(), vm.ChangedOpt());
            vm.InitVMI([&control] { return control.GetState(); }, [&control](int index) { control.SetState(index); });
            return control.Owner();
        }),
        ControlFor<FogSettingVM>([](const ControlContext& at, FogSettingVM& vm) -> Object& {
            auto& control = Make<FogSetting>(at.Container, at.Stack);
            vm.InitVMI([&control] { return control.GetState(); },
                       [&control](GameFogLevel level) { control.SetState(level); });
            return control.Owner();
        }),
        ControlFor<LuckModifierSettingVM>([](const ControlContext& at, LuckModifierSettingVM& vm) -> Object& {
            auto& control = Make<SliderSetting>(
                at.Container, at.Stack,
                SliderRange<int>{LuckModifierSettingVM::Label, 0, 100, LuckModifierSettingVM::DefaultSliderValue},
                LuckModifierSettingVM::WikiLink);
            vm.InitVMI([&control] { return control.GetState(); }, [&control](int value) { control.SetState(value); },
                       [&control](bool showAlerts) { return control.Validate(showAlerts); });
            return control.Owner();
        }),
        ControlFor<BonusArmySettingVM>([](const ControlContext& at, BonusArmySettingVM& vm) -> Object& {
            // No extra armies is kept as 0, which the check box shows as off.
            auto& control = Make<CheckBoxAndSliderSetting>(
                at.Container, at.Stack, BonusArmySettingVM::CheckLabel,
                SliderRange<int>{"One extra army for every this many territories", BonusArmySettingVM::Minimum,
                                 BonusArmySettingVM::Maximum, BonusArmySettingVM::DefaultSliderValue},
                BonusArmySettingVM::WikiLink);
            // This view-model takes a plain int with no empty state, so off is read as 0, and a
            // fill of 0 or less switches the check box off. A fill of 5 is passed on as an
            // optional that holds 5.
            vm.InitVMI([&control] { return control.GetState().value_or(0); },
                       [&control](int value) { control.SetState(value > 0 ? std::optional(value) : std::nullopt); });
            return control.Owner();
        }),
        ControlFor<CommerceSettingVM>([](const ControlContext& at, CommerceSettingVM& vm) -> Object& {
            auto& control = Make<CommerceSetting>(at.Container, at.Stack);
            vm.InitVMI([&control] { return control.GetMultiplier(); }, [&control] { return control.GetCityBaseCost(); },
                       [&control](std::optional<int> multiplier, std::optional<int> cityCost) {
                           control.Set(multiplier, cityCost);
                       });
            return control.Owner();
        }),
        ControlFor<WastelandSettingVM>([](const ControlContext& at, WastelandSettingVM& vm) -> Object& {
            auto& control = Make<WastelandSetting>(at.Container, at.Stack);
            vm.InitVMI([&control] { return control.GetNumWastelands(); },
                       [&control] { return control.GetWastelandSize(); },
                       [&control](int number, int size) { control.SetNumAndSize(number, size); });
            return control.Owner();
        }),
        ControlFor<DistributionSettingVM>([](const ControlContext& at, DistributionSettingVM& vm) -> Object& {
            auto& control = Make<DistributionSetting>(at.Container, at.Stack);
            // The control is given the map's ID and vision revision instead of the map, so this
            // row does not make it depend on the MapDetails object.
            vm.InitVMI(
                [&control] { return control.GetState(); },
                [&control](DistributionIDType chosen, const DistributionSettingVM::Choices& choices,
                           const MapDetails& map) { control.SetState(chosen, choices, map.ID, map.VisionRevision); });
            return control.Owner();
        }),
        ControlFor<CustomScenarioSettingVM>([](const ControlContext& at, CustomScenarioSettingVM& vm) -> Object& {
            // This control takes the view-model and calls InitVMI in its own Build, as
            // CardSettings does, so nothing is left to wire here.
            return Make<CustomScenarioSetting>(at.Container, at.Stack, vm, at.LaunchScenarioEditor).Owner();
        }),
        ControlFor<OverriddenBonusesSettingVM>([](const ControlContext& at, OverriddenBonusesSettingVM& vm) -> Object& {
            auto& control = Make<OverriddenBonusesSetting>(at.Container, at.Stack);
            vm.InitVMI([&control] { return control.GetState(); },
                       [&control](const OverriddenBonusesSettingVM::Bonuses& overrides, const MapDetails& map) {
                           control.SetState(overrides, map);
                       },
                       [&control](StackRef on, bool showAlerts) { return control.ValidateBoxes(on, showAlerts); });
            return control.Owner();
        }),
        ControlFor<BootSimplifierVM>([](const ControlContext& at, BootSimplifierVM& vm) -> Object& {
            return Make<BootSimplifierSetting>(at.Container, vm).Owner();
        }),
        ControlFor<PrerequisitesSettingVM>([](const ControlContext& at, PrerequisitesSettingVM& vm) -> Object& {
            return Make<PrerequisitesSetting>(at.Container, at.Stack, vm).Owner();
        }),
        ControlFor<CardSettingsVM>([](const ControlContext& at, CardSettingsVM& vm) -> Object& {
            return Make<CardSettings>(at.Container, at.Stack, vm).Owner();
        }),
        ControlFor<ModsSettingVM>([](const ControlContext& at, ModsSettingVM& vm) -> Object& {
            return Make<ModsSetting>(at.Container, at.Stack, vm, at.Create.Mode == CreateMode::CustomSinglePlayerGame,
                                     GenericContainerOf(at.Stack))
                .Owner();
        }),
    };
    return rows;
}

}  // namespace

// Runs for the base class's constructor argument, before the scene's own members exist, so it must
// work from its parameter alone. A category without a header here fails the assertion, so a new
// page needs a case.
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
    // There are two passes: controls are made and given their visibility callback first, and
    // values are filled in after. Filling one setting can change whether another applies, and that
    // other control must already exist by then.
    for (SettingVM* setting : _vm->CreatePage(_category)) {
        Object* control = &CreateSettingControl(*setting);
        _settings.push_back(setting);
        // The callback holds a handle to the control and tests it, so a call after the control is
        // gone does nothing.
        setting->InitSettingVMI(
            [this, setting, handle = ObjectRef(*control)](SettingVMVisibility visibility, bool applicable) {
                if (handle) {
                    // A setting that does not apply, such as the distribution mode under a custom scenario, is
                    // out of sight, and so is its lock.
                    const bool shown = visibility != SettingVMVisibility::Hidden && applicable;
                    // A locked setting gets its overlay even when it does not apply; the two are
                    // then out of sight together and come back together when it applies again.
                    if (visibility == SettingVMVisibility::Locked) {
                        ApplyLockOverlay(*handle, *setting).SetActive(shown);
                    }
                    handle->SetActive(shown);
                    // Only Visible leaves the control open to change; Locked shows it closed.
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
    // Cancel leaves without validation and without calling _postSave.
    CancelBtn->Clicked.Add([this] { Close(); });
    SubmitBtn->Clicked.Add([this] { SubmitClicked(); });
}

// Asks the rows in order and takes the first control made. A kind of setting that no row accepts
// throws, so a new kind needs a row in ControlRows before it can stand on a page.
Object& CustomizeSettingsScene::CreateSettingControl(SettingVM& setting) {
    const ControlContext at{*MainContainer, Stack(), _create, _launchScenarioEditor};
    for (const ControlRow& row : ControlRows()) {
        if (Object* control = row(at, setting)) {
            return *control;
        }
    }
    throw std::logic_error("Unexpected type: " + (setting.CreateInfo ? setting.CreateInfo->ID : std::string()));
}

// Returns the lock row that belongs to a control, making it on the first request. The visibility
// callback asks again each time it reports Locked, so the row is remembered by the control's
// address; a remembered row that is gone is made anew. The caller decides whether the row is
// shown.
Object& CustomizeSettingsScene::ApplyLockOverlay(Object& control, const SettingVM& setting) {
    if (const auto applied = _lockOverlays.find(&control); applied != _lockOverlays.end() && applied->second) {
        return *applied->second;
    }
    // Dimmed and out of use, under a button that says where such settings are unlocked.
    auto& dimmed = control.GetOrAdd<CanvasGroup>();
    dimmed.SetAlpha(0.8f);
    dimmed.SetInteractable(false);
    ButtonRef unlock;
    const Node overlay = GhostButton(unlock, "Locked: " + setting.CreateInfo->Name).WithIcon("lock").Small();
    // The row stands beside the control in MainContainer, not inside it, so the group that
    // disables the control does not take this button out of use.
    Object& row = Row(overlay, Spacer()).Named("NoAccessOverlay").AddTo(*MainContainer);
    // The row was added after the controls already there, so it is moved to the place of the one
    // it belongs to.
    row.SetSiblingIndex(control.SiblingIndex());
    // Stored before the early return below, so a row without its button is found again too and not
    // made twice.
    _lockOverlays[&control] = row;
    // The address already has a query, so OpenUnlockables adds its own parameter with an ampersand
    // and not with a question mark.
    const std::string page = ConfigurationVM::Settings().HttpRoot + "Unlockables?RequireAuth=1";
    // A page of a web site that is not set leads nowhere: the button goes.
    if (!Utility::CanOpen(page)) {
        unlock->Owner().SetActive(false);
        return row;
    }
    unlock->Clicked.Add(*this, [this, page] { OpenUnlockables(Stack(), page); });
    return row;
}

// A signed-in player gets a link from the server first; without a sign-in the plain page is opened
// at once. The reply handler holds the address alone and nothing of the scene, and a reply with an
// error or no value falls back to that same plain address.
void CustomizeSettingsScene::OpenUnlockables(StackRef stack, const std::string& page) {
    if (!SignIn::IsSignedIn()) {
        Browser::Open(page);
        return;
    }
    // The browser holds no sign-in: the server gives a link that names the player on this page alone, once.
    Message::GetPageLinkAsync(
        SignIn::AuthOpt(), std::string("/Unlockables"),
        WaitDialogVM::During(stack, "Opening...", "GetPageLink", [page](Reply<std::optional<std::string>> reply) {
            // Without a link the page still lists what every level opens, and asks the reader to sign in.
            Browser::Open(reply.Error || !reply.Value ? page : page + "&Link=" + UrlEncode(*reply.Value));
        }));
}

// hidden lists the settings that were Hidden when the page was built; with none, the row goes and
// no handler is added.
void CustomizeSettingsScene::PopulateHiddenRow(const std::vector<SettingVM*>& hidden) {
    HiddenRow->SetActive(!hidden.empty());
    if (hidden.empty()) {
        return;
    }
    const bool one = hidden.size() == 1;
    // One setting reads "1 setting is hidden since you haven't unlocked it yet.", three read "3
    // settings are hidden since you haven't unlocked them yet."
    HiddenText->SetText(fmt::format("{} setting{} hidden since you haven't unlocked {} yet.", hidden.size(),
                                    one ? " is" : "s are", one ? "it" : "them"));
    ShowHiddenBtn->SetText(one ? "Show it" : "Show them");
    // The list is captured by copy, because the one passed in is a local of Build. The settings
    // become Locked, not Visible, so they come into sight but still cannot be changed.
    ShowHiddenBtn->Clicked.Add([this, hidden] {
        for (SettingVM* setting : hidden) {
            setting->SetVisibility(SettingVMVisibility::Locked);
        }
        HiddenRow->SetActive(false);
    });
}

// Runs in three steps, the later ones started from the callback of the one before: fetch the map,
// validate and submit, then finish. The map handed to the first callback is ignored, as the fetch
// matters only for the cache.
void CustomizeSettingsScene::SubmitClicked() {
    // A custom scenario is checked against the map in the cache, which may have let it go while the page was open.
    _create.GetMap(Bind([this](const std::shared_ptr<const MapDetails>&) {
        _vm->ValidateAndSubmitPage(_settings, true, Bind([this](bool passed) {
                                       // A failed check leaves the page open, so the player can
                                       // correct what was entered.
                                       if (!passed) {
                                           return;
                                       }
                                       // This comes before Close, while the scene that holds
                                       // _postSave is still open.
                                       if (_postSave) {
                                           _postSave();
                                       }
                                       Close();
                                   }));
    }));
}

}  // namespace quorvel
