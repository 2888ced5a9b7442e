#include "client/live/dialogs/deployment_slider.hpp"

#include "client/platform/application/device.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/input_helpers.hpp"
#include "engine/input/input_system.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/live/states/building_turn_state.hpp"

namespace quorvel {

using namespace engine;

DeploymentSlider::DeploymentSlider(StackRef stack, LiveVM& vm, TerritoryIDType territoryID, int max, int initial)
    : Dialog(stack), TerritoryID(territoryID), _vm(vm), _max(max), _initial(initial) {
    IsModal = false;
    SetPosition = false;
}

void DeploymentSlider::Build() {
    const std::string name = _vm.Links.Map->Territories.at(TerritoryID).Name;
    DialogWindow(
        "Deploy to " + RichTextUtility::Literal(name),
        // Room below the slider for the numbers of its ticks.
        Row(SliderBar(Slider, 0, std::max(0, _max), 0).Share(), NumberField(ArmiesBox)).Padding(Theme::kItemGap, 0),
        Space(Theme::kItemGap), Actions(PrimaryButton(DoneBtn, "Done")))
        .Width(kWidth)
        .Named("DeploymentSlider");
    Slider->SetWholeNumbers(true);
    Write(_max, _initial);
    Slider->ValueChanged.Add([this](float value) {
        // The advance hotkey and the arrow move a focused slider, which must not change the deployment.
        if (_updatingValues || engine::Input().IsKeyHeld(KeyCode::A) || engine::Input().IsKeyHeld(KeyCode::LeftArrow)) {
            return;
        }
        // The box shows what the slider was moved to.
        const int armies = static_cast<int>(value);
        ArmiesBox->SetTextSilently(std::to_string(armies));
        Changed(armies);
    });
    PmqExtenz::DisableLetters(*ArmiesBox);
    ArmiesBox->ValueChanged.Add([this](const std::string& text) {
        // What is no whole number of none or more changes nothing; the phase limits the rest.
        const std::optional<int> value = SharedUtility::TryParseInt(text);
        if (_updatingValues || !value || *value < 0) {
            return;
        }
        Changed(*value);
        _updatingValues = true;
        try {
            Slider->SetValueSilently(static_cast<float>(std::min(*value, std::max(0, _max))));
        } catch (...) {
            _updatingValues = false;
            throw;
        }
        _updatingValues = false;
    });
    DoneBtn->Clicked.Add([this] { Close(); });
    // With a keyboard at hand the number is typed at once, and Enter is Done.
    if (!Utility::IsMobile()) {
        ArmiesBox->Focus();
        ArmiesBox->SelectAll();
    }
}

void DeploymentSlider::UpdateDeploymentSlider(int max, int current) {
    Write(max, current);
}

void DeploymentSlider::Write(int max, int current) {
    _max = max;
    _updatingValues = true;
    try {
        Slider->SetRange(0, static_cast<float>(std::max(0, max)));
        Slider->SetValueSilently(static_cast<float>(current));
        ArmiesBox->SetTextSilently(std::to_string(current));
        PmqExtenz::SetSliderTicks(*Slider, true, 6, 10);
    } catch (...) {
        _updatingValues = false;
        throw;
    }
    _updatingValues = false;
}

void DeploymentSlider::Changed(int value) {
    if (_updatingValues) {
        return;
    }
    _vm.BuildingTurn().Deploying.SliderChange(TerritoryID, value);
}

void DeploymentSlider::Close() {
    if (!IsOpenOrOpening()) {
        return;
    }
    // The slider closes even as the game goes, which then has nothing selected to drop.
    if (!_vm.IsDisposed()) {
        _vm.Deselect();
    }
    CloseDialog();
}

}  // namespace quorvel
