#include "client/screens/account/sign_in/warning_scenes.hpp"

#include "client/platform/account/sign_in_persistence.hpp"
#include "client/platform/account/sign_in_utility.hpp"
#include "client/platform/logging/logging.hpp"
#include "client/screens/account/help/help_scenes.hpp"
#include "client/shell/display_options.hpp"
#include "client/ui/navigation/shell_hooks.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/colors.hpp"
#include "shared/foundation/markup/rich_text.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/protocol/players/player.hpp"
#include "shared/protocol/players/sign_in_records.hpp"
#include "shared/protocol/requests/sign_in_requests.hpp"
#include "shared/viewmodels/account/account_vms.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"
#include "shared/viewmodels/notices/rules_vm.hpp"
#include "shared/viewmodels/session/player_refresh.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {
namespace {

using namespace engine;

bool AnyWaitDialog() {
    for (SceneController* controller : SceneControllers::All()) {
        if (WaitDialogVM::IsActive(controller->Stack())) {
            return true;
        }
    }
    return false;
}

/// The stack of the last tab; every other tab closes, and tabs stay off.
SceneStack& TakeOverTabs() {
    SceneController& last = SceneControllers::Last();
    SignInUtility::Installed().CloseOtherTabs.Raise(last.Stack());
    DisplayOptions::SetStackTabsEnabled(false);
    return last.Stack();
}

}  // namespace

void BlockEverything(Scene& scene) {
    scene.CompletelyBlockBackButton = true;
    scene.PreventPushingAnySceneOnTop = true;
    scene.OverrideBackButtonOpt = [] { return false; };
}

WarningScene::WarningScene(StackRef stack) : Screen(stack, "Warning") {}

void WarningScene::CheckWarningAndSuspension() {
    TimerVM::Delay("WarningScene-DontPauseTests", 1000, CheckLaunchInternal);
}

void WarningScene::CheckLaunchInternal() {
    if (!App().Started() || !SceneControllers::LastOpt() || AnyWaitDialog()) {
        TimerVM::Delay("WarningSceneInternal-DontPauseTests", 1000, CheckLaunchInternal);
        return;
    }
    const Player* player = SignIn::CurrentPlayerOpt();
    if (player && player->IsSuspended()) {
        SuspendedScene::Show(SceneControllers::Last().Stack());
    } else if (!player || !player->PendingWarning()) {
        Logging::Log("WarningScene", "No pending warning");
    } else {
        Logging::Log("WarningScene", "pending warning detected, initializing warning scene");
        SceneStack& stack = TakeOverTabs();
        MakeScreen<WarningScene>(stack).Push();
    }
}

void WarningScene::Build() {
    const std::string text =
        "You've reached this page because you have violated some of Quorvel's rules.\r\n\r\nThe reason for this "
        "warning follows:\r\n\r\n<color=" +
        // The reason stands out in the theme's warning colour: a dark blue would vanish on the dark page.
        Utility::ColorToHexString(Theme::kWarning.ToBytes()) + ">" +
        RichTextUtility::Literal(SignIn::CurrentPlayer().PendingWarningText.value_or("")) +
        "</color>\r\n\r\nPlease take this opportunity to review the rules:\r\n" +
        RichTextUtility::Literal(RulesVM::Rules) +
        "\r\n\r\nIt's important that everyone feels welcome to Quorvel, and you are expected to treat all other "
        "players with respect.  If you agree to obey the rules from now on, type 'I understand' into the box below "
        "and then tap Proceed.  Any further rule breaking could result in suspensions or permanent banning.";
    Page("Warning", {},
         Column(Notice("A warning has been put on your account", Tone::Warning), Paragraph({MainLabel, text}),
                FormRow("Type 'I understand'", TextField(InputBox)), Footer(PrimaryButton(ProceedBtn, "Proceed")))
             .Gap(Theme::kGroupGap));
    BlockEverything(*GetScene());
    ProceedBtn->Clicked.Add(*this, [this] { ProceedClicked(); });
}

void WarningScene::ProceedClicked() {
    const std::string& typed = InputBox->Text();
    if (Utf16Length(typed) < 6) {
        AlertVM::DoPopup(Stack(), "Please read this entire screen before tapping Proceed");
        return;
    }
    if (ToLower(Trim(typed)) != "i understand") {
        AlertVM::DoPopup(Stack(), "Please check that the text you entered is correct.");
        return;
    }
    Message::AcknowledgeWarningAsync(
        SignIn::AuthOpt(),
        WaitDialogVM::During(Stack(), "Please wait...", "AcknowledgeWarning", Bind([this](const Reply<>& reply) {
                                 reply.ThrowIfError();
                                 if (Player* player = SignIn::CurrentPlayerOpt()) {
                                     player->PendingWarningText.reset();
                                 }
                                 SignInPersistence::UpdateIfSaved();
                                 Close();
                             })));
}

SuspendedScene::SuspendedScene(StackRef stack, std::string text, bool permanent)
    : Screen(stack, "Suspended"), _text(std::move(text)), _permanent(permanent) {}

void SuspendedScene::Show(StackRef) {
    Logging::Log("SuspendedScene", "suspension detected, initializing SuspendedScene");
    SceneStack& stack = SceneControllers::Last().Stack();
    Message::GetSuspensionDataAsync(
        SignIn::AuthOpt(),
        WaitDialogVM::During(
            stack, "Loading...", "GetSuspensionData",
            [stack = StackRef(stack)](Reply<std::optional<SuspensionData>> reply) {
                const SuspensionData& data = reply.Require();
                if (data.Lifted) {
                    Logging::Log("SuspendedScene", "Not calling continuation since suspension was lifted");
                    return;
                }
                SceneStack& on = TakeOverTabs();
                const std::string text =
                    SuspensionVM::SuspensionString(data, [](DateTime date) { return ToString(date); });
                SuspendedScene& screen = MakeScreen<SuspendedScene>(on, text, SuspensionVM::IsPermanent(data));
                on.ClearAndReplaceWith(std::make_shared<NonSerializedSceneInfo>(screen.GetScene()));
            }));
}

void SuspendedScene::Check(StackRef stack) {
    if (const Player* player = SignIn::CurrentPlayerOpt(); player && player->IsSuspended()) {
        Show(stack);
    }
}

void SuspendedScene::Build() {
    Page("Suspended", {},
         Column(Notice(_permanent ? "Your account is banned permanently: this suspension never ends"
                                  : "Your account is suspended",
                       Tone::Danger),
                Paragraph({Text, RichTextUtility::Literal(_text)}),
                Footer(DangerButton(DeleteAccountBtn, "Delete account").WithIcon("delete_forever"),
                       SecondaryButton(SignOutBtn, "Sign out").WithIcon("logout")))
             .Gap(Theme::kGroupGap));
    BlockEverything(*GetScene());
    SignOutBtn->Clicked.Add(*this, [this] { SignOut(); });
    // The one screen that may stand over the notice, and nothing over it; the notice blocks again once it is back.
    DeleteAccountBtn->Clicked.Add(*this, [this] {
        GetScene()->PreventPushingAnySceneOnTop = false;
        DeleteAccountScene* deleting = PushScreen<DeleteAccountScene>(Stack(), Bind([this] { SignOut(); }));
        GetScene()->PreventPushingAnySceneOnTop = true;
        if (deleting != nullptr) {
            deleting->GetScene()->PreventPushingAnySceneOnTop = true;
        }
    });
    WatchForLift();
}

void SuspendedScene::SignOut() {
    // The notice holds the whole stack; signing out gives it back to the menu beneath the sign-in.
    SceneStack& stack = Stack();
    if (Shell().MakeMainMenu) {
        stack.ClearAndReplaceWith(Shell().MakeMainMenu(stack));
    }
    SignInUtility::SignOut(stack);
}

void SuspendedScene::WatchForLift() {
    TimerVM::Delay("SuspendedScene-Lift", kLiftCheckMs, Bind([this] {
                       if (!SignIn::IsSignedIn()) {
                           return;
                       }
                       Message::GetSuspensionDataAsync(SignIn::AuthOpt(),
                                                       Bind([this](const Reply<std::optional<SuspensionData>>& reply) {
                                                           if (!reply.Error && reply.Value && reply.Value->Lifted) {
                                                               Lifted();
                                                           } else {
                                                               WatchForLift();
                                                           }
                                                       }));
                   }));
}

void SuspendedScene::Lifted() {
    Logging::Log("SuspendedScene", "suspension lifted, leaving the notice");
    if (Player* player = SignIn::CurrentPlayerOpt()) {
        player->SuspendedUntil = DateTime::MinValue;
    }
    SceneStack& stack = Stack();
    if (Shell().MakeMainMenu) {
        stack.ClearAndReplaceWith(Shell().MakeMainMenu(stack));
    }
    SignIn::RefreshPlayerQuietly([](const SignInReturn&) {});
}

}  // namespace quorvel
