#pragma once

#include "client/ui/navigation/screen.hpp"

namespace quorvel {

/// Shows a warning that the server put on the account, with the rules, and keeps the application behind it until the
/// player has typed that they understand and the server has taken that.
class WarningScene final : public Screen {
public:
    explicit WarningScene(StackRef stack);

    engine::LabelRef MainLabel;
    engine::InputFieldRef InputBox;
    engine::ButtonRef ProceedBtn;

    /// Looks, a second from now, for a suspension or a pending warning of the signed-in player, and shows it.
    static void CheckWarningAndSuspension();
    static void CheckLaunchInternal();

    void ProceedClicked();

private:
    void Build() override;
};

/// The notice of a suspension. It takes the place of everything until the suspension is lifted, which it asks the
/// server about now and then; meanwhile the player may only sign out or delete the account.
class SuspendedScene final : public Screen {
public:
    SuspendedScene(StackRef stack, std::string text, bool permanent);

    /// How often the notice asks whether the suspension was lifted.
    static constexpr int kLiftCheckMs = 60'000;

    engine::LabelRef Text;
    /// Another player may use the device.
    engine::ButtonRef SignOutBtn;
    engine::ButtonRef DeleteAccountBtn;

    /// Asks the server about the suspension and shows it, unless it has been lifted meanwhile.
    static void Show(StackRef stack);
    /// Shows it when the signed-in player is suspended.
    static void Check(StackRef stack);

private:
    void Build() override;
    void WatchForLift();
    /// Gives the game back once the suspension is over.
    void Lifted();
    /// Goes to the menu beneath the sign-in, signed out.
    void SignOut();

    std::string _text;
    bool _permanent;
};

/// What both screens share: the back key does nothing and nothing can be pushed over them.
void BlockEverything(Scene& scene);

}  // namespace quorvel
