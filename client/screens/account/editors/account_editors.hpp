#pragma once

#include <optional>
#include <string>
#include <utility>

#include "client/ui/navigation/screen.hpp"
#include "shared/model/game/game_color.hpp"
#include "shared/protocol/messaging/reply.hpp"
#include "shared/protocol/players/player_flags.hpp"

namespace quorvel {

struct GetProductsReturn;

/// The name that players see. It is free every five levels, and costs coins in between.
class ChangeNameScene final : public Screen {
public:
    ChangeNameScene(StackRef stack, Action refresh);

    engine::LabelRef MainLabel;
    engine::ButtonRef PurchaseBtn, SubmitBtn;
    engine::InputFieldRef NameBox;
    engine::ObjectRef NameRow;

    /// Pushes it once the items for sale are known.
    static void Open(StackRef stack, Action refresh);

    bool IsElligibleForNameChange() const;
    /// The level at which the name is free again.
    int LevelEligible() const;
    void Refresh();
    void SubmitClicked();

private:
    void Build() override;
    void GotItems(const GetProductsReturn& items);

    Action _refresh;
};

/// The primary or the alternate colour: the base colours, and those that a player flag unlocks or coins can buy.
class ChangeColorScene final : public Screen {
public:
    ChangeColorScene(StackRef stack, bool primary, Action refreshParent);

    engine::LabelRef MainLabel;
    engine::ObjectRef ColorsContainer;

    /// Pushes it once its list is built.
    static void Open(StackRef stack, bool primary, Action refreshParent);

    /// Rebuilds the list; `cont` runs once it is built.
    void Refresh(Action cont);
    void SubmitClicked(GameColor newColor);

private:
    void Build() override;
    void Fill(const GetProductsReturn& items);

    bool _primary;
    Action _refreshParent;
};

class ChangeEmailScene final : public Screen {
public:
    ChangeEmailScene(StackRef stack, Action refresh);

    engine::InputFieldRef EmailBox, PasswordBox;
    engine::ButtonRef SubmitBtn;

    void SubmitClicked();

private:
    void Build() override;
    void EndChangeEmail(const Reply<>& reply, const std::string& email, const std::string& password);

    Action _refresh;
};

/// A player who signed in through another service may set a password without the old one, until the server asks.
class ChangePasswordScene final : public Screen {
public:
    ChangePasswordScene(StackRef stack, Action refresh);

    engine::InputFieldRef OldPasswordBox, NewPasswordBox1, NewPasswordBox2;
    engine::ObjectRef OldPasswordRow;
    engine::ButtonRef SubmitBtn;

    bool RequiresOldPassword() const { return _requireOldPassword; }
    void SubmitClicked();

private:
    void Build() override;
    void EndChangePassword(const Reply<std::optional<std::string>>& reply);

    Action _refresh;
    bool _requireOldPassword = true;
};

/// Keeps the player from being booted while away.
class ChangeVacationsScene final : public Screen {
public:
    ChangeVacationsScene(StackRef stack, Action refresh);

    engine::LabelRef MainLabel;
    engine::ButtonRef StartVacationBtn;

    static std::string MainText();
    void StartVacation();

private:
    void Build() override;

    Action _refresh;
};

}  // namespace quorvel
