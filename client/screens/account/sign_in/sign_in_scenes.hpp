#pragma once

#include <optional>
#include <string>

#include "client/screens/account/sign_in/sign_in_flow.hpp"
#include "client/ui/navigation/screen.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"

namespace quorvel {

namespace FacebookManager {
struct UserInfo;
}
namespace AppleSignInManager {
struct UserInfo;
}

/// Where a player who has an account chooses how to sign in, or goes on to make one. `postSignUpOpt` continues what
/// the player was doing, and is handed on from screen to screen.
class SignInScene final : public Screen {
public:
    SignInScene(StackRef stack, Action postSignUpOpt);

    engine::ButtonRef DebugMenuBtn, SignUpBtn, SignInBtn;

    /// Continues what the player was doing.
    Action PostSignUpOpt;

    void DebugMenuBtnClicked();

private:
    void Build() override;
};

/// Signing in with an e-mail address and a password. A remembered sign-in fills both boxes, the password box with a
/// word that stands for the kept token.
class SignInEmailScene final : public Screen {
public:
    SignInEmailScene(StackRef stack, Action postSignUpOpt);

    /// In the password box, it stands for the kept token.
    static constexpr const char* kSavedTokenWord = "SavedToken";

    engine::InputFieldRef EmailBox, PasswordBox;
    engine::ButtonRef SignInBtn, ForgetPasswordBtn, DeprecatedSignInBtn;

    Action PostSignUpOpt;

    void SignInClicked();

private:
    void Build() override;
};

/// Signing in through an account of another service, for players who made theirs that way.
class SignInDeprecatedScene final : public Screen {
public:
    SignInDeprecatedScene(StackRef stack, Action postSignUpOpt);

    engine::ButtonRef FacebookBtn, AppleBtn;

    /// Automated runs may set a Facebook user here to skip the service.
    static std::optional<FacebookManager::UserInfo>& FacebookDataFromAutomatedTestOpt();

    Action PostSignUpOpt;

    void FacebookClicked();
    void AppleClicked();

private:
    void Build() override;
    void AuthWithFacebook(const FacebookManager::UserInfo& info);
    void AuthWithApple(const AppleSignInManager::UserInfo& info);
};

/// Asks the server to send a link that resets the password.
class ForgetPasswordScene final : public Screen {
public:
    ForgetPasswordScene(StackRef stack, std::string defEmail);

    engine::LabelRef MainLabel;
    engine::InputFieldRef EmailAddressField;
    engine::ButtonRef SubmitBtn;

private:
    void Build() override;

    std::string _defEmail;
};

using SignInSceneInfo = SignInFlowInfo<SignInScene>;
using SignInEmailSceneInfo = SignInFlowInfo<SignInEmailScene>;
using SignInDeprecatedSceneInfo = SignInFlowInfo<SignInDeprecatedScene>;
/// Not part of the flow: it stays when a sign-in closes the rest.
using ForgetPasswordSceneInfo = SceneInfoFor<ForgetPasswordScene>;

}  // namespace quorvel
