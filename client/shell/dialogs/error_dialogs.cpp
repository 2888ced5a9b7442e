/*
 * Builds the crash and notice dialogs and installs the callbacks through which the error handler
 * opens them. Init stores two hooks in the handler's installed Hooks object. Each hook shows its
 * dialog on the overlays of the given stack's controller and hands back the dialog's token.
 */
#include "client/shell/dialogs/error_dialogs.hpp"

#include "client/ui/screen_kit.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"

namespace quorvel {

using namespace engine;

void ErrorHandlerDialog::Build() {
    // Without a server there is nobody to send a report to.
    const bool canReport = ConfigurationVM::HasServer();
    DialogWindow(
        "Something went wrong", Paragraph(_crash.TryAgain),
        Column(Caption(_crash.SubmitLabel), TextArea(CommentBox, "What were you doing?", 3)).Hidden(!canReport),
        TextArea(DetailsInput, {}, 8).Hidden(),
        Actions(GhostButton(ShowDetailsBtn, "Show details"), CancelButton("Close"),
                PrimaryButton(SubmitReportBtn, "Submit report").Hidden(!canReport)));

    // The text is set while the box is still hidden, so the button below has only to reveal the
    // box and hide itself.
    DetailsInput->SetText(_crash.Details);
    DetailsInput->SetReadOnly(true);
    ShowDetailsBtn->Clicked.Add([this] {
        DetailsInput->SetActive(true);
        ShowDetailsBtn->SetActive(false);
    });
    // The comment box is read at the click, so the report carries what has been typed by then.
    SubmitReportBtn->Clicked.Add(
        [this] { _crash.SubmitReport(Stack(), CommentBox->Text(), Bind([this] { Close(); })); });
}

void NoticeDialog::Build() {
    DialogWindow(_title, Paragraph(_message), Actions(PrimaryButton("Close", [this] { Close(); })));
}

void ErrorDialogs::Init() {
    ErrorHandler::Hooks& hooks = ErrorHandler::Installed();
    hooks.ShowCrashDialog = [](StackRef stack, const ErrorHandler::Crash& crash) {
        return ShowDialog<ErrorHandlerDialog>(ControllerOf(stack).Overlays(), StackOf(stack), crash).Token();
    };
    hooks.ShowNoticeDialog = [](StackRef stack, const std::string& title, const std::string& message) {
        return ShowDialog<NoticeDialog>(ControllerOf(stack).Overlays(), StackOf(stack), title, message).Token();
    };
}

}  // namespace quorvel
