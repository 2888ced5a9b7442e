/*
 * Builds the reusable controls of the settings pages: check boxes, sliders, option lists and the
 * commerce block. In each, Build creates the controls and wires their events, so it must run
 * before a state is read or set. The state lives in the controls themselves: numbers are read from
 * the text box rather than the slider, and choices from the button that is on. Settings that can
 * be switched off return an empty optional for "off", which differs from zero.
 */
#include "client/screens/create/settings/setting_controls.hpp"

#include <cmath>
#include <ranges>

#include "client/ui/animation/panel_animations.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/text.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/web/links.hpp"
#include "shared/model/settings/game_settings.hpp"

namespace quorvel {

using namespace engine;

namespace {

constexpr float kOptionFontSize = 14;

Node NumberBox(InputFieldRef& box, bool decimal) {
    return (decimal ? DecimalField(box) : NumberField(box));
}

/// The radio buttons of a list, each filled into its place of `buttons`.
Node RadioButtons(ObjectRef& container, std::vector<ToggleRef>& buttons, const std::vector<std::string>& labels) {
    // The list gets its full size first, because each RadioButton is given a reference to its own
    // element and growing the vector later would move them. The index of a button is also the
    // number that CheckedIndex returns for its label.
    buttons.assign(labels.size(), {});
    return RadioGroup(Each(std::views::iota(std::size_t{0}, labels.size()),
                           [&](std::size_t i) { return RadioButton(buttons[i], labels[i]).FontSize(kOptionFontSize); }))
        .Named("RadioButtonsContainer")
        .As(container);
}

// Returns the first button that is on, counted from 0. Having none on is a broken state rather
// than an answer, so it ends in an assertion; a caller must make sure that something was chosen
// first.
int CheckedIndex(const std::vector<ToggleRef>& buttons) {
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (buttons[i] && buttons[i]->IsOn()) {
            return static_cast<int>(i);
        }
    }
    Assert::Fail("None checked");
}

// With three buttons, 0 to 2 are accepted, while -1 and 3 fail the assertion. Only the chosen
// button is touched here; switching off the previous one is left to the radio group.
void CheckIndex(std::vector<ToggleRef>& buttons, int index) {
    Assert::Fatal(index >= 0 && index < static_cast<int>(buttons.size()), "Option {} is beyond the list", index);
    buttons[static_cast<std::size_t>(index)]->SetIsOn(true);
}

Node SliderRow(LabelRef& label, const std::string& text, SliderRef& slider, int min, int max, int value,
               InputFieldRef& box, bool decimal) {
    const Node bar =
        decimal ? FractionSlider(slider, static_cast<float>(min), static_cast<float>(max), static_cast<float>(value))
                : SliderBar(slider, min, max, value);
    return Column(Caption(label, text), Row(bar.Grow(), NumberBox(box, decimal)).Gap(Theme::kItemGap))
        .Gap(Theme::kTightGap);
}

}  // namespace

// The button is part of the layout even without a link and is merely hidden, so callers can place
// it without asking.
Node SettingControl::WikiButton() {
    return GhostButton(WikiBtn, "Wiki").WithIcon("menu_book").Small().Hidden(!_wikiLink).Named("WikiBtnContainer");
}

// Has to be called after Content, since WikiBtn is empty until the node from WikiButton has been
// built. Without a link it does nothing.
void SettingControl::WireWikiButton() {
    if (_wikiLink && WikiBtn) {
        Utility::MakeLink(*WikiBtn, _stack, ZkUtility::WikiURL(*_wikiLink, ""));
    }
}

// A check box.

CheckBoxSetting::CheckBoxSetting(StackRef stack, std::string label, std::optional<std::string> wikiLink,
                                 std::function<void(bool)> changedOpt)
    : SettingControl(std::move(stack), std::move(wikiLink)),
      _label(std::move(label)),
      _changedOpt(std::move(changedOpt)) {}

void CheckBoxSetting::Build() {
    Content(Row(CheckBox(Check, _label).Grow(), WikiButton()).Gap(Theme::kItemGap));
    WireWikiButton();
    // The callback is optional, and calling an empty std::function would throw, hence the test.
    Check->ValueChanged.Add([this](bool on) {
        if (_changedOpt) {
            _changedOpt(on);
        }
    });
}

bool CheckBoxSetting::GetState() const {
    return Check->IsOn();
}

void CheckBoxSetting::SetState(bool on) {
    Check->SetIsOn(on);
}

// A slider.

SliderSetting::SliderSetting(StackRef stack, SliderRange<int> range, std::optional<std::string> wikiLink)
    : SettingControl(std::move(stack), std::move(wikiLink)), _range(std::move(range)) {}

void SliderSetting::Build() {
    Content(Row(SliderRow(Label, _range.Label, Slider, _range.Minimum, _range.Maximum, _range.DefaultSliderValue, Box,
                          false)
                    .Grow(),
                WikiButton())
                .Gap(Theme::kItemGap));
    Box->SetText(std::to_string(_range.DefaultSliderValue));
    Utility::LinkSliderAndTextBox(*Slider, *Box);
    WireWikiButton();
}

// The box decides, not the slider. Text that cannot be parsed counts as 0.
int SliderSetting::GetState() const {
    return SharedUtility::ParseOrZero(Box->Text());
}

void SliderSetting::SetState(int value) {
    Box->SetText(std::to_string(value));
}

// A list.

DropDownSetting::DropDownSetting(StackRef stack, std::string label, std::vector<std::string> options,
                                 std::optional<std::string> wikiLink)
    : SettingControl(std::move(stack), std::move(wikiLink)), _label(std::move(label)), _options(std::move(options)) {}

// Despite the type's name, the options appear as radio buttons that are all visible at once.
void DropDownSetting::Build() {
    Content(Column(Row(Subheading(Label, _label).Grow(), WikiButton()).Gap(Theme::kItemGap),
                   RadioButtons(RadioButtonsContainer, Buttons, _options))
                .Gap(Theme::kItemGap));
    WireWikiButton();
}

int DropDownSetting::GetState() const {
    // The container is filled by Build, so this catches a read before the setting was built, which
    // would otherwise look like a list with nothing checked.
    Assert::Fatal(static_cast<bool>(RadioButtonsContainer), "RadioButtonsContainer is null");
    return CheckedIndex(Buttons);
}

void DropDownSetting::SetState(int index) {
    CheckIndex(Buttons, index);
}

// A check box with a slider.

CheckBoxAndSliderSetting::CheckBoxAndSliderSetting(StackRef stack, std::string checkLabel, SliderRange<int> range,
                                                   std::optional<std::string> wikiLink)
    : SettingControl(std::move(stack), std::move(wikiLink)),
      _checkLabel(std::move(checkLabel)),
      _range(std::move(range)) {}

void CheckBoxAndSliderSetting::Build() {
    Content(Column(Row(CheckBox(Check, _checkLabel).Grow(), WikiButton()).Gap(Theme::kItemGap),
                   SlidingPanel(Slide, SliderRow(Label, _range.Label, Slider, _range.Minimum, _range.Maximum,
                                                 _range.DefaultSliderValue, Box, false)
                                           .Padding(Insets{.Left = Theme::kSectionGap})))
                .Gap(Theme::kItemGap));
    Box->SetText(std::to_string(_range.DefaultSliderValue));
    Utility::LinkSliderAndTextBox(*Slider, *Box);
    WireWikiButton();
    Check->ValueChanged.Add([this](bool on) { Slide->ExpandOrCollapse(on); });
}

// Off gives no value, while on with 0 in the box gives 0, so callers must test for presence and
// not for a nonzero number.
std::optional<int> CheckBoxAndSliderSetting::GetState() const {
    if (!Check->IsOn()) {
        return std::nullopt;
    }
    return SharedUtility::ParseOrZero(Box->Text());
}

void CheckBoxAndSliderSetting::SetState(std::optional<int> value) {
    Check->SetIsOn(value.has_value());
    // The panel is set here as well as in the handler, so that it matches the check box even when
    // SetIsOn raises no change.
    Slide->ExpandOrCollapse(value.has_value(), false);
    // Without a value the box keeps its number, which is there again if the player switches the
    // setting back on.
    if (value) {
        Box->SetText(std::to_string(*value));
    }
}

// A check box with a decimal slider.

FloatingCheckBoxAndSliderSetting::FloatingCheckBoxAndSliderSetting(StackRef stack, std::string settingName,
                                                                   std::string checkLabel, SliderRange<double> range,
                                                                   std::optional<std::string> wikiLink)
    : SettingControl(std::move(stack), std::move(wikiLink)),
      _settingName(std::move(settingName)),
      _checkLabel(std::move(checkLabel)),
      _range(std::move(range)) {}

std::string FloatingCheckBoxAndSliderSetting::FormatValue(double value) {
    return ZkUtility::FormatFloat(value, 2);
}

void FloatingCheckBoxAndSliderSetting::Build() {
    Content(Column(Row(CheckBox(Check, _checkLabel).Grow(), WikiButton()).Gap(Theme::kItemGap),
                   SlidingPanel(Slide, Column(Caption(Label, _range.Label),
                                              Row(FractionSlider(Slider, static_cast<float>(_range.Minimum),
                                                                 static_cast<float>(_range.Maximum),
                                                                 static_cast<float>(_range.DefaultSliderValue))
                                                      .Grow(),
                                                  NumberBox(Box, true))
                                                  .Gap(Theme::kItemGap))
                                           .Gap(Theme::kTightGap)
                                           .Padding(Insets{.Left = Theme::kSectionGap})))
                .Gap(Theme::kItemGap));
    Box->SetText(FormatValue(_range.DefaultSliderValue));
    Utility::LinkSliderAndTextBox(*Slider, *Box);
    WireWikiButton();
    Check->ValueChanged.Add([this](bool on) { Slide->ExpandOrCollapse(on); });
}

std::optional<double> FloatingCheckBoxAndSliderSetting::GetState() const {
    if (!Check->IsOn()) {
        return std::nullopt;
    }
    // The box shows a rounded text, so reading it back would lose digits. A value of 1.23456
    // appears as 1.23 and comes back as 1.23456 while the box still says 1.23; typing 1.5 returns
    // 1.5.
    if (_shown && _shown->second == Box->Text()) {
        return _shown->first;
    }
    const std::optional<double> typed = SharedUtility::TryParseDouble(Box->Text());
    // Text that is no number, and also infinity or NaN, becomes 0, so callers receive a finite
    // value for whatever was typed.
    return typed && std::isfinite(*typed) ? *typed : 0.0;
}

void FloatingCheckBoxAndSliderSetting::SetState(std::optional<double> value) {
    Check->SetIsOn(value.has_value());
    Slide->ExpandOrCollapse(value.has_value(), false);
    if (value) {
        std::string text = FormatValue(*value);
        Box->SetText(text);
        // Setting the box moves the slider, which writes its own rounding back into the box.
        Box->SetTextSilently(text);
        // This must hold exactly the text left in the box, because GetState recognises an
        // untouched value by comparing the two.
        _shown.emplace(*value, std::move(text));
    }
}

// Applies the same test as GetState, which would turn bad text into 0 without a word. A setting
// that is off passes whatever its box holds, and showAlerts decides only whether the player is
// told, not the result.
bool FloatingCheckBoxAndSliderSetting::Validate(bool showAlerts) {
    if (!Check->IsOn()) {
        return true;
    }
    const std::optional<double> typed = SharedUtility::TryParseDouble(Box->Text());
    if (typed && std::isfinite(*typed)) {
        return true;
    }
    if (showAlerts) {
        AlertVM::DoPopup(_stack, "Please type a number into the box for \"" + _settingName + "\"");
    }
    return false;
}

// Radio buttons.

RadioButtonSetting::RadioButtonSetting(StackRef stack, std::string name, std::vector<std::string> labels,
                                       std::function<void(int)> changedOpt)
    : SettingControl(std::move(stack), std::nullopt),
      _name(std::move(name)),
      _labels(std::move(labels)),
      _changedOpt(std::move(changedOpt)) {}

void RadioButtonSetting::Build() {
    Content(
        Column(Subheading(Label, _name), RadioButtons(RadioButtonsContainer, Buttons, _labels)).Gap(Theme::kItemGap));
    for (ToggleRef& button : Buttons) {
        button->ValueChanged.Add([this](bool on) {
            // Changing the choice switches one button off and another on. Reacting only to the one
            // going on reports the change once.
            if (on && _changedOpt) {
                _changedOpt(GetState());
            }
        });
    }
}

int RadioButtonSetting::GetState() const {
    return CheckedIndex(Buttons);
}

void RadioButtonSetting::SetState(int index) {
    CheckIndex(Buttons, index);
}

// Commerce.

CommerceSetting::CommerceSetting(StackRef stack) : SettingControl(std::move(stack), "Commerce") {}

void CommerceSetting::Build() {
    // Builds a slider from 0 to max with its box and an explanation below. The caption starts
    // empty and is filled by MultiplierChanged or CityChanged.
    const auto row = [](SliderRef& slider, InputFieldRef& box, LabelRef& label, int max) {
        return Column(Row(SliderBar(slider, 0, max, 0).Grow(), NumberBox(box, false)).Gap(Theme::kItemGap),
                      Caption(label, ""))
            .Gap(Theme::kTightGap)
            .Padding(Insets{.Left = Theme::kSectionGap});
    };
    Content(
        Column(Row(CheckBox(MainCheck, "Commerce game", "Armies are bought with gold").Grow(), WikiButton())
                   .Gap(Theme::kItemGap),
               SlidingPanel(Slide, Column(CheckBox(MultiplierCheck, "The price of armies rises"),
                                          row(MultiplierSlider, MultiplierBox, MultiplierLabel, 50).As(MultiplierRow),
                                          CheckBox(CityCheck, "Cities can be built"),
                                          row(CitySlider, CityBox, CityLabel, 50).As(CityRow))
                                       .Gap(Theme::kItemGap)
                                       .Padding(Insets{.Left = Theme::kSectionGap})))
            .Gap(Theme::kItemGap));
    WireWikiButton();
    Utility::LinkSliderAndTextBox(*MultiplierSlider, *MultiplierBox);
    Utility::LinkSliderAndTextBox(*CitySlider, *CityBox);
    // Both getters depend on MainCheck, so switching it must refresh both explanations, which are
    // not updated while commerce is off.
    MainCheck->ValueChanged.Add([this](bool on) {
        Slide->ExpandOrCollapse(on);
        CityChanged();
        MultiplierChanged();
    });
    MultiplierCheck->ValueChanged.Add([this](bool) { MultiplierChanged(); });
    MultiplierBox->ValueChanged.Add([this](const std::string&) { MultiplierChanged(); });
    CityCheck->ValueChanged.Add([this](bool) { CityChanged(); });
    CityBox->ValueChanged.Add([this](const std::string&) { CityChanged(); });
}

// There are three answers: empty when this is no commerce game, 0 when it is one but army prices
// do not rise, and otherwise the number in the box.
std::optional<int> CommerceSetting::GetMultiplier() const {
    if (!MainCheck->IsOn()) {
        return std::nullopt;
    }
    return MultiplierCheck->IsOn() ? SharedUtility::ParseOrZero(MultiplierBox->Text()) : 0;
}

// Empty means either that commerce is off or that cities cannot be built; GetMultiplier tells the
// two apart.
std::optional<int> CommerceSetting::GetCityBaseCost() const {
    if (!MainCheck->IsOn() || !CityCheck->IsOn()) {
        return std::nullopt;
    }
    return SharedUtility::ParseOrZero(CityBox->Text());
}

// The multiplier alone decides whether commerce is on, so a city cost without one is ignored.
// Set(0, empty) switches commerce on with both inner boxes unchecked and 10 and 5 waiting in their
// fields. Set(empty, 7) switches it off but checks both inner boxes with 10 and 5, which the
// player then finds on turning commerce on.
void CommerceSetting::Set(std::optional<int> multiplier, std::optional<int> cityCost) {
    MainCheck->SetIsOn(multiplier.has_value());
    Slide->ExpandOrCollapse(multiplier.has_value(), false);
    MultiplierCheck->SetIsOn(!multiplier || *multiplier > 0);
    MultiplierBox->SetText(std::to_string(multiplier && *multiplier > 0 ? *multiplier : 10));
    CityCheck->SetIsOn(!multiplier || cityCost.has_value());
    CityBox->SetText(std::to_string(multiplier && cityCost ? *cityCost : 5));
    // The handlers may have run while only some controls were set, so both rows are refreshed once
    // more from the finished state.
    MultiplierChanged();
    CityChanged();
}

void CommerceSetting::MultiplierChanged() {
    MultiplierRow->SetActive(MultiplierCheck->IsOn());
    // The condition tests whether there is a value, not whether it is nonzero, so a multiplier of
    // 0 is explained as well.
    if (const std::optional<int> multiplier = GetMultiplier()) {
        MultiplierLabel->SetText(GameSettings::ComerceArmyMultiplierExplanation(*multiplier));
    }
}

void CommerceSetting::CityChanged() {
    // The row follows its own check box alone; while commerce is off, the panel around it is
    // collapsed.
    CityRow->SetActive(CityCheck->IsOn());
    if (const std::optional<int> cost = GetCityBaseCost(); cost && GetMultiplier()) {
        CityLabel->SetText(GameSettings::CommerceCityCostExplanation(*cost));
    }
}

}  // namespace quorvel
