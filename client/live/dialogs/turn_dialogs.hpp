#pragma once

#include <functional>
#include <string>

#include "client/ui/dialogs/dialog.hpp"
#include "shared/viewmodels/live/live_enums.hpp"

// The small questions and refusals of turn building, each beside what it is about.

namespace quorvel {

/// The target belongs to a teammate: attack him, or send him the armies?
class AttackTeammatesDialog final : public Dialog {
public:
    /// `launch` is called with `Yes` for an attack and `No` for a transfer, and not at all on Cancel.
    AttackTeammatesDialog(StackRef stack, std::string targetName,
                          std::function<void(AttackTransferDialogVMTeamAttack)> launch);

    engine::LabelRef HeaderText;
    engine::ButtonRef AttackBtn;
    engine::ButtonRef TransferBtn;
    engine::ButtonRef CancelBtn;

private:
    void Build() override;

    std::string _targetName;
    std::function<void(AttackTransferDialogVMTeamAttack)> _launch;
};

/// A diplomacy card forbids the attack until some turn. It may be ordered anyway.
class DiplomacyDialog final : public Dialog {
public:
    DiplomacyDialog(StackRef stack, std::string header, std::function<void()> continueWithAttack);

    engine::LabelRef Header;
    engine::ButtonRef AttackBtn;
    engine::ButtonRef CancelBtn;

    /// The text, with the names made literal.
    static std::string HeaderFor(const std::string& playedBy, const std::string& otherName, int untilTurn);

private:
    void Build() override;

    std::string _header;
    std::function<void()> _continue;
};

/// A commit was refused: the armies deployed are fewer, or more, than the income.
class NotFullyDeployedDialog final : public Dialog {
public:
    static constexpr std::string_view kNotFullyDeployed =
        "You have not deployed all of your armies yet.  Deploy the rest on your territories before you commit.";
    static constexpr std::string_view kOverDeployed =
        "You have deployed more armies than you're earning.  Please reduce your deployed armies.";

    /// Opens it pointing at the deploy button.
    static engine::Handle<NotFullyDeployedDialog> Open(StackRef stack, engine::Object& deployButton, bool overDeployed);

    NotFullyDeployedDialog(StackRef stack, bool overDeployed);

    engine::LabelRef Label;
    engine::ButtonRef OkayBtn;

private:
    void Build() override;

    bool _overDeployed;
};

/// Puts a small dialog that has started beside a point of the screen: above it and to its right, or below it where
/// there is no room above.
void PlaceBeside(Dialog& dialog, engine::Vector2 screenPoint);

}  // namespace quorvel
