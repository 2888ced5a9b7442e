#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/ui/view.hpp"
#include "shared/viewmodels/live/cards/cards_dialog_vm.hpp"
#include "shared/viewmodels/live/cards/receive_card_vm.hpp"

namespace quorvel {

class CardStackBig;
class CardsDialog;
class Live;
class ReceivedCardsDialog;

/// One stack of whole cards and its views. Its view-model owns it.
class CardStack {
public:
    explicit CardStack(CardIDType cardID) : CardID(cardID) {}

    const CardIDType CardID;
    std::weak_ptr<CardStackVM> VM;
    engine::ObjectRef SmallOpt;
    engine::Handle<CardStackBig> BigInCardsDialogOpt;
    engine::Handle<CardStackBig> BigInCardsReceivedDialogOpt;

    void SetLabel(const std::string& label) const;
    void SetPlayable(const std::string& message, bool playButtonDisabled) const;
    std::string ToString() const;
};

/// The strip of the viewer's cards along the foot of the live screen: each stack of whole cards as up to three faces,
/// each kind in pieces as the share held. A tap opens the cards dialog. It is also the screen side of the cards'
/// view-model, and opens the panels in which a card's target is picked.
class CardsPanel final : public engine::View {
public:
    static constexpr float kEntryWidth = 28;
    static constexpr float kEntryHeight = 39;
    static constexpr float kHeight = 45;

    CardsPanel();
    ~CardsPanel() override;

    engine::ObjectRef CardsContainer;
    /// As the view-model last gave them.
    CardStacks WholeCardsShowing;
    CardPieces PartialCards;
    /// The viewer's own current stacks, the last time they were shown, whatever is shown now.
    CardStacks WholeCardsWeHave;
    /// Whether the view-model has shown anything yet.
    bool Presented = false;
    /// Whether some kind of card in the game stays in effect once played, so that the menu lists the active cards.
    bool ViewActiveEnabled = false;
    engine::Handle<CardsDialog> CardsDialogOpt;
    engine::Handle<ReceivedCardsDialog> ReceiveCardDialogOpt;

    /// Makes the view-model, which `Init2` finishes when the game first needs it.
    CardsDialogVM& Init1(Live& live);
    CardsDialogVM& Init2();
    CardsDialogVM* VM() const { return _vm.get(); }
    Live& Screen() const { return *_live; }

    void PresentCards(const CardStacks& wholeCards, const CardPieces& partialCards, bool latest);
    void OpenCardsDialog();
    void LaunchReceiveCardDialog(const ReceivedCards& receive);
    /// The stack of the viewer's own that holds cards like this one, or null.
    std::shared_ptr<CardStackVM> TryFindWholeCardStack(const CardInstance& card) const;
    std::shared_ptr<CardStackVM> FindWholeCardStack(const CardInstance& card) const;
    static CardStack& StackOf(const CardStackVM& vm);
    /// Closes every dialog and panel of the cards. Tells whether any was open.
    bool CloseAll();
    /// Closes the dialogs of the cards, which would stand in the way of a panel that picks on the map.
    void CloseDialogsForMap();

private:
    void Build() override;
    void OnDestroy() override;
    std::shared_ptr<CardStackVM> CreateStack(std::vector<CardInstance> cards);
    /// One entry of the strip, which a tap anywhere on opens the cards dialog.
    engine::Node StripEntry(engine::Node entry);
    struct Panels;

    Live* _live = nullptr;
    std::unique_ptr<CardsDialogVM> _vm;
    /// The panel of each card that needs a target.
    std::unique_ptr<Panels> _panels;
};

}  // namespace quorvel
