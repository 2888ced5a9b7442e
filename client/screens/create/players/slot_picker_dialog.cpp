/*
 * Builds a dialog with one button per slot and hands the slot picked to the callback given at
 * construction. Build wires the fixed buttons and fills the container through AddSlots. When the
 * scenario opened from here is saved, the slot buttons are thrown away and AddSlots runs again
 * with the slots of the changed scenario.
 */
#include "client/screens/create/players/slot_picker_dialog.hpp"

#include "client/ui/screen_kit.hpp"
#include "shared/foundation/text/phrases.hpp"
#include "shared/model/settings/custom_scenario.hpp"

namespace quorvel {

using namespace engine;

namespace {

constexpr float kSlotButtonHeight = 30;

}  // namespace

SlotPickerDialog::SlotPickerDialog(StackRef stack, std::string playerName, std::vector<SlotType> slots,
                                   ViewScenario viewScenario, std::function<void(SlotType)> selected)
    : Dialog(std::move(stack)),
      _playerName(std::move(playerName)),
      _slots(std::move(slots)),
      _viewScenario(std::move(viewScenario)),
      _selected(std::move(selected)) {}

void SlotPickerDialog::Build() {
    DialogWindow("Choose a slot",
                 Paragraph(Header, "Please choose the slot for " + RichTextUtility::Literal(_playerName) +
                                       ".  This will determine what territories from the Custom Scenario they "
                                       "start with."),
                 Grid(120).As(MainContainer),
                 Actions(GhostButton(ViewScenarioBtn, "View Scenario").WithIcon("map").Hidden(!_viewScenario), Spacer(),
                         GhostButton(CancelBtn, "Cancel").Cancels()));
    CancelBtn->Clicked.Add([this] { Close(); });
    // An empty callback leaves the button hidden and unwired, since calling an empty std::function
    // would throw.
    if (_viewScenario) {
        ViewScenarioBtn->Clicked.Add([this] {
            // The scenario's screen may hand its save back after this dialog has gone.
            _viewScenario(Bind([this](const CustomScenario& changed) {
                // The matches are gathered first, so that destroying a child cannot disturb the
                // list being walked. The prefix must stay the same as the name AddSlots gives its
                // buttons, or old ones would remain beside the new.
                std::vector<Object*> old;
                for (Object* child : MainContainer->Children()) {
                    if (child->Name().starts_with("Slot_")) {
                        old.push_back(child);
                    }
                }
                for (Object* child : old) {
                    child->Destroy();
                }
                AddSlots(changed.SlotsAvailable());
            }));
        });
    }
    AddSlots(_slots);
}

void SlotPickerDialog::AddSlots(const std::vector<SlotType>& slots) {
    for (const SlotType slot : slots) {
        Append(Node(*MainContainer), {SecondaryButton("Slot " + SharedUtility::ToHumanLetters(slot.GetValue()),
                                                      [this, slot] {
                                                          // The callback runs while the dialog is still open,
                                                          // and closing comes last because the lambda reads
                                                          // its members through this.
                                                          _selected(slot);
                                                          Close();
                                                      })
                                          .Height(kSlotButtonHeight)
                                          .Named("Slot_" + std::to_string(slot.GetValue()))});
    }
}

}  // namespace quorvel
