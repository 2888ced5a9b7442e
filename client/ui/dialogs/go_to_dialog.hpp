#pragma once

#include "client/ui/dialogs/dialog.hpp"

namespace quorvel {

/// Opens a pasted link to a game, a map or another of the site's pages inside the game.
class GoToDialog final : public Dialog {
public:
    explicit GoToDialog(StackRef stack) : Dialog(stack) {}

    engine::InputFieldRef InputField;
    engine::ButtonRef SubmitBtn;

private:
    void Build() override;
    void OkayClicked();
};

}  // namespace quorvel
