#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "client/screens/create/settings/setting_controls.hpp"
#include "shared/model/settings/open_seat_prerequisite.hpp"

namespace quorvel {

class PrerequisitesSettingVM;

/// Who may take an open seat: a least level, a most boot percentage and a least win rate in ranked 1v1 games, each
/// switched on by its own check box.
class PrerequisitesSetting final : public SettingControl {
public:
    PrerequisitesSetting(StackRef stack, PrerequisitesSettingVM& vm);

    engine::ToggleRef LevelToggle;
    engine::ObjectRef LevelContainer;
    engine::InputFieldRef LevelBox;
    engine::SliderRef LevelSlider;
    engine::ToggleRef BootPercentageToggle;
    engine::ObjectRef BootPercentageContainer;
    engine::InputFieldRef BootPercentageBox;
    engine::SliderRef BootPercentageSlider;
    engine::ToggleRef Ranked1v1WinPercentToggle;
    engine::ObjectRef Ranked1v1WinPercentContainer;
    engine::InputFieldRef Ranked1v1WinPercentBox;
    engine::SliderRef Ranked1v1WinPercentSlider;
    PrerequisitesSettingVM& VM;

    /// The rows whose check box is on, in row order.
    std::vector<OpenSeatPrerequisite> GetState() const;
    /// Each row shows the first prerequisite of its kind.
    void SetState(const std::vector<OpenSeatPrerequisite>& prerequisites);

private:
    struct Condition {
        OpenSeatPrerequisiteEnum Kind;
        OpenSeatPrerequisiteTypeEnum Bounds;
        int Default;
        engine::ToggleRef* Toggle;
        engine::ObjectRef* Container;
        engine::InputFieldRef* Box;
        engine::SliderRef* Slider;
        /// The record that the row was filled from and the text it showed, kept while the box is left alone.
        std::optional<OpenSeatPrerequisite> Shown;
        std::string ShownText;
    };

    void Build() override;
    engine::Node RowNode(Condition& row, std::string label, int maximum);
    static void ShowUsable(engine::Object& container, bool on);

    std::array<Condition, 3> _rows;
};

}  // namespace quorvel
