#include "client/screens/account/sign_in/sign_up_scenes.hpp"

#include <fmt/format.h>

#include "client/platform/account/sign_in_persistence.hpp"
#include "client/platform/account/sign_in_utility.hpp"
#include "client/platform/application/device.hpp"
#include "client/platform/services/analytics.hpp"
#include "client/screens/account/sign_in/sign_in_flow.hpp"
#include "client/screens/account/sign_in/sign_in_scenes.hpp"
#include "client/ui/dialogs/prompts.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/colors.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/model/accounts/account_checks.hpp"
#include "shared/protocol/messaging/client_platform.hpp"
#include "shared/protocol/players/player.hpp"
#include "shared/protocol/players/sign_in_records.hpp"
#include "shared/protocol/requests/sign_in_requests.hpp"
#include "shared/viewmodels/account/account_vms.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {
namespace {

using namespace engine;

SignUpVM::Origin DeviceOrigin() {
    return {.FromPlatform = ZkUtility::ClientPlatform(),
            .LocalResultsOpt = SignInUtility::GetLocalResults(),
            .FingerprintOpt = Utility::FingerprintOpt(),
            .KelvLocalResultsOpt = SignInUtility::GetKelvLocalResults()};
}

}  // namespace

ColorChoice::ColorChoice() {
    const Player* player = SignIn::CurrentPlayerOpt();
    Selected = player && player->DefaultColor ? *player->DefaultColor : GameColor::PickRandomBaseColor();
}

Node ColorChoice::Build() {
    return Row(Swatch(ColorRect).Size(Theme::kIconSize), SecondaryButton(ColorBtn, "").Grow());
}

void ColorChoice::Wire(Component& owner, StackRef stack, Object& container) {
    Show();
    ColorBtn->Clicked.Add(owner, [this, stack, &container] {
        std::vector<Node> options;
        for (const GameColor color : GameColor::BaseColors()) {
            options.push_back(PromptFromList::CreateButton(
                color.Name(), Utility::ColorOrGameColor(color),
                [this, color] {
                    Selected = color;
                    Show();
                },
                Utility::ColorFromGameColor(color), Alignment::MiddleLeft));
        }
        PromptFromList::Create(container, stack).Init("Select the color you'd like to play as", std::move(options));
    });
}

void ColorChoice::Show() {
    if (!ColorRect || !ColorBtn) {
        return;
    }
    Utility::RoundedRectFromGameColor(*ColorRect, Selected);
    ColorBtn->SetText(Selected.Name());
}

SignUpScene::SignUpScene(StackRef stack, Action postSignUpOpt, std::optional<FacebookManager::UserInfo> facebookInfoOpt,
                         std::optional<AppleSignInManager::UserInfo> appleInfoOpt)
    : Screen(stack, "Sign Up"),
      PostSignUpOpt(std::move(postSignUpOpt)),
      FacebookInfoOpt(std::move(facebookInfoOpt)),
      AppleInfoOpt(std::move(appleInfoOpt)) {}

void SignUpScene::Build() {
    ScreenPage(HeaderTools(TopRightControlPlaceholder()),
               Column(Paragraph("A free account keeps your progress safe, unlocks multi-player and takes your games to "
                                "any device."),
                      FormRow("Name", TextField(NameBox, "What other players will see")),
                      FormRow("E-mail", TextField(EmailBox, "you@example.com"), SignUpVM::EmailMessage).As(EmailRow),
                      FormRow("Password", PasswordField(Password1Box)).As(Password1Container),
                      FormRow("Password again", PasswordField(Password2Box)).As(Password2Container),
                      FormRow("Color", Color.Build()),
                      Row(Caption("Already have a Quorvel account?"), LinkButton(SignInBtn, "Sign in")),
                      Footer(PrimaryButton(SignUpBtn, "Sign up")))
                   .Gap(Theme::kGroupGap));
    SetPageWidth(Theme::kDialogWidth);
    Color.Wire(*this, Stack(), GenericContainer());
    SignInBtn->Clicked.Add(*this, [this] { PushInfo<SignInEmailSceneInfo>(Stack(), PostSignUpOpt); });

    if (const Player* player = SignIn::CurrentPlayerOpt(); player && !player->Name.value_or("").empty()) {
        NameBox->SetTextSilently(*player->Name);
    }
    const bool outside = FacebookInfoOpt || AppleInfoOpt;
    Password1Container->SetActive(!outside);
    Password2Container->SetActive(!outside);
    if (FacebookInfoOpt) {
        if (NameBox->Text().empty()) {
            NameBox->SetTextSilently(FacebookInfoOpt->Name.value_or(""));
        }
        EmailBox->SetTextSilently(FacebookInfoOpt->Email);
    }
    if (AppleInfoOpt) {
        if (NameBox->Text().empty() && AppleInfoOpt->ShortNameOpt) {
            NameBox->SetTextSilently(*AppleInfoOpt->ShortNameOpt);
        }
        EmailRow->SetActive(false);
        EmailBox->SetTextSilently(AppleInfoOpt->EmailOpt.value_or(""));
    }
    SignUpBtn->Clicked.Add(*this, [this] { SignUpClicked(); });
    // Enter in the name or the e-mail box signs up; in a password box it does nothing, since the other box may
    // still wait to be typed in.
    for (InputFieldRef* password : {&Password1Box, &Password2Box}) {
        (*password)->Submitted.Add(*this, [](const std::string&) {});
    }
}

void SignUpScene::SignUpClicked() {
    const std::string trimmed = Trim(EmailBox->Text());
    const std::optional<std::string> email = trimmed.empty() ? std::nullopt : std::optional(trimmed);
    const std::string name = Trim(NameBox->Text());
    const Auth silentAuth = SignIn::IsSignedInSilent() ? SignIn::AuthOpt() : std::nullopt;
    const auto onError = Bind([this](const std::string& problem) { AlertVM::DoPopup(Stack(), problem); });
    const auto onSuccess = Bind([this, email](const AuthBase& auth, const Player& player, const std::string&) {
        PostSignUp(auth, player, email);
    });
    if (FacebookInfoOpt || AppleInfoOpt) {
        const AuthBase initial = FacebookInfoOpt ? AuthBase(FacebookInfoOpt->MakeAuth()) : AppleInfoOpt->MakeAuth();
        SignUpVM::SignUpThirdParty(Stack(), silentAuth, initial, std::nullopt, email.value_or(""), Color.Selected, name,
                                   DeviceOrigin(), AppleInfoOpt.has_value(), onError, onSuccess);
    } else {
        SignUpVM::SignUp(Stack(), silentAuth, std::nullopt, email.value_or(""), Password1Box->Text(),
                         Password2Box->Text(), Color.Selected, name, DeviceOrigin(), onError, onSuccess);
    }
}

void SignUpScene::PostSignUp(const AuthBase& auth, const Player& player, const std::optional<std::string>& email) {
    const StackRef stack = Stack();
    const Action then = PostSignUpOpt;
    SignIn::DoSignIn(player, auth);
    ConfigurationVM::Settings().Email = email;
    // This removes the screen.
    SignInUtility::PostSignInOrSignUp(stack, true);
    AlertVM::DoPopup(stack, "Welcome to Quorvel!");
    SignInPersistence::Save();
    SignInUtility::PostSignUp();
    if (then) {
        then();
    }
}

SignUpNagScene::SignUpNagScene(StackRef stack, Action postSignUpOrClose)
    : Screen(stack, "Sign Up Prompt"), _postSignUpOrClose(std::move(postSignUpOrClose)) {}

void SignUpNagScene::Build() {
    Assert::Fatal(!SignIn::IsSignedInFull(), "Signed in but not silent");
    const std::string text =
        SignIn::IsSignedInSilent()
            ? "Sign in to safeguard your account.  This ensures your games and purchases won't be lost if you lose "
              "your device, and also allows you to access your account from other devices."
            : "Sign up for a free account!\r\n- Safeguard your progress\r\n- Unlocks multi-player\r\n- Unlocks "
              "community levels\r\n- As you win games, you'll gain points,  levels, achievements, which unlocks new "
              "features and maps!\r\n- And more!\r\nIt's painless, promise!";
    ScreenPage(
        HeaderTools(TopRightControlPlaceholder()),
        Column(
            IconTile("verified_user", Tone::Accent, Theme::kFeatureIconSize + Theme::kItemGap).Hug(Placement::Center),
            Paragraph({MainLabel, text}),
            Footer(GhostButton(LaterBtn, "Later"), PrimaryButton(SignInBtn, "Sign in or sign up")))
            .Gap(Theme::kGroupGap));
    SetPageWidth(Theme::kDialogWidth);
    LaterBtn->Clicked.Add(*this, [this] {
        const Action then = _postSignUpOrClose;
        Close();
        if (then) {
            then();
        }
    });
    SignInBtn->Clicked.Add(*this, [this] { PushInfo<SignInSceneInfo>(Stack(), _postSignUpOrClose); });
}

PromptForNameAndColorScene::PromptForNameAndColorScene(StackRef stack, std::string forAnalytics,
                                                       std::string messageIfLoginRequired, Action postSubmit)
    : Screen(stack, "Prompt for Name and Color", "Your name and color"),
      _forAnalytics(std::move(forAnalytics)),
      _messageIfLoginRequired(std::move(messageIfLoginRequired)),
      _postSubmit(std::move(postSubmit)) {}

void PromptForNameAndColorScene::Build() {
    Assert::Fatal(!SignIn::IsSignedInFull(), "Signed in non-silent");
    ScreenPage(
        HeaderTools(TopRightControlPlaceholder()),
        Column(Paragraph({MessageLabel, _messageIfLoginRequired.empty()
                                            ? "Choose the name and colour that other players will know you by."
                                            : _messageIfLoginRequired}),
               FormRow("Name", TextField(NameBox, "What other players will see")), FormRow("Color", Color.Build()),
               Row(Caption({AlreadyHaveLabel, "Already have a Quorvel account?"}),
                   LinkButton(AlreadyHaveAccountBtn, "Sign in")),
               Footer(PrimaryButton(SubmitBtn, "Continue")))
            .Gap(Theme::kGroupGap));
    SetPageWidth(Theme::kDialogWidth);
    Color.Wire(*this, Stack(), GenericContainer());
    AlreadyHaveAccountBtn->Clicked.Add(*this, [this] { PushInfo<SignInSceneInfo>(Stack(), _postSubmit); });
    SubmitBtn->Clicked.Add(*this, [this] { SubmitClicked(); });
}

void PromptForNameAndColorScene::SubmitClicked() {
    const std::string name = Trim(NameBox->Text());
    if (name.empty()) {
        AlertVM::DoPopup(Stack(), "You must enter a name you'd like for other players to know you as");
        return;
    }
    if (!ZkUtility::IsValidUserName(name)) {
        AlertVM::DoPopup(Stack(), std::string(ZkUtility::InvalidUserNameReason));
        return;
    }
    if (SignIn::IsSignedInSilent()) {
        Message::SilentNameAndColorAsync(
            SignIn::AuthOpt(), name, Color.Selected,
            WaitDialogVM::During(Stack(), "Setting name...", "SilentNameAndColor", Bind([this](const Reply<>& reply) {
                                     reply.ThrowIfError();
                                     SignInUtility::RefreshPlayer(Stack(), Bind([this] { PostSubmit(false); }));
                                 })));
        return;
    }
    const SignUpVM::Origin origin = DeviceOrigin();
    Message::CreateSilentAccountAsync(
        name, Color.Selected, origin.FromPlatform, origin.LocalResultsOpt, origin.FingerprintOpt,
        origin.KelvLocalResultsOpt,
        WaitDialogVM::During(
            Stack(), "Setting name...", "CreateSilentAccount", Bind([this](Reply<std::optional<SignUpReturn>> reply) {
                if (reply.Error) {
                    AlertVM::DoPopup(Stack(), SignUpVM::ErrorMessage(*reply.Error));
                    return;
                }
                const SignUpReturn& account = reply.Require();
                Assert::Fatal(account.PlayerInstance, "The server's reply has no player");
                SignIn::DoSignIn(*account.PlayerInstance,
                                 EncodedAuth::CreateSilent(account.PlayerInstance->ID, account.AuthToken));
                Analytics::TrackAnon(
                    fmt::format("PromptForNameAndColorScene pid={} {}", account.PlayerInstance->ID, _forAnalytics));
                Analytics::TrackNormal(fmt::format("PromptForNameAndColorScene anon={} {}",
                                                   Analytics::AnalyticsIdentifier(), _forAnalytics));
                PostSubmit(true);
                SignInUtility::PostSignUp();
            })));
}

void PromptForNameAndColorScene::PostSubmit(bool isSignUp) {
    const Action then = _postSubmit;
    SignInPersistence::Save();
    // This removes the screen.
    SignInUtility::PostSignInOrSignUp(Stack(), isSignUp);
    if (then) {
        then();
    }
}

}  // namespace quorvel
