/*
 * Provides view-models for settings that a check box, a slider, the two combined or a list of
 * options can show. An object is completed in two steps: the constructor brings the row's side,
 * then InitVMI connects the control. After that Populate and ValidateAndSubmit can run, in that
 * order for a normal edit. The value itself is not kept here: it lives in the template and in the
 * control, and these classes only pass it across.
 */
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shared/viewmodels/create/settings_pages/setting_vm.hpp"

namespace quorvel {

/// One value shown by one standard control. The row of the table gives its labels, its range and the functions that
/// read the value from the settings, write it back and check it; the control gives the functions that read and show
/// its state, and its own check of what was typed.
template <class Value>
struct SettingAccess {
    // Takes the template as const, so loading a page cannot change the settings; changes go
    // through Write.
    std::function<Value(const GameTemplate&)> Read;
    std::function<void(GameTemplate&, Value)> Write;
};

// A yes-or-no setting. The listener and the validator are both optional: an empty one is skipped,
// and without a validator both states are accepted.
class CheckBoxSettingVM : public SettingVM {
public:
    using Validate = std::function<bool(StackRef, bool value, const GameTemplate&, bool showAlerts)>;

    CheckBoxSettingVM(const CreateSettingInfo& info, std::string wikiLink, std::string label,
                      SettingAccess<bool> access, std::function<void(bool)> changedOpt = {}, Validate validateOpt = {});

    std::string WikiLink;
    std::string Label;

    void InitVMI(std::function<bool()> getState, std::function<void(bool)> setState);
    void Populate(const GameTemplate& settings) override;
    bool ValidateAndSubmit(StackRef stack, GameTemplate& settings, bool showAlerts) override;
    // Handed out so that the control can report a change by the player; it may be empty, so test
    // it before the call.
    const std::function<void(bool)>& ChangedOpt() const { return _changedOpt; }

private:
    SettingAccess<bool> _access;
    std::function<void(bool)> _changedOpt;
    Validate _validateOpt;
    std::function<bool()> _getState;
    std::function<void(bool)> _setState;
};

// A whole number on a slider. Two checks can refuse it, the control's and then the row's, and
// either may be empty.
class SliderSettingVM : public SettingVM {
public:
    using Validate = std::function<bool(StackRef, bool showAlerts, int value, const GameTemplate&)>;

    SliderSettingVM(const CreateSettingInfo& info, std::string wikiLink, std::string label, int minimum, int maximum,
                    int defaultSliderValue, SettingAccess<int> access, Validate validate);

    std::string WikiLink;
    std::string Label;
    // Submitting does not compare the value with these two; the validator decides. With a range of
    // 0 to 15 and a validator that allows up to 1000, a state of 40 is written.
    int Minimum;
    int Maximum;
    // Populate does not use it: the control is given the template's value, whatever this says.
    int DefaultSliderValue;

    // Must run before Populate, ValidateAndSubmit, GetState or SetState, because calling an empty
    // std::function throws. Only validateVMI may be left empty.
    void InitVMI(std::function<int()> getState, std::function<void(int)> setState,
                 std::function<bool(bool showAlerts)> validateVMI);
    void Populate(const GameTemplate& settings) override;
    bool ValidateAndSubmit(StackRef stack, GameTemplate& settings, bool showAlerts) override;
    /// What the control shows, and a value for it to show.
    int GetState() const { return _getState(); }
    // Changes the control alone; the template gets the value at the next successful submit.
    void SetState(int value) { _setState(value); }

private:
    SettingAccess<int> _access;
    Validate _validate;
    std::function<int()> _getState;
    std::function<void(int)> _setState;
    std::function<bool(bool)> _validateVMI;
};

/// A check box that enables a slider: its state is absent while the box is not ticked.
template <class Number>
class CheckBoxAndSliderOf : public SettingVM {
public:
    using Validate = std::function<bool(StackRef, bool showAlerts, std::optional<Number>)>;

    CheckBoxAndSliderOf(const CreateSettingInfo& info, std::string wikiLink, std::string checkLabel,
                        std::string sliderLabel, Number minimum, Number maximum, Number defaultSliderValue,
                        SettingAccess<std::optional<Number>> access, Validate validate)
        : SettingVM(info),
          WikiLink(std::move(wikiLink)),
          CheckLabel(std::move(checkLabel)),
          SliderLabel(std::move(sliderLabel)),
          Minimum(minimum),
          Maximum(maximum),
          DefaultSliderValue(defaultSliderValue),
          _access(std::move(access)),
          _validate(std::move(validate)) {}

    std::string WikiLink;
    std::string CheckLabel;
    std::string SliderLabel;
    Number Minimum;
    Number Maximum;
    Number DefaultSliderValue;

    // Here the control's check also receives the stack, which the plain slider's does not.
    void InitVMI(std::function<std::optional<Number>()> getState, std::function<void(std::optional<Number>)> setState,
                 std::function<bool(StackRef, bool showAlerts)> validateVMI) {
        _getState = std::move(getState);
        _setState = std::move(setState);
        _validateVMI = std::move(validateVMI);
    }
    // An absent value is passed on as absent, so the control's setter has to accept nullopt and
    // not just numbers.
    void Populate(const GameTemplate& settings) override { _setState(_access.Read(settings)); }
    bool ValidateAndSubmit(StackRef stack, GameTemplate& settings, bool showAlerts) override {
        if (_validateVMI && !_validateVMI(stack, showAlerts)) {
            return false;
        }
        // Absent is a legitimate state, not a failure: both the validator and Write receive it and
        // must handle it.
        const std::optional<Number> state = _getState();
        if (!_validate(stack, showAlerts, state)) {
            return false;
        }
        _access.Write(settings, state);
        return true;
    }

private:
    SettingAccess<std::optional<Number>> _access;
    // Required, unlike the plain slider's: it is called without a test for empty.
    Validate _validate;
    std::function<std::optional<Number>()> _getState;
    std::function<void(std::optional<Number>)> _setState;
    std::function<bool(StackRef, bool)> _validateVMI;
};

using CheckBoxAndSliderVM = CheckBoxAndSliderOf<int>;
using FloatingCheckBoxAndSliderVM = CheckBoxAndSliderOf<float>;

/// One of a list of options, as a drop-down list or a group of radio buttons. Its state is the option's index.
class OptionSettingVM : public SettingVM {
public:
    using Serialize = std::function<std::string(int)>;
    using Deserialize = std::function<std::optional<int>(const std::string&)>;

    // The order of the options fixes the meaning of the index, so access, serialize and
    // deserialize must all follow that order.
    OptionSettingVM(const CreateSettingInfo& info, std::vector<std::string> options, SettingAccess<int> access,
                    Serialize serialize, Deserialize deserialize, std::function<void(int)> changedOpt);

    void InitVMI(std::function<int()> getState, std::function<void(int)> setState);
    void Populate(const GameTemplate& settings) override;
    bool ValidateAndSubmit(StackRef stack, GameTemplate& settings, bool showAlerts) override;

    const std::vector<std::string>& Options() const { return _options; }
    /// The choice that the control shows.
    int GetState() const { return _getState(); }
    // This and its counterpart below turn an index into text and back. Populate and
    // ValidateAndSubmit do not use them; they work on the index alone.
    const Serialize& SerializeFn() const { return _serialize; }
    // Gives nothing for text that stands for no option, so a caller must test the result before
    // using it as an index.
    const Deserialize& DeserializeFn() const { return _deserialize; }
    const std::function<void(int)>& ChangedOpt() const { return _changedOpt; }

private:
    std::vector<std::string> _options;
    SettingAccess<int> _access;
    Serialize _serialize;
    Deserialize _deserialize;
    std::function<void(int)> _changedOpt;
    std::function<int()> _getState;
    std::function<void(int)> _setState;
};

// Adds the texts and the width around the list; loading, submitting and the listener are the
// base's.
class DropDownSettingVM : public OptionSettingVM {
public:
    DropDownSettingVM(const CreateSettingInfo& info, std::string wikiLink, std::string label,
                      std::vector<std::string> options, SettingAccess<int> access, Serialize serialize,
                      Deserialize deserialize, int labelWidth, std::function<void(int)> changedOpt = {})
        : OptionSettingVM(info, std::move(options), std::move(access), std::move(serialize), std::move(deserialize),
                          std::move(changedOpt)),
          WikiLink(std::move(wikiLink)),
          Label(std::move(label)),
          LabelWidth(labelWidth) {}

    std::string WikiLink;
    std::string Label;
    /// -1 lets the label take its natural width.
    int LabelWidth;
};

/// Shown under the setting's name.
class RadioButtonSettingVM : public OptionSettingVM {
public:
    using OptionSettingVM::OptionSettingVM;
    // The option list under another name, so a label's position is the index that GetState
    // returns.
    const std::vector<std::string>& Labels() const { return Options(); }
};

}  // namespace quorvel
