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

/// The notice of a suspension. It takes the place of everything and has no way out.
class SuspendedScene final : public Screen {
public:
    SuspendedScene(StackRef stack, std::string text);

    engine::LabelRef Text;
    /// The one way on from the notice: another player may use the device.
    engine::ButtonRef SignOutBtn;

    /// Asks the server about the suspension and shows it, unless it has been lifted meanwhile.
    static void Show(StackRef stack);
    /// Shows it when the signed-in player is suspended.
    static void Check(StackRef stack);

private:
    void Build() override;

    std::string _text;
};

/// What both screens share: the back key does nothing and nothing can be pushed over them.
void BlockEverything(Scene& scene);

}  // namespace quorvel
