/*
 * Runs two dialogs that point the player elsewhere: an offer of 3D maps set against a marker on
 * the screen, and directions for getting the main game. `CheckShow` decides whether to offer,
 * waits, then makes the dialog closed and lets `Init` open and place it; either button stores an
 * answer that later checks look for. The classic dialog keeps a handle to the one shown last, so
 * that a new one replaces it, and swaps its two columns as the sign-in changes.
 */
#include "client/ui/dialogs/pointer_dialogs.hpp"

#include "client/platform/application/app_state.hpp"
#include "client/platform/logging/logging.hpp"
#include "client/platform/openers/account.hpp"
#include "client/ui/navigation/scene_stack.hpp"
#include "client/ui/navigation/shell_hooks.hpp"
#include "client/ui/utility/links.hpp"
#include "engine/controls/button.hpp"
#include "engine/layout/layout_pass.hpp"
#include "engine/scene/object.hpp"
#include "engine/scene/transform.hpp"
#include "engine/ui/ui.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/viewmodels/facades/feedback.hpp"
#include "shared/viewmodels/session/deployment.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "shared/viewmodels/storage/local_storage_vm.hpp"

namespace quorvel {

using namespace engine;

namespace {

struct ShownClassicDialog {
    Handle<QuorvelClassicDialog> Dialog;
};

/// Where this platform's players get the main game.
const std::string& StorePage() {
    switch (App().Profile.System) {
        case TargetSystem::Android: return Deployment().Stores.Android;
        case TargetSystem::IOS: return Deployment().Stores.IOS;
        // Desktop has no store entry here, so it leaves the switch for the web site.
        case TargetSystem::Desktop: break;
    }
    return Deployment().WebSite;
}

// Both buttons come here, but `Close` alone stores nothing, so a dialog shut with the X may be
// offered again.
void RememberAnswer() {
    LocalStorageVM::PlayerSpecificBucket()->SetValue(Try3dDialog::kStorageKey, true);
}

}  // namespace

void Try3dDialog::CheckShow(StackRef stack, const MapDetails& map, Object& topRightPlaceholder,
                            Object& genericContainer, Action reloadCallback) {
    const Player* player = SignIn::CurrentPlayerOpt();
    // The level is a least value: with `kLeastLevel` at 10, a player at 9 is passed over and one
    // at 10 may be asked. The stored key counts by being there, whatever its value.
    if (map.IsBigMapFor3d() || !player || player->Level < kLeastLevel || !Shell().MapsAreFlat() ||
        LocalStorageVM::PlayerSpecificBucket()->ValueExists(kStorageKey)) {
        return;
    }
    // The screen can change during the delay, so its objects are held by handles and tested when
    // the time is up. If the container, the marker or the stack has gone, nothing is shown.
    TimerVM::Delay("Try3dDialog", kDelayMilliseconds,
                   [stack, placeholder = Handle<Object>(topRightPlaceholder),
                    container = Handle<Object>(genericContainer), reloadCallback] {
                       if (container && placeholder && TryStackOf(stack)) {
                           MakeDialog<Try3dDialog>(*container, stack, reloadCallback).Init(*placeholder);
                       }
                   });
}

void Try3dDialog::Build() {
    DialogWindow("Try 3D maps?",
                 Row(Glyph("view_in_ar", Theme::kLeadIconSize).Tint(Theme::kAccent),
                     Paragraph("Maps can be drawn in 3D, with raised mountains and deep seas. Would you like to try "
                               "it on the smaller maps? You can change this at any time in the settings.")
                         .Grow()),
                 Actions(GhostButton(NoThanksBtn, "No thanks").Cancels(), PrimaryButton(OkayBtn, "Try 3D")));
    // The corner of the dialog that goes where the screen shows its top right marker.
    MagicSpot = Object::CreateUi("MagicSpot", &Owner());
    // Kept out of the dialog's layout, without size and pinned at (1, 1), the spot marks the top
    // right corner itself, whatever size the dialog takes.
    MagicSpot->Add<LayoutElement>().SetIgnoreLayout(true);
    MagicSpot->RectTransform().Pin({1, 1});
    MagicSpot->RectTransform().SetSize({0, 0});
    NoThanksBtn->Clicked.Add([this] { NoThanksClicked(); });
    OkayBtn->Clicked.Add([this] { OkayClicked(); });
    // `Init` starts the dialog only after `Build`, so both are set in time: the rest of the screen
    // stays usable, and opening does not centre the dialog.
    IsModal = false;
    SetPosition = false;
}

void Try3dDialog::Init(Object& topRightPlaceholder) {
    AudioVM::Play(AudioVM::Sound::Balloon);
    AnalyticsVM::Track("Try3dDialog/Init");
    StartDialog();
    // Placed at its full size, which it grows to as it opens.
    const Vector3 opening = Transform().LocalScale();
    // With the opening scale still on, the corner would be measured away from where it ends up.
    Transform().SetLocalScale(Vector3(1));
    ForceLayoutPass();
    // Moves the dialog by the gap between its corner and the marker. With the dialog at (500,
    // 300), the corner at (600, 400) and the marker at (780, 580), it goes to (680, 480), which
    // puts the corner on the marker.
    Transform().SetPosition(Transform().Position() + topRightPlaceholder.Transform().Position() -
                            MagicSpot->Transform().Position());
    Transform().SetLocalScale(opening);
}

void Try3dDialog::OkayClicked() {
    AnalyticsVM::Track("Try3dDialog/OkayClicked");
    // The setting changes before the reload, so that it is in force when the callback runs.
    Shell().UseSmall3dMaps();
    RememberAnswer();
    Close();
    Logging::Log("Try3dDialog", "Reloading current scene");
    if (_reloadScene) {
        _reloadScene();
    }
}

void Try3dDialog::NoThanksClicked() {
    AnalyticsVM::Track("Try3dDialog/NoThanksClicked");
    RememberAnswer();
    Close();
}

QuorvelClassicDialog& QuorvelClassicDialog::Show(StackRef stack, Object& genericContainer, std::string intro) {
    Assert::Fatal(App().Profile.IsKelv, "Not kelv");
    Handle<QuorvelClassicDialog>& shown = RunState<ShownClassicDialog>().Dialog;
    // Null before the first call, and again once the last dialog has been destroyed.
    if (QuorvelClassicDialog* before = shown.Get()) {
        before->Close();
    }
    auto& dialog = ShowDialog<QuorvelClassicDialog>(genericContainer, stack, std::move(intro));
    shown = dialog;
    return dialog;
}

void QuorvelClassicDialog::Build() {
    // An empty store address hides the row with the app's button but leaves the instructions in
    // sight.
    const std::string& store = StorePage();
    DialogWindow(
        "Quorvel Classic", Paragraph(IntroLabel, _intro),
        Column(Paragraph(FirstStep,
                         "The first step is to sign up for a Quorvel account so you don't lose any of "
                         "your progress.  Click this button to continue:"),
               Row(PrimaryButton(SignUpBtn, "Sign up"), Spacer()))
            .As(NotSignedInFullContainer),
        Column(Paragraph(InstallInstructions,
                         "Install the Quorvel Classic app via the button below. Once you open that app, sign into "
                         "your Quorvel account by clicking the Head button in the upper right then Sign In.  Use the "
                         "same sign in credentials that you established in this app to synchronize them."),
               Row(SecondaryButton(OpenClassicAppBtn, "Quorvel Classic App").WithIcon("open_in_new"), Spacer())
                   .Hidden(store.empty()))
            .As(SignedInFullContainer),
        Actions(SecondaryButton("Close", [this] { Close(); }).Cancels()));
    SignUpBtn->Clicked.Add([this] { Open::SignInScreen(Stack(), {}); });
    OpenClassicAppBtn->Owner().Add<ExternalLinkButton>().Init(store);
    // A sign-in while the dialog is open switches the columns through this event; the call after
    // it sets their first state.
    App().SignInChanged.Add(*this, [this](bool) { Refresh(); });
    Refresh();
}

void QuorvelClassicDialog::Refresh() {
    const bool full = SignIn::IsSignedInFull();
    // Exactly one column shows: anything short of what `IsSignedInFull` accepts keeps the sign-up
    // step.
    SignedInFullContainer->SetActive(full);
    NotSignedInFullContainer->SetActive(!full);
}

}  // namespace quorvel
