#pragma once

#include "client/ui/dialogs/dialog.hpp"
#include "shared/foundation/core/ids.hpp"

namespace quorvel {

class LiveVM;

/// Sets the armies deployed on one territory, from none to the most that may go there. It opens beside the
/// territory, never over its number, and reports each change to the deploying phase.
class DeploymentSlider final : public Dialog {
public:
    static constexpr float kWidth = 320;

    DeploymentSlider(StackRef stack, LiveVM& vm, TerritoryIDType territoryID, int max, int initial);

    engine::SliderRef Slider;
    engine::InputFieldRef ArmiesBox;
    engine::ButtonRef DoneBtn;
    const TerritoryIDType TerritoryID;

    void UpdateDeploymentSlider(int max, int current);
    /// Deselects the territory, which makes the phase close the slider again; that second call ends here.
    void Close() override;

private:
    void Build() override;
    void Write(int max, int current);
    void Changed(int value);

    LiveVM& _vm;
    int _max;
    int _initial;
    /// Set while the slider writes its own controls, whose change events then go nowhere.
    bool _updatingValues = false;
};

}  // namespace quorvel
