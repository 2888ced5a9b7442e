#pragma once

#include <optional>
#include <string>

#include "client/platform/account/third_party_sign_in.hpp"
#include "client/screens/account/sign_in/sign_in_flow.hpp"
#include "client/ui/navigation/screen.hpp"
#include "shared/model/game/game_color.hpp"

namespace quorvel {

struct Player;

/// The colour a player will play as: a swatch and a button that opens the list of base colours.
class ColorChoice {
public:
    engine::ButtonRef ColorBtn;
    engine::PanelRef ColorRect;
    GameColor Selected;

    /// The signed-in player's colour, or a random base colour.
    ColorChoice();
    engine::Node Build();
    void Wire(engine::Component& owner, StackRef stack, engine::Object& container);
    void Show();
};

/// Makes an account with an e-mail address and a password, or with the identity of another service that the server
/// did not know. A player on a silent account keeps it: the server turns it into a full one.
class SignUpScene final : public Screen {
public:
    SignUpScene(StackRef stack, Action postSignUpOpt,
                std::optional<FacebookManager::UserInfo> facebookInfoOpt = std::nullopt,
                std::optional<AppleSignInManager::UserInfo> appleInfoOpt = std::nullopt);

    engine::InputFieldRef NameBox, Password1Box, Password2Box, EmailBox;
    engine::ObjectRef Password1Container, Password2Container, EmailRow;
    engine::ButtonRef SignUpBtn;
    /// The sign-in link that the message for an address already in use points to.
    engine::ButtonRef SignInBtn;
    ColorChoice Color;

    Action PostSignUpOpt;
    /// The identity of another service that the server did not know, to sign up with.
    std::optional<FacebookManager::UserInfo> FacebookInfoOpt;
    std::optional<AppleSignInManager::UserInfo> AppleInfoOpt;

    void SignUpClicked();

private:
    void Build() override;
    void PostSignUp(const AuthBase& auth, const Player& player, const std::optional<std::string>& email);
};

/// Says why an account is worth having, and leads to the sign-in. Its continuation runs when the player declines, or
/// after a sign-in by e-mail or a sign-up.
class SignUpNagScene final : public Screen {
public:
    SignUpNagScene(StackRef stack, Action postSignUpOrClose);

    engine::LabelRef MainLabel;
    engine::ButtonRef LaterBtn, SignInBtn;

private:
    void Build() override;

    Action _postSignUpOrClose;
};

/// Asks a signed-out or silent player for a name and a colour before something that needs them. A signed-out player
/// gets a silent account on the spot.
class PromptForNameAndColorScene final : public Screen {
public:
    PromptForNameAndColorScene(StackRef stack, std::string forAnalytics, std::string messageIfLoginRequired,
                               Action postSubmit);

    engine::LabelRef MessageLabel, AlreadyHaveLabel;
    engine::InputFieldRef NameBox;
    engine::ButtonRef SubmitBtn, AlreadyHaveAccountBtn;
    ColorChoice Color;

    void SubmitClicked();

private:
    void Build() override;
    void PostSubmit(bool isSignUp);

    std::string _forAnalytics, _messageIfLoginRequired;
    Action _postSubmit;
};

using SignUpSceneInfo = SignInFlowInfo<SignUpScene>;
using SignUpNagSceneInfo = SignInFlowInfo<SignUpNagScene>;
using PromptForNameAndColorSceneInfo = SignInFlowInfo<PromptForNameAndColorScene>;

}  // namespace quorvel
