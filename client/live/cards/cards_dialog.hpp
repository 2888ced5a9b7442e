#pragma once

#include "client/ui/dialogs/dialog.hpp"

namespace quorvel {

class LiveVM;

/// The viewer's hand: each whole card, and how far each kind of the game's cards has been collected.
class CardsDialog final : public Dialog {
public:
    CardsDialog(StackRef stack, LiveVM& vm) : Dialog(stack), _vm(vm) {}

private:
    void Build() override;

    LiveVM& _vm;
};

/// How many whole cards the viewer holds in the latest standing.
int WholeCardsHeld(const LiveVM& vm);

}  // namespace quorvel
