#pragma once

#include <memory>

#include "shared/viewmodels/live/cards/cards_dialog_vm.hpp"

namespace quorvel {

class GameOrder;
class GameOrderPlayCard;

enum class PlayCardExternalReturn { CouldNotPlay = 0, Played = 1, PlayedPendingAdditionalUI = 2 };

/// The cards of a viewer with a seat, his team's pooled, kept in step with the orders of the turn being built and with
/// those that teammates share. A play becomes the card's order at once, or once its picker has its target.
class CardsPlayingState final : public CardState {
public:
    explicit CardsPlayingState(CardsDialogVM& cards);
    ~CardsPlayingState() override;

    /// Empty without a seat.
    CardStacks PlayingCards;

    /// The open pickers, at most one of each kind. Their panels own them.
    CardPlays::Pickers Pickers;

    /// The open picker of its kind, or null.
    template <class Picker>
    Picker*& Open() {
        return std::get<Picker*>(Pickers);
    }
    template <class Picker>
    Picker* Open() const {
        return std::get<Picker*>(Pickers);
    }

    std::string ToString() const override { return "CardsPlayingState"; }
    void EnterState() override;

    LiveVM& Root() const { return Cards.Root; }
    void InitCards();
    /// A new record each time: the pieces and whole cards of the viewer's team in the latest standing.
    PlayerCards OurCards() const;
    void RefreshTeammatePlayed();
    void RecordTeammateUsed(CardInstanceIDType id);
    void TurnAdvancedOrRedo();

    PlayCardExternalReturn PlayCard(const std::shared_ptr<CardStackVM>& stack);
    void Discard(const std::shared_ptr<CardStackVM>& stack);
    void DiscardAll(const std::shared_ptr<CardStackVM>& stack);

    bool LoadOrdersFoundCard(bool discard, CardInstanceIDType id);
    void NotifyDeletedOrder(const GameOrder& order);
    void RemoveDeletedOrder(const GameOrder& order);

    bool IgnoreTerritoryClicks() const;
    bool SetTerritorySelection(TerritorySvgObjectVM& territory);
    void SelectionChanged();

    void CloseAllUI();

private:
    struct Play;

    /// Marks the card and inserts its order; undoes the mark when the order is refused.
    void AddOrder(Play& play, std::shared_ptr<GameOrderPlayCard> order);
    bool InsertDiscard(CardStackVM& stack, const CardInstance& card);
    template <class Order, bool ChangesIncome>
    void PlayAs(PlayedAtOnce<Order, ChangesIncome>, const std::shared_ptr<Play>& play);
    template <class Order, class Picker, class... Pick>
    void PlayAs(PlayedThrough<Order, Picker, Pick...>, const std::shared_ptr<Play>& play);
};

}  // namespace quorvel
