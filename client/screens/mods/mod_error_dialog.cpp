/*
 * Turns a mod's failure into text, shows it in a dialog and may pass it on to the server. The
 * exception overload of Show builds the text with ErrorText and hands it to the string overload,
 * which replaces the dialog on screen and then decides about a report. The handle of that dialog
 * and the record of reports live in run state, so they outlast any single dialog.
 */
#include "client/screens/mods/mod_error_dialog.hpp"

#include <fmt/format.h>

#include "client/platform/logging/logging.hpp"
#include "client/ui/screen_kit.hpp"
#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/errors/exception_report.hpp"
#include "shared/protocol/requests/report_requests.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {
namespace {

using namespace engine;

struct Reports {
    Handle<ModErrorDialog> Shown;
    // A key stays here even when the limit then refuses its report.
    HashSet<std::string> ErrorsSentToServer;
    int NumReportsSent = 0;
};

Reports& State() {
    return RunState<Reports>();
}

}  // namespace

ModErrorDialog::ModErrorDialog(StackRef stack, std::string errorDetails)
    : Dialog(stack), _errorDetails(std::move(errorDetails)) {}

void ModErrorDialog::Build() {
    DialogWindow(
        "A mod has failed",
        Notice("Something went wrong in one of this game's mods. The game goes on without what it was doing.",
               Tone::Warning),
        TextArea(DetailsInput).Hidden(),
        Actions(SecondaryButton(ShowDetailsBtn, "Show details"), PrimaryButton("OK", [this] { Close(); }).Default()));
    DetailsInput->SetReadOnly(true);
    ShowDetailsBtn->Clicked.Add(*this, [this] {
        DetailsInput->SetText(_errorDetails);
        DetailsInput->Owner().SetActive(true);
        ShowDetailsBtn->Owner().SetActive(false);
    });
}

void ModErrorDialog::Show(StackRef stack, const std::string& errorDetails, std::optional<GameIDType> gameID,
                          std::optional<ModIDType> modIDIfKnown, bool fromServer) {
    // Closing the previous dialog first keeps a mod that fails repeatedly from piling up windows.
    if (Handle<ModErrorDialog>& shown = State().Shown) {
        shown->CloseDialog();
    }
    State().Shown = ShowDialog<ModErrorDialog>(ControllerOf(stack).PersistantDialogs(), stack, errorDetails);
    // A report has to name a mod, and a failure that came from the server is not sent back to it.
    if (modIDIfKnown && !fromServer) {
        ReportErrorToServer(errorDetails, gameID, *modIDIfKnown);
    }
}

std::string ModErrorDialog::ErrorText(const std::optional<std::string>& modNameOpt, const std::exception& error) {
    std::string text = modNameOpt ? fmt::format("Sorry, the mod \"{}\" has failed.", *modNameOpt)
                                  : std::string("Sorry, the mod has failed.");
    text += "  Error: \n";
    // The cast gives null for an exception without script details; then, or when the decorated
    // message is empty, what() supplies the text.
    const auto* script = dynamic_cast<const ScriptErrorDetails*>(&error);
    const std::string decorated = script ? script->DecoratedMessage() : std::string();
    text += decorated.empty() ? std::string(error.what()) : decorated;
    if (script && !script->CallStack().empty()) {
        text += fmt::format("\n{}", fmt::join(script->CallStack(), "\n"));
    }
    return text;
}

void ModErrorDialog::Show(StackRef stack, const std::optional<std::string>& modNameOpt, const std::exception& error,
                          std::optional<GameIDType> gameID, std::optional<ModIDType> modIDIfKnown, bool fromServer) {
    Show(stack, ErrorText(modNameOpt, error), gameID, modIDIfKnown, fromServer);
}

bool ModErrorDialog::ReportErrorToServer(const std::string& errorDetails, std::optional<GameIDType> gameID,
                                         ModIDType modID) {
    Reports& reports = State();
    // Mod 7 in game 12 gives "7_12_" and the details, without a game "7__" and the details, so the
    // same error in another game counts as new.
    const std::string key =
        fmt::format("{}_{}_{}", modID, gameID ? fmt::format("{}", *gameID) : std::string(), errorDetails);
    // A repeated key stops at the insert and uses up none of the limit. The tenth distinct failure
    // raises the count to 10 and is sent; the eleventh raises it to 11 and is refused.
    if (!reports.ErrorsSentToServer.insert(key).second || ++reports.NumReportsSent > kMaxReportsPerRun) {
        return false;
    }
    Logging::Log("ModErrorDialog", "Sending up mod failure message");
    Message::ReportModFailureAsync(SignIn::AuthOpt(), gameID, modID, errorDetails, "", [](const Reply<void>& reply) {
        Logging::Log("ModErrorDialog", "Mod failure callback. err={}", reply.Error ? reply.Error->what() : "");
    });
    return true;
}

}  // namespace quorvel
