#pragma once

#include <vector>

#include "client/ui/dialogs/dialog.hpp"

namespace quorvel {

class KelvSessionScene;

/// The powers found on the player's territories and bonuses and not yet claimed, each with its "Claim" button.
class UnclaimedPowersDialog final : public Dialog {
public:
    UnclaimedPowersDialog(StackRef stack, KelvSessionScene& root);

    engine::ObjectRef Container;
    /// The claim buttons, in the order of the rows.
    std::vector<engine::ButtonRef> ClaimButtons;

private:
    void Build() override;
    KelvSessionScene& _root;
};

/// The dig sites on the player's territories and bonuses not yet dug, cheapest first, each with its "Dig" button.
class UndugDigSitesDialog final : public Dialog {
public:
    UndugDigSitesDialog(StackRef stack, KelvSessionScene& root);

    engine::ObjectRef Container;
    std::vector<engine::ButtonRef> DigButtons;

private:
    void Build() override;
    KelvSessionScene& _root;
};

namespace KelvLocationLists {
/// Puts the two lists into the session screen's hooks.
void Install();
}  // namespace KelvLocationLists

}  // namespace quorvel
