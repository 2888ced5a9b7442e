/*
 * Carries one value between a settings template and its control. Populate reads it through the
 * row's access functions and hands it to the control; ValidateAndSubmit takes the control's state,
 * runs the checks that apply and writes it back. InitVMI has to come first, since both directions
 * go through the functions it stores. A failed check ends the submit before the write, so the
 * template keeps the value it had.
 */
#include "shared/viewmodels/create/settings_pages/generic_settings.hpp"

namespace quorvel {

CheckBoxSettingVM::CheckBoxSettingVM(const CreateSettingInfo& info, std::string wikiLink, std::string label,
                                     SettingAccess<bool> access, std::function<void(bool)> changedOpt,
                                     Validate validateOpt)
    : SettingVM(info),
      WikiLink(std::move(wikiLink)),
      Label(std::move(label)),
      _access(std::move(access)),
      _changedOpt(std::move(changedOpt)),
      _validateOpt(std::move(validateOpt)) {}

void CheckBoxSettingVM::InitVMI(std::function<bool()> getState, std::function<void(bool)> setState) {
    _getState = std::move(getState);
    _setState = std::move(setState);
}

void CheckBoxSettingVM::Populate(const GameTemplate& settings) {
    const bool value = _access.Read(settings);
    _setState(value);
    // The listener hears the loaded value too, so what depends on the box starts in step with it.
    if (_changedOpt) {
        _changedOpt(value);
    }
}

bool CheckBoxSettingVM::ValidateAndSubmit(StackRef stack, GameTemplate& settings, bool showAlerts) {
    const bool value = _getState();
    // The validator gets the settings as they are before the write, so it must judge the new value
    // by its argument and not by the field.
    if (_validateOpt && !_validateOpt(stack, value, settings, showAlerts)) {
        return false;
    }
    _access.Write(settings, value);
    return true;
}

SliderSettingVM::SliderSettingVM(const CreateSettingInfo& info, std::string wikiLink, std::string label, int minimum,
                                 int maximum, int defaultSliderValue, SettingAccess<int> access, Validate validate)
    : SettingVM(info),
      WikiLink(std::move(wikiLink)),
      Label(std::move(label)),
      Minimum(minimum),
      Maximum(maximum),
      DefaultSliderValue(defaultSliderValue),
      _access(std::move(access)),
      _validate(std::move(validate)) {}

void SliderSettingVM::InitVMI(std::function<int()> getState, std::function<void(int)> setState,
                              std::function<bool(bool)> validateVMI) {
    _getState = std::move(getState);
    _setState = std::move(setState);
    _validateVMI = std::move(validateVMI);
}

void SliderSettingVM::Populate(const GameTemplate& settings) {
    _setState(_access.Read(settings));
}

bool SliderSettingVM::ValidateAndSubmit(StackRef stack, GameTemplate& settings, bool showAlerts) {
    // The control checks its own input first; its state is read as a number only after that has
    // passed.
    if (_validateVMI && !_validateVMI(showAlerts)) {
        return false;
    }
    const int value = _getState();
    if (_validate && !_validate(stack, showAlerts, value, settings)) {
        return false;
    }
    _access.Write(settings, value);
    return true;
}

OptionSettingVM::OptionSettingVM(const CreateSettingInfo& info, std::vector<std::string> options,
                                 SettingAccess<int> access, Serialize serialize, Deserialize deserialize,
                                 std::function<void(int)> changedOpt)
    : SettingVM(info),
      _options(std::move(options)),
      _access(std::move(access)),
      _serialize(std::move(serialize)),
      _deserialize(std::move(deserialize)),
      _changedOpt(std::move(changedOpt)) {}

void OptionSettingVM::InitVMI(std::function<int()> getState, std::function<void(int)> setState) {
    _getState = std::move(getState);
    _setState = std::move(setState);
}

void OptionSettingVM::Populate(const GameTemplate& settings) {
    const int value = _access.Read(settings);
    _setState(value);
    // As with the check box, loading counts as a change, even when the index equals the one
    // already shown.
    if (_changedOpt) {
        _changedOpt(value);
    }
}

// Takes no validator: the index that the control reports is written as it is, and the submit
// succeeds.
bool OptionSettingVM::ValidateAndSubmit(StackRef, GameTemplate& settings, bool) {
    _access.Write(settings, _getState());
    return true;
}

}  // namespace quorvel
