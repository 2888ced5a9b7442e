#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/ui/view.hpp"
#include "shared/viewmodels/facades/scene_stack_vm.hpp"

namespace quorvel {

class PanelSlideAnimation;

// The controls of the simple settings of a settings page. The setting's view-model decides the texts, limits and
// checks; a control only shows a state, gives it back and, for the number boxes, says whether the typed text reads.

/// What a slider kind shows before it is filled.
template <class Number>
struct SliderRange {
    std::string Label;
    Number Minimum = 0;
    Number Maximum = 100;
    Number DefaultSliderValue = 0;
};

/// Shared by the controls: the wiki button, shown when the setting has a page.
class SettingControl : public engine::View {
public:
    engine::ButtonRef WikiBtn;

    /// Whether the control's own reading of its boxes succeeds. Only the decimal kind can refuse.
    virtual bool Validate(bool /*showAlerts*/) { return true; }

protected:
    SettingControl(StackRef stack, std::optional<std::string> wikiLink)
        : _stack(std::move(stack)), _wikiLink(std::move(wikiLink)) {}

    engine::Node WikiButton();
    void WireWikiButton();

    StackRef _stack;
    std::optional<std::string> _wikiLink;
};

class CheckBoxSetting final : public SettingControl {
public:
    CheckBoxSetting(StackRef stack, std::string label, std::optional<std::string> wikiLink = std::nullopt,
                    std::function<void(bool)> changedOpt = {});

    engine::ToggleRef Check;

    bool GetState() const;
    void SetState(bool on);

private:
    void Build() override;

    std::string _label;
    std::function<void(bool)> _changedOpt;
};

class SliderSetting final : public SettingControl {
public:
    SliderSetting(StackRef stack, SliderRange<int> range, std::optional<std::string> wikiLink = std::nullopt);

    engine::LabelRef Label;
    engine::SliderRef Slider;
    engine::InputFieldRef Box;

    /// A box that holds no whole number reads as 0: the setting's own check decides about it.
    int GetState() const;
    void SetState(int value);

private:
    void Build() override;

    SliderRange<int> _range;
};

/// One option of a list, as radio buttons.
class DropDownSetting final : public SettingControl {
public:
    DropDownSetting(StackRef stack, std::string label, std::vector<std::string> options,
                    std::optional<std::string> wikiLink = std::nullopt);

    engine::LabelRef Label;
    engine::ObjectRef RadioButtonsContainer;
    std::vector<engine::ToggleRef> Buttons;

    /// Throws when none is on.
    int GetState() const;
    /// Throws for an index beyond the options.
    void SetState(int index);

private:
    void Build() override;

    std::string _label;
    std::vector<std::string> _options;
};

/// A check box that opens a slider with its box. Off means no value.
class CheckBoxAndSliderSetting final : public SettingControl {
public:
    CheckBoxAndSliderSetting(StackRef stack, std::string checkLabel, SliderRange<int> range,
                             std::optional<std::string> wikiLink = std::nullopt);

    engine::ToggleRef Check;
    engine::Handle<PanelSlideAnimation> Slide;
    engine::LabelRef Label;
    engine::SliderRef Slider;
    engine::InputFieldRef Box;

    std::optional<int> GetState() const;
    void SetState(std::optional<int> value);

private:
    void Build() override;

    std::string _checkLabel;
    SliderRange<int> _range;
};

/// The same for a decimal. The box shows the value rounded, so a box left as it was filled gives back the value it
/// was filled with, not the rounded text.
class FloatingCheckBoxAndSliderSetting final : public SettingControl {
public:
    FloatingCheckBoxAndSliderSetting(StackRef stack, std::string settingName, std::string checkLabel,
                                     SliderRange<double> range, std::optional<std::string> wikiLink = std::nullopt);

    engine::ToggleRef Check;
    engine::Handle<PanelSlideAnimation> Slide;
    engine::LabelRef Label;
    engine::SliderRef Slider;
    engine::InputFieldRef Box;

    std::optional<double> GetState() const;
    void SetState(std::optional<double> value);
    /// Refuses a box that holds no number while the check box is on.
    bool Validate(bool showAlerts) override;

    static std::string FormatValue(double value);

private:
    void Build() override;

    std::string _settingName;
    std::string _checkLabel;
    SliderRange<double> _range;
    /// The value last written and the text it was shown as.
    std::optional<std::pair<double, std::string>> _shown;
};

/// Radio buttons under the setting's name. Unlike the list, a button turned on reports it.
class RadioButtonSetting final : public SettingControl {
public:
    RadioButtonSetting(StackRef stack, std::string name, std::vector<std::string> labels,
                       std::function<void(int)> changedOpt = {});

    engine::LabelRef Label;
    engine::ObjectRef RadioButtonsContainer;
    std::vector<engine::ToggleRef> Buttons;

    int GetState() const;
    void SetState(int index);

private:
    void Build() override;

    std::string _name;
    std::vector<std::string> _labels;
    std::function<void(int)> _changedOpt;
};

/// A commerce game: armies bought with gold, whose price rises by a multiplier, and cities that can be built.
class CommerceSetting final : public SettingControl {
public:
    explicit CommerceSetting(StackRef stack);

    engine::ToggleRef MainCheck;
    engine::Handle<PanelSlideAnimation> Slide;
    engine::ToggleRef MultiplierCheck;
    engine::ObjectRef MultiplierRow;
    engine::SliderRef MultiplierSlider;
    engine::InputFieldRef MultiplierBox;
    engine::LabelRef MultiplierLabel;
    engine::ToggleRef CityCheck;
    engine::ObjectRef CityRow;
    engine::SliderRef CitySlider;
    engine::InputFieldRef CityBox;
    engine::LabelRef CityLabel;

    /// Absent while it is not a commerce game.
    std::optional<int> GetMultiplier() const;
    /// Absent unless cities can be built.
    std::optional<int> GetCityBaseCost() const;
    void Set(std::optional<int> multiplier, std::optional<int> cityCost);

private:
    void Build() override;
    void MultiplierChanged();
    void CityChanged();
};

}  // namespace quorvel
