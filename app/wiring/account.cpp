#include "client/platform/openers/account.hpp"

#include "app/wiring/wiring.hpp"
#include "client/platform/account/sign_in_utility.hpp"
#include "client/screens/account/account_openers.hpp"
#include "client/screens/account/editors/account_editors.hpp"
#include "client/screens/account/help/help_scenes.hpp"
#include "client/screens/account/notifications/notification_settings_scene.hpp"
#include "client/screens/account/sign_in/sign_in_flow.hpp"
#include "client/screens/account/sign_in/sign_in_scenes.hpp"
#include "client/screens/account/sign_in/sign_up_scenes.hpp"
#include "client/screens/account/sign_in/warning_scenes.hpp"
#include "client/screens/settings/settings_openers.hpp"
#include "client/shell/app_frame.hpp"
#include "client/ui/navigation/scene_controller.hpp"
#include "shared/viewmodels/account/account_vms.hpp"

namespace quorvel::Wiring {

void WireAccount() {
    Open::SignInScreen.Fill([](StackRef stack, std::function<void()> signedIn) {
        PushSignInFlow<SignInScene>(stack, std::move(signedIn));
    });
    Open::PromptForNameAndColor.Fill(
        [](StackRef stack, std::string forAnalytics, std::string message, std::function<void()> named) {
            PushSignInFlow<PromptForNameAndColorScene>(stack, std::move(forAnalytics), std::move(message),
                                                       std::move(named));
        });
    Open::Suspended.Fill(SuspendedScene::Show);

    Open::ChangeName.Fill(ChangeNameScene::Open);
    Open::ChangeColor.Fill([](StackRef stack, bool alternate, std::function<void()> changed) {
        ChangeColorScene::Open(stack, !alternate, std::move(changed));
    });
    Open::ChangeEmail.Fill(Pushes<ChangeEmailScene>);
    Open::ChangePassword.Fill(Pushes<ChangePasswordScene>);
    Open::ChangeVacation.Fill(Pushes<ChangeVacationsScene>);
    Open::NotificationSettings.Fill(Pushes<ChangeNotificationSettingsScene>);
    Open::DeleteAccount.Fill(Pushes<DeleteAccountScene>);
    Open::Help.Fill(Pushes<HelpScene>);

    SignInUtility::Hooks& hooks = SignInUtility::Installed();
    hooks.CheckWarningAndSuspension.Add(WarningScene::CheckWarningAndSuspension);
    hooks.SignUpErrorMessage = SignUpVM::ErrorMessage;
    hooks.PopScenesOnAuthChange.Add([](StackRef, bool) {
        for (SceneController* controller : SceneControllers::All()) {
            PopSignInFlow(controller->Stack());
        }
    });
    hooks.CloseOtherTabs.Add([](StackRef stack) {
        SceneStack* kept = TryStackOf(stack);
        if (AppFrame* frame = AppFrame::CurrentOpt(); frame && kept) {
            frame->CloseAllSceneControllersExcept(kept->Controller());
        }
    });
    hooks.ReturnToSignIn.Add([] {
        for (SceneController* controller : SceneControllers::All()) {
            controller->Stack().PopToRoot();
            PushSignInFlow<SignInScene>(controller->Stack(), std::function<void()>());
        }
    });
}

}  // namespace quorvel::Wiring
