#pragma once

#include "client/ui/dialogs/dialog.hpp"
#include "shared/viewmodels/live/cards/receive_card_vm.hpp"

namespace quorvel {

class CardStackBig;
class CardsPanel;
class PlayCardDialog;

/// What the player's team got in the turn just watched: the whole cards, which can be played from here, and the
/// pieces of each kind.
class ReceivedCardsDialog final : public Dialog {
public:
    ReceivedCardsDialog(StackRef stack, CardsPanel& cards, const ReceivedCards& received);

    engine::LabelRef TopText;
    engine::LabelRef DescriptionLabel;
    engine::ObjectRef CardsContainer;
    /// The window itself: a release of the pointer outside it closes the dialog.
    engine::ObjectRef DialogHitbox;

    const ReceiveCardVM& VM() const { return _vm; }
    /// Once no card of it is left to play.
    void CloseIfNothingIsPlayable();
    void Close() override;
    void ClosePlayCardDialogIfOpen();
    PlayCardDialog* LaunchPlayCardDialog(CardStackBig& cardStack);
    /// Once it has started: beside the cards strip where there is room to its right, else above it.
    void PlaceBesideCards();
    void MouseUp();

private:
    void Build() override;

    CardsPanel& _cards;
    ReceiveCardVM _vm;
    engine::Handle<PlayCardDialog> _playCardDialogOpt;
    bool _closing = false;
};

}  // namespace quorvel
