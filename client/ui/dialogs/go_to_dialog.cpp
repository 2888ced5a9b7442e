/*
 * Turns a pasted link into one action and runs it. The trimmed text of the field goes to the
 * shell's `ParseUrl`, and the number of actions it returns decides the rest: exactly one closes
 * the dialog and runs, while none or several raise an alert and leave the dialog open, with the
 * text still there to correct.
 */
#include "client/ui/dialogs/go_to_dialog.hpp"

#include "client/platform/application/device.hpp"
#include "client/ui/navigation/scene_stack.hpp"
#include "client/ui/navigation/shell_hooks.hpp"
#include "engine/ui/ui.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"

namespace quorvel {

using namespace engine;

void GoToDialog::Build() {
    const Node field = TextField(InputField, "Paste a link");
    const std::string example = ConfigurationVM::Settings().HttpRoot + "MultiPlayer?GameID=1234567";
    // On a phone the focus would bring up the keyboard, over the paste menu.
    DialogWindow("Go to a link", Utility::IsMobile() ? field : field.AutoFocus(),
                 Caption("Example: " + example).Plain(), Actions(CancelButton(), PrimaryButton(SubmitBtn, "Go")));
    SubmitBtn->Clicked.Add([this] { OkayClicked(); });
}

void GoToDialog::OkayClicked() {
    const std::vector<Action> actions = Shell().ParseUrl(Stack(), std::string(Trim(InputField->Text())), true);
    if (actions.empty()) {
        AlertVM::DoPopup(Stack(),
                         "Sorry, this url does not contain any supported components.  Try pasting a game or map link, "
                         "for example.");
    } else if (actions.size() > 1) {
        AlertVM::DoPopup(Stack(),
                         "Sorry, this url has more than one associated action.  Please ensure it only goes one place.");
    } else {
        // Closing comes first, so the dialog is already on its way out when the action runs. The
        // local vector holds the action, so it does not depend on the dialog.
        Close();
        actions.front()();
    }
}

}  // namespace quorvel
