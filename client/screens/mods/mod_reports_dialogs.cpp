/*
 * Lists the failure reports of one mod and lets its author read and delete them. The list dialog
 * fetches the reports and makes a row for each; a row can open its report in a dialog of its own.
 * Row and report dialog both delete through the static DeleteReportClicked, and each passes a
 * callback that updates its own part of the screen once the server has confirmed.
 */
#include "client/screens/mods/mod_reports_dialogs.hpp"

#include "client/ui/screen_kit.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/protocol/requests/mod_requests.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {

using namespace engine;

void ViewReportsDialog::Build() {
    DialogWindow(RichTextUtility::Literal(_mod.Name) + ": reports",
                 Row(Spacer(), IconButton(RefreshBtn, "refresh"),
                     DangerButton(DeleteAllBtn, "Delete all").Small().WithIcon("delete")),
                 List().As(RowsContainer))
        .Width(Theme::kWideDialogWidth);
    RefreshBtn->Clicked.Add(*this, [this] { Refresh(); });
    DeleteAllBtn->Clicked.Add(*this, [this] { DeleteAllClicked(); });
    // Comes last because the reply fills RowsContainer, which the window built above has to
    // provide first.
    Refresh();
}

void ViewReportsDialog::Refresh() {
    Message::GetModReportsAsync(
        SignIn::AuthOpt(), _mod.ID,
        WaitDialogVM::During(
            Stack(), "Getting mod reports...", "GetModReports",
            Bind([this](Reply<std::optional<std::vector<ModReport>>> reply) {
                // A failed reply leaves here, before the rows are touched, so the list shown so
                // far stays.
                const std::vector<ModReport>& reports = reply.Require();
                RowsContainer->DestroyChildren();
                if (reports.empty()) {
                    EmptyState("task_alt", "No reports, yay!",
                               "If your mod crashes, details about its error will appear here. Once "
                               "your mod is public, be sure to check back often to keep everything "
                               "working smoothly.")
                        .Named("NoneLabel")
                        .AddTo(*RowsContainer);
                }
                for (const ModReport& report : reports) {
                    Node(CreateView<ViewReportsDialogRow>(nullptr, Stack(), report)).AddTo(*RowsContainer);
                }
            })));
}

void ViewReportsDialog::DeleteAllClicked() {
    AlertVM::DoPrompt(Stack(), {.Message = "Are you sure you wish to delete ALL reports?  This is not recoverable, "
                                           "they will be lost forever.",
                                .Buttons = {"Yes, delete them", "Cancel"},
                                .Destructive = 0,
                                .Chosen = Bind([this](int chosen) {
                                    if (chosen != 0) {
                                        return;
                                    }
                                    Message::DeleteAllModReportsAsync(
                                        SignIn::AuthOpt(), _mod.ID,
                                        WaitDialogVM::During(Stack(), "Deleting all reports...", "",
                                                             Bind([this](const Reply<void>& reply) {
                                                                 // Throws on failure, so the rows go only when the
                                                                 // server has deleted the reports. They are then
                                                                 // removed without another fetch.
                                                                 reply.ThrowIfError();
                                                                 RowsContainer->DestroyChildren();
                                                             })));
                                })});
}

std::string ViewReportsDialogRow::LabelText(std::string_view message) {
    // The two-character line end is replaced first, so that it becomes one space: "a\r\nb\nc"
    // gives "a b c". Replacing "\n" first would leave the "\r" behind. The cut comes last and so
    // measures the joined line.
    return SharedUtility::Ellipse(ReplaceAll(ReplaceAll(message, "\r\n", " "), "\n", " "), kLabelLength);
}

// Static, and tied to no view: the question and the request can outlast the row or dialog that
// started them. Callers therefore wrap `deleted` in Bind when it touches their own members.
void ViewReportsDialogRow::DeleteReportClicked(StackRef stack, int reportID, std::function<void()> deleted) {
    AlertVM::DoPrompt(stack, "Are you sure you want to delete this report? This cannot be undone!", {"Yes", "No"},
                      [stack, reportID, deleted = std::move(deleted)](int chosen) {
                          if (chosen != 0) {
                              return;
                          }
                          Message::DeleteModReportAsync(SignIn::AuthOpt(), reportID,
                                                        WaitDialogVM::During(stack, "Deleting...", "DeleteModReport",
                                                                             [deleted](const Reply<void>& reply) {
                                                                                 // An error leaves here, so `deleted` does not run
                                                                                 // and the report stays on screen.
                                                                                 reply.ThrowIfError();
                                                                                 deleted();
                                                                             }));
                      });
}

void ViewReportsDialogRow::Build() {
    Content(ListRow(Line(RichTextUtility::Literal(LabelText(_report.Message()))).Grow(),
                    SecondaryButton(ViewBtn, "View").Small(), DangerButton(DeleteBtn, "Delete").Small()));
    ViewBtn->Clicked.Add(*this, [this] { ViewClicked(); });
    // Only this row is removed after a deletion; the list is not fetched again.
    DeleteBtn->Clicked.Add(*this,
                           [this] { DeleteReportClicked(_stack, _report.ID, Bind([this] { Owner().Destroy(); })); });
}

void ViewReportsDialogRow::ViewClicked() {
    // Each row keeps at most one report dialog open, and a second click replaces it. Dialogs of
    // different rows can be open side by side.
    if (_opened) {
        _opened->CloseDialog();
    }
    // The callback takes the row out of the list when the report is deleted from inside the
    // dialog. It goes through Bind because Refresh may have destroyed the row while the dialog was
    // open.
    _opened = ShowDialog<ViewReportDialog>(ControllerOf(_stack).PersistantDialogs(), _stack, _report,
                                           Bind([this] { Owner().Destroy(); }));
}

void ViewReportDialog::Build() {
    const std::string log = _report.Log();
    DialogWindow("Report", FormRow("Message", TextArea(MessageField)), FormRow("Log", TextArea(LogField, "", 8)),
                 Actions(DangerButton(DeleteBtn, "Delete"), PrimaryButton("Close", [this] { Close(); })))
        .Width(Theme::kWideDialogWidth);
    MessageField->SetText(_report.Message());
    // A report without a log shows "(none)", so the field does not look as if it failed to load.
    LogField->SetText(log.empty() ? "(none)" : log);
    MessageField->SetReadOnly(true);
    LogField->SetReadOnly(true);
    DeleteBtn->Clicked.Add(*this, [this] {
        ViewReportsDialogRow::DeleteReportClicked(Stack(), _report.ID, Bind([this] {
                                                      CloseDialog();
                                                      // The callback may be empty, and calling an empty
                                                      // std::function throws.
                                                      if (_deleted) {
                                                          _deleted();
                                                      }
                                                  }));
    });
}

}  // namespace quorvel
