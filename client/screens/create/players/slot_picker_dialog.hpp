#pragma once

#include <functional>
#include <string>
#include <vector>

#include "client/ui/dialogs/dialog.hpp"
#include "shared/foundation/core/ids.hpp"

namespace quorvel {

struct CustomScenario;

/// Which slot of a custom scenario a player takes, and so which territories he starts with.
class SlotPickerDialog final : public Dialog {
public:
    using ViewScenario = std::function<void(std::function<void(const CustomScenario&)> onSave)>;

    /// Without `viewScenario` the scenario cannot be opened from here.
    SlotPickerDialog(StackRef stack, std::string playerName, std::vector<SlotType> slots, ViewScenario viewScenario,
                     std::function<void(SlotType)> selected);

    engine::LabelRef Header;
    engine::ObjectRef MainContainer;
    engine::ButtonRef ViewScenarioBtn;
    engine::ButtonRef CancelBtn;

    /// A button for each slot, in order.
    void AddSlots(const std::vector<SlotType>& slots);

private:
    void Build() override;

    std::string _playerName;
    std::vector<SlotType> _slots;
    ViewScenario _viewScenario;
    std::function<void(SlotType)> _selected;
};

}  // namespace quorvel
