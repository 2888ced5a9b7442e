#pragma once

#include "client/ui/dialogs/dialog.hpp"

namespace quorvel {

class CardStackBig;
class CardsPanel;
class LiveVM;
class PlayCardDialog;

/// The viewer's cards, each stack and each card in pieces as a big view, from which a card is played or discarded.
class CardsDialog final : public Dialog {
public:
    CardsDialog(StackRef stack, CardsPanel& cards) : Dialog(stack), _cards(cards) {}

    engine::ObjectRef CardsContainer;
    engine::LabelRef HintLabel;

    void Refresh();
    void Close() override;
    void ClosePlayCardDialogIfOpen();
    void ScrollerScrolled();
    /// Once no stack is left to play.
    void CloseIfNothingIsPlayable();
    PlayCardDialog* LaunchPlayCardsDialog(CardStackBig& cardStack);

private:
    void Build() override;

    CardsPanel& _cards;
    engine::Handle<PlayCardDialog> _playCardDialogOpt;
};

/// Beside a big view: what the card does, with Play, Discard and, for a big stack, Discard all.
class PlayCardDialog final : public Dialog {
public:
    static constexpr float kWidth = 300;

    PlayCardDialog(StackRef stack, CardsPanel& cards, CardStackBig& cardStack);

    /// Each cards dialog keeps at most one open, in `open`: this closes it and opens the next beside the big view.
    static PlayCardDialog& OpenBeside(CardsPanel& cards, CardStackBig& cardStack, engine::Handle<PlayCardDialog>& open);
    static void CloseOpen(engine::Handle<PlayCardDialog>& open);

    engine::ButtonRef PlayCardBtn;
    engine::ButtonRef DiscardCardBtn;
    engine::ButtonRef DiscardAllBtn;
    engine::ButtonRef WikiBtn;
    engine::LabelRef PlayCardLabel;
    engine::LabelRef ReasonLabel;

    /// Null once the big view is gone.
    CardStackBig* BigView() const { return _stackBig.Get(); }
    /// Stands beside the big view, or over it where there is no room.
    void PlaceBeside(const CardStackBig& on);
    /// When the stack changed: a stack that is used up closes this, and the cards dialogs that have nothing left.
    void Refresh(bool launch);

private:
    void Build() override;
    void PlayCardClicked();
    void DiscardCardClicked();
    void DiscardAllClicked();

    CardsPanel& _cards;
    engine::Handle<CardStackBig> _stackBig;
};

/// How many whole cards the viewer holds in the latest standing and has not yet played or discarded in the turn
/// being built.
int WholeCardsHeld(const LiveVM& vm);

}  // namespace quorvel
