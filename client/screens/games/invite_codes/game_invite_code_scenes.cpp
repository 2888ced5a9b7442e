#include "client/screens/games/invite_codes/game_invite_code_scenes.hpp"

#include "client/live/game_root.hpp"
#include "client/ui/screen_kit.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/protocol/requests/lobby_requests.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {

using namespace engine;

GameInviteCodeScene::GameInviteCodeScene(StackRef stack) : Screen(stack, "Game Invite Code") {}

void GameInviteCodeScene::Build() {
    ScreenPage(HeaderTools(TopRightControlPlaceholder()),
               CardPanel(Row(IconTile("key", Tone::Accent, Theme::kFeatureIconSize),
                             Titled("Join with a code", "Enter the code you were given to join its game.").Grow()),
                         TextField(CodeBox, "Invite code").AutoFocus(),
                         Actions(PrimaryButton(SubmitBtn, "Join").WithIcon("login")))
                   .Gap(Theme::kGroupGap)
                   .MaxWidth(Theme::kPageWidth));
    CodeBox->SubmitsOnEnter = true;
    CodeBox->Submitted.Add(*this, [this](const std::string&) { Submit(); });
    SubmitBtn->Clicked.Add(*this, [this] { Submit(); });
}

void GameInviteCodeScene::Submit() {
    const std::string code = CodeBox->Text();
    if (ToLower(Trim(code)).empty()) {
        AlertVM::DoPopup(Stack(), "Please enter the code you were given");
        return;
    }
    Message::GetGameByInviteCodeAsync(
        SignIn::AuthOpt(), code,
        WaitDialogVM::During(
            Stack(), "Finding game...", "GetGameByInviteCode", Bind([this](Reply<std::optional<GameInviteCode>> reply) {
                if (reply.Is(ErrorTypes::GameInviteCodeKeyNotFound)) {
                    AlertVM::DoPopup(Stack(), "Invalid code!");
                    return;
                }
                GameInviteCode found = std::move(reply.Require());
                if (found.GameID) {
                    StackOf(Stack()).Swap(GetScene(),
                                          GameRoot::Create(Stack(), *found.GameID, "GameInviteCodeScene", true, false));
                    return;
                }
                MakeScreen<GameInviteCodeWaitScene>(Stack(), std::move(found)).SwapIn(GetScene());
            })));
}

GameInviteCodeWaitScene::GameInviteCodeWaitScene(StackRef stack, GameInviteCode code)
    : Screen(stack, "Game Invite Code Wait", "Invite code"), _code(std::move(code)) {}

void GameInviteCodeWaitScene::Build() {
    ScreenPage(CardPanel(Row(BusyIndicator(Theme::kFeatureIconSize),
                             Column(Heading({CodeLabel, "Code: " + RichTextUtility::Literal(_code.Code)}),
                                    Paragraph("The game for this code has not been created yet. It will open here "
                                              "as soon as it is."))
                                 .Gap(Theme::kTightGap)
                                 .Grow())
                             .Gap(Theme::kGroupGap),
                         Actions(SecondaryButton(CancelBtn, "Cancel")))
                   .Gap(Theme::kGroupGap)
                   .MaxWidth(Theme::kPageWidth));
    CancelBtn->Clicked.Add(*this, [this] {
        _cancelled = true;
        StackOf(Stack()).Pop(GetScene());
    });
    ArmPoll();
}

// The timer and its reply are bound to the screen, so that leaving it by any way stops the polling.
void GameInviteCodeWaitScene::ArmPoll() {
    if (_cancelled) {
        return;
    }
    TimerVM::Delay("GameInviteCodeWaitScene-DontPauseTests", kPollMilliseconds, Bind([this] { Poll(); }));
}

void GameInviteCodeWaitScene::Poll() {
    Message::GetGameByInviteCodeAsync(
        SignIn::AuthOpt(), _code.Code, Bind([this](Reply<std::optional<GameInviteCode>> reply) {
            if (reply.Is(ErrorTypes::GameInviteCodeKeyNotFound)) {
                AlertVM::DoPopup(Stack(), "Sorry, this code has been deleted.");
                StackOf(Stack()).Pop(GetScene());
                return;
            }
            if (!reply.Error && reply.Value && reply.Value->GameID) {
                StackOf(Stack()).Swap(GetScene(), GameRoot::Create(Stack(), *reply.Value->GameID,
                                                                   "GameInviteCodeWaitScene", true, false));
                return;
            }
            ArmPoll();
            reply.ThrowIfError();
        }));
}

}  // namespace quorvel
