/*
 * Puts the community rules in front of the player and lets the game go on only after the server
 * has accepted the agreement. Init hands ShowRules to the rules view model as its handler, and
 * ShowRules keeps a handle to the open dialog in the run state. Pressing the button sends the
 * request, and its reply handler closes the dialog, records the agreement and runs the
 * continuation.
 */
#include "client/shell/notices/rules_dialog.hpp"

#include "client/platform/account/sign_in_persistence.hpp"
#include "client/ui/screen_kit.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/protocol/requests/sign_in_requests.hpp"
#include "shared/viewmodels/notices/rules_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {

using namespace engine;

namespace {

struct RulesState {
    Handle<RulesDialog> RulesDialogOpt;
};

// Turns Windows line ends into plain ones, so "a\r\nb" becomes "a\nb".
std::string WithoutCarriageReturns(std::string text) {
    std::erase(text, '\r');
    return text;
}

}  // namespace

void RulesDialog::Init() {
    RulesVM::Init(ShowRules);
}

void RulesDialog::ShowRules(StackRef stack, const std::string& changedString, std::function<void()> cont) {
    Handle<RulesDialog>& open = RunState<RulesState>().RulesDialogOpt;
    // Nothing here resets the handle when the dialog closes, so a later call relies on it turning
    // false by itself.
    if (open || !TryStackOf(stack)) {
        return;
    }
    open = ShowDialog<RulesDialog>(PersistantDialogsOf(stack), stack, changedString, std::move(cont));
}

RulesDialog::RulesDialog(StackRef stack, std::string changedString, std::function<void()> cont)
    : Dialog(stack), _changedString(std::move(changedString)), _cont(std::move(cont)) {}

void RulesDialog::Build() {
    DialogFrame("Quorvel's rules", {},
                Paragraph(MainLabel, WithoutCarriageReturns(_changedString + std::string(RulesVM::Rules))).Plain(),
                Actions(PrimaryButton(AcceptBtn, "I agree").Default()));
    AcceptBtn->Clicked.Add([this] { Accept(); });
}

void RulesDialog::Accept() {
    Message::AcceptRulesAsync(SignIn::AuthOpt(), RulesVM::RulesID,
                              WaitDialogVM::During(Stack(), "Accepting...", "RulesAccept", Bind([this](Reply<> reply) {
                                                       // An error leaves by exception here, so the dialog
                                                       // stays open, nothing is recorded and the
                                                       // continuation does not run.
                                                       reply.ThrowIfError();
                                                       CloseDialog();
                                                       RulesVM::RecordRulesAcceptedLocally();
                                                       SignInPersistence::UpdateIfSaved();
                                                       // The continuation may be empty, and calling an
                                                       // empty std::function throws.
                                                       if (_cont) {
                                                           _cont();
                                                       }
                                                   })));
}

}  // namespace quorvel
