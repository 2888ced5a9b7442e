#include "client/screens/account/sign_in/sign_in_scenes.hpp"

#include <fmt/format.h>

#include "client/platform/account/sign_in_utility.hpp"
#include "client/platform/account/third_party_sign_in.hpp"
#include "client/platform/logging/logging.hpp"
#include "client/platform/openers/developers.hpp"
#include "client/platform/storage/local_storage.hpp"
#include "client/screens/account/sign_in/sign_in_flow.hpp"
#include "client/screens/account/sign_in/sign_up_scenes.hpp"
#include "client/ui/screen_kit.hpp"
#include "engine/services/preference_store.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/protocol/messaging/auth.hpp"
#include "shared/viewmodels/account/account_vms.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"

namespace quorvel {
namespace {

using namespace engine;

struct ProcessState {
    int DebugMenuClicks = 0;
    std::optional<FacebookManager::UserInfo> FacebookFromTest;
};

ProcessState& State() {
    return RunState<ProcessState>();
}

bool IsIOS() {
    return App().Profile.System == TargetSystem::IOS;
}

/// A sign-in through another service continues the flow but not what the player was doing.
void SignedInElsewhere(StackRef stack) {
    SignInUtility::PostSignInOrSignUp(stack, false);
}

}  // namespace

SignInScene::SignInScene(StackRef stack, Action postSignUpOpt)
    : Screen(stack, "Sign In"), PostSignUpOpt(std::move(postSignUpOpt)) {}

void SignInScene::Build() {
    ScreenPage(
        HeaderTools(TopRightControlPlaceholder()),
        Column(
            IconTile("account_circle", Tone::Accent, Theme::kFeatureIconSize + Theme::kGroupGap).Hug(Placement::Center),
            Heading("Welcome to Quorvel").Centered(),
            Paragraph("Sign in to play with others, keep your progress safe and take it to any device.").Centered(),
            PrimaryButton(SignInBtn, "Sign in with e-mail").WithIcon("login"),
            SecondaryButton(SignUpBtn, "Create a free account").WithIcon("person_add"))
            .Gap(Theme::kGroupGap),
        Row(Spacer(), GhostButton(DebugMenuBtn, "").Size(Theme::kCompactControlHeight).Named("DebugMenuBtn")));
    SetPageWidth(Theme::kDialogWidth);
    SignUpBtn->Clicked.Add(*this, [this] { PushInfo<SignUpSceneInfo>(Stack(), PostSignUpOpt); });
    SignInBtn->Clicked.Add(*this, [this] { PushInfo<SignInEmailSceneInfo>(Stack(), PostSignUpOpt); });
    DebugMenuBtn->Clicked.Add(*this, [this] { DebugMenuBtnClicked(); });
}

void SignInScene::DebugMenuBtnClicked() {
    Logging::Log("SignInScene", "DebugMenuBtnClicked {}", State().DebugMenuClicks);
    if (++State().DebugMenuClicks >= 6) {
        Open::DebugMenu(Stack());
    }
}

SignInEmailScene::SignInEmailScene(StackRef stack, Action postSignUpOpt)
    : Screen(stack, "Sign in with e-mail"), PostSignUpOpt(std::move(postSignUpOpt)) {}

void SignInEmailScene::Build() {
    ScreenPage(Column(Paragraph("Sign in with the e-mail address and password of your Quorvel account."),
                      FormRow("E-mail", TextField(EmailBox, "you@example.com")),
                      FormRow("Password", PasswordField(PasswordBox)),
                      Row(LinkButton(ForgetPasswordBtn, "Forgot your password?"), Spacer()),
                      Row(LinkButton(DeprecatedSignInBtn, fmt::format("Did you previously sign in with Facebook{}?",
                                                                      IsIOS() ? " or Apple" : "")),
                          Spacer()),
                      Footer(PrimaryButton(SignInBtn, "Sign in")))
                   .Gap(Theme::kGroupGap));
    SetPageWidth(Theme::kDialogWidth);

    SignInBtn->Clicked.Add(*this, [this] { SignInClicked(); });
    ForgetPasswordBtn->Clicked.Add(
        *this, [this] { PushInfo<ForgetPasswordSceneInfo>(Stack(), std::string(EmailBox->Text())); });
    DeprecatedSignInBtn->Clicked.Add(*this, [this] { PushInfo<SignInDeprecatedSceneInfo>(Stack(), PostSignUpOpt); });
    // Where neither outside service can sign in, the way to them leads nowhere and is left out.
    DeprecatedSignInBtn->Owner().Parent()->SetActive(FacebookManager::Supported() || IsIOS() ||
                                                     SignInDeprecatedScene::FacebookDataFromAutomatedTestOpt());

    if (!ConfigurationVM::IsAutomatedTest()) {
        PreferenceStore& preferences = LocalStorage::Preferences();
        const auto email = preferences.GetString("SavedEmail");
        if (email && preferences.HasKey("SavedToken")) {
            EmailBox->SetTextSilently(*email);
            PasswordBox->SetTextSilently(kSavedTokenWord);
        }
    }
}

void SignInEmailScene::SignInClicked() {
    std::string password = PasswordBox->Text();
    if (password == kSavedTokenWord) {
        password = SignInUtility::SavedToken().value_or("");
    }
    const std::string email = Trim(EmailBox->Text());
    SignInUtility::DoSignIn(
        Stack(), {.Auth = EncodedAuth(email, password),
                  .EmailOpt = email,
                  .KeepSignedIn = true,
                  .AuthFailed = Bind([this] {
                      AlertVM::DoPopup(Stack(),
                                       "Sign in failed.  Please verify your email address and password are correct.");
                  }),
                  .Success = [stack = StackRef(Stack()), then = PostSignUpOpt](const std::string&) {
                      SignInUtility::PostSignInOrSignUp(stack, false);
                      if (then) {
                          then();
                      }
                  }});
}

SignInDeprecatedScene::SignInDeprecatedScene(StackRef stack, Action postSignUpOpt)
    : Screen(stack, "Sign In With Another Account"), PostSignUpOpt(std::move(postSignUpOpt)) {}

std::optional<FacebookManager::UserInfo>& SignInDeprecatedScene::FacebookDataFromAutomatedTestOpt() {
    return State().FacebookFromTest;
}

void SignInDeprecatedScene::Build() {
    ScreenPage(Column(Paragraph("If you made your account by signing in with another service, sign in the same way "
                                "here."),
                      SecondaryButton(FacebookBtn, "Sign in with Facebook").WithIcon("public"),
                      SecondaryButton(AppleBtn, "Sign in with Apple").WithIcon("phone_iphone").Hidden(!IsIOS()))
                   .Gap(Theme::kGroupGap));
    SetPageWidth(Theme::kDialogWidth);
    FacebookBtn->Clicked.Add(*this, [this] { FacebookClicked(); });
    AppleBtn->Clicked.Add(*this, [this] { AppleClicked(); });
}

void SignInDeprecatedScene::FacebookClicked() {
    if (const auto& preset = FacebookDataFromAutomatedTestOpt()) {
        AuthWithFacebook(*preset);
        return;
    }
    if (!FacebookManager::Supported()) {
        AlertVM::DoPopup(Stack(), "To sign into a Facebook account, first establish a password at " +
                                      ConfigurationVM::Settings().HttpRoot +
                                      "ChangePassword then sign-in using your e-mail address and password.");
        return;
    }
    FacebookManager::CheckInit(Stack(), Bind([this] {
                                   FacebookManager::LogIn(Stack(), Bind([this](const FacebookManager::UserInfo& info) {
                                                              AuthWithFacebook(info);
                                                          }));
                               }));
}

void SignInDeprecatedScene::AuthWithFacebook(const FacebookManager::UserInfo& info) {
    SignInUtility::DoSignIn(Stack(),
                            {.Auth = info.MakeAuth(),
                             .EmailOpt = info.Email,
                             .KeepSignedIn = true,
                             .AuthFailed = Bind([this, info] {
                                 PushInfo<SignUpSceneInfo>(Stack(), PostSignUpOpt, std::optional(info),
                                                           std::optional<AppleSignInManager::UserInfo>());
                             }),
                             .Success = [stack = StackRef(Stack())](const std::string&) { SignedInElsewhere(stack); }});
}

void SignInDeprecatedScene::AppleClicked() {
    if (!AppleSignInManager::Supported()) {
        AlertVM::DoPopup(Stack(),
                         "To sign into an Apple account here, first sign in on an iOS device, then go to Account "
                         "Settings -> Change Password and establish a password.  Then sign in here using your e-mail "
                         "address and password.");
        return;
    }
    AppleSignInManager::CheckInit(Bind([this] {
        AppleSignInManager::LogIn(Bind([this](const AppleSignInManager::UserInfo& info) { AuthWithApple(info); }));
    }));
}

void SignInDeprecatedScene::AuthWithApple(const AppleSignInManager::UserInfo& info) {
    SignInUtility::DoSignIn(
        Stack(), {.Auth = info.MakeAuth(),
                  .EmailOpt = info.EmailOpt,
                  .KeepSignedIn = true,
                  .AuthFailed = Bind([this, info] {
                      PushInfo<SignUpSceneInfo>(Stack(), PostSignUpOpt, std::optional<FacebookManager::UserInfo>(),
                                                std::optional(info));
                  }),
                  .Success = [stack = StackRef(Stack())](const std::string&) { SignedInElsewhere(stack); }});
}

ForgetPasswordScene::ForgetPasswordScene(StackRef stack, std::string defEmail)
    : Screen(stack, "Forgot Password"), _defEmail(std::move(defEmail)) {}

void ForgetPasswordScene::Build() {
    ScreenPage(HeaderTools(TopRightControlPlaceholder()),
               Column(Paragraph({MainLabel, ForgotPasswordVM::IntroText}),
                      FormRow("E-mail", TextField(EmailAddressField, "you@example.com")),
                      Footer(PrimaryButton(SubmitBtn, "Send the link")))
                   .Gap(Theme::kGroupGap));
    SetPageWidth(Theme::kDialogWidth);
    EmailAddressField->SetTextSilently(_defEmail);
    SubmitBtn->Clicked.Add(*this, [this] {
        ForgotPasswordVM::Submit(Stack(), EmailAddressField->Text(), Bind([this](bool sent, const std::string& text) {
                                     AlertVM::DoPopup(Stack(), text);
                                     if (sent) {
                                         Close();
                                     }
                                 }));
    });
}

}  // namespace quorvel
