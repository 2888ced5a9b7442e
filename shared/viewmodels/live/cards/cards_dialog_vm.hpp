#pragma once

#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/lifetime.hpp"
#include "shared/model/cards/player_cards.hpp"
#include "shared/model/units/armies.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"
#include "shared/viewmodels/live/live_companions.hpp"

namespace quorvel {

class CardGame;
class CardStackVM;
class CardsDialogVM;
class CardsPlayingState;
class DiplomacyVM;
class GiftVM;
class LiveVM;
class PickAbandonSpotVM;
class PickAirliftSpotsVM;
class PickBlockadeSpotVM;
class PickBombSpotVM;
class PickReconSpotVM;
class PickSanctionsVM;
class PickSpyOnVM;
class PickSurveillanceVM;
class GameOrderPlayCardAbandon;
class GameOrderPlayCardAirlift;
class GameOrderPlayCardBlockade;
class GameOrderPlayCardBomb;
class GameOrderPlayCardDiplomacy;
class GameOrderPlayCardGift;
class GameOrderPlayCardOrderDelay;
class GameOrderPlayCardOrderPriority;
class GameOrderPlayCardReconnaissance;
class GameOrderPlayCardReinforcement;
class GameOrderPlayCardSanctions;
class GameOrderPlayCardSpy;
class GameOrderPlayCardSurveillance;

using CardStacks = std::vector<std::shared_ptr<CardStackVM>>;
using CardPieces = Dictionary<CardIDType, int>;

/// Opens the panel of a card that needs a target, with the picker behind it, and returns the picker. The panel calls
/// `done` with the pick, and `closed` whenever it closes, before its close returns.
template <class Picker, class... Pick>
using CardLauncher = std::function<Picker*(std::function<void(Pick...)> done, Action closed)>;

/// A card whose order is made as it is played, and which may change the income of the turn.
template <class Play, bool ChangesIncome = false>
struct PlayedAtOnce {
    using PlayClass = Play;
    static constexpr bool kChangesIncome = ChangesIncome;
    using Pickers = std::tuple<>;
    using Launchers = std::tuple<>;
};

/// A card whose order is made once the picker behind its panel has the target: `Play(card, player, pick...)`. Every
/// territory in the pick flashes on the map.
template <class Play, class Picker, class... Pick>
struct PlayedThrough {
    using PlayClass = Play;
    static constexpr bool kChangesIncome = false;
    using PickerClass = Picker;
    using Launcher = CardLauncher<Picker, Pick...>;
    using Pickers = std::tuple<Picker*>;
    using Launchers = std::tuple<Launcher>;
};

template <class Picker, class Row>
struct LauncherIn {
    using Type = std::tuple<>;
};
template <class Picker, class Play, class... Pick>
struct LauncherIn<Picker, PlayedThrough<Play, Picker, Pick...>> {
    using Type = std::tuple<CardLauncher<Picker, Pick...>>;
};

template <class... Rows>
struct CardPlayTable {
    /// The open picker of each row that has one, null while its panel is closed.
    using Pickers = decltype(std::tuple_cat(std::declval<typename Rows::Pickers>()...));
    /// What opens the panel of each row that has one.
    using Launchers = decltype(std::tuple_cat(std::declval<typename Rows::Launchers>()...));
    template <class Picker>
    using LauncherOf =
        std::tuple_element_t<0, decltype(std::tuple_cat(std::declval<typename LauncherIn<Picker, Rows>::Type>()...))>;
};

/// How each kind of card is played on screen, in order of id; a kind with a target also has a row of the panels that
/// the screen fills (`client/live/cards/cards_panel.cpp`).
using CardPlays =
    CardPlayTable<PlayedAtOnce<GameOrderPlayCardReinforcement, true>,
                  PlayedThrough<GameOrderPlayCardSpy, PickSpyOnVM, PlayerIDType>,
                  PlayedThrough<GameOrderPlayCardAbandon, PickAbandonSpotVM, TerritoryIDType>,
                  PlayedAtOnce<GameOrderPlayCardOrderPriority>, PlayedAtOnce<GameOrderPlayCardOrderDelay>,
                  PlayedThrough<GameOrderPlayCardAirlift, PickAirliftSpotsVM, TerritoryIDType, TerritoryIDType, Armies>,
                  PlayedThrough<GameOrderPlayCardGift, GiftVM, TerritoryIDType, PlayerIDType>,
                  PlayedThrough<GameOrderPlayCardDiplomacy, DiplomacyVM, PlayerIDType, PlayerIDType>,
                  PlayedThrough<GameOrderPlayCardSanctions, PickSanctionsVM, PlayerIDType>,
                  PlayedThrough<GameOrderPlayCardReconnaissance, PickReconSpotVM, TerritoryIDType>,
                  PlayedThrough<GameOrderPlayCardSurveillance, PickSurveillanceVM, BonusIDType>,
                  PlayedThrough<GameOrderPlayCardBlockade, PickBlockadeSpotVM, TerritoryIDType>,
                  PlayedThrough<GameOrderPlayCardBomb, PickBombSpotVM, TerritoryIDType>>;

/// What the cards' screen does for the view-model: one callback per thing it shows, and the panels of the cards.
struct CardsDialogViews {
    Action StateChanged;
    std::function<void(bool enabled)> SetPlayerDropDownEnabled;
    std::function<void(const CardStacks& stacks, const CardPieces& pieces, bool latest)> PresentCards;
    /// Makes the screen's object for a stack, which the stack's view-model owns.
    std::function<std::shared_ptr<CardStackVM>(std::vector<CardInstance> cards)> CreateStack;
    /// A card was played, discarded or freed.
    Action RefreshPlayedButton;
    std::function<void(bool enabled)> SetViewActiveEnabled;
    std::function<bool()> CardsIsOpen;

    /// The panels of the cards that need a target, one for each picker of `CardPlays`.
    CardPlays::Launchers Launchers;

    /// The launcher of the panel behind a picker.
    template <class Picker>
    CardPlays::LauncherOf<Picker>& LauncherOf() {
        return std::get<CardPlays::LauncherOf<Picker>>(Launchers);
    }
    template <class Picker>
    const CardPlays::LauncherOf<Picker>& LauncherOf() const {
        return std::get<CardPlays::LauncherOf<Picker>>(Launchers);
    }
};

/// Whose cards the screen shows, and what may be done with them.
class CardState {
public:
    explicit CardState(CardsDialogVM& cards) : Cards(cards) {}
    virtual ~CardState() = default;

    virtual std::string ToString() const { return "CardState"; }
    virtual void EnterState() {}

    CardsDialogVM& Cards;
};

/// A viewer without a seat sees no cards of his own.
class CardsSpectatingState final : public CardState {
public:
    using CardState::CardState;

    std::string ToString() const override { return "CardsSpectatingState"; }
    void EnterState() override;
};

/// While the history plays, the cards follow the standing that it shows.
class CardsViewingHistoryState final : public CardState {
public:
    using CardState::CardState;

    std::string ToString() const override { return "CardsViewingHistoryState"; }
    void EnterState() override;
    void Rebuild();

private:
    bool _myInitialized = false;
};

/// The model of the cards of an open game: which stacks and pieces are shown, whether they can be played and, when not,
/// why. Its states do the rest.
class CardsDialogVM final : public ILiveCards {
public:
    CardsDialogVM(LiveVM& root, CardsDialogViews views);
    ~CardsDialogVM() override;

    LiveVM& Root;
    const CardsDialogViews Views;
    CardState* CurrentState = nullptr;
    std::unique_ptr<CardsPlayingState> PlayingState;
    std::unique_ptr<CardsViewingHistoryState> ViewingHistoryState;
    std::unique_ptr<CardsSpectatingState> SpectateState;
    /// What the screen was last given.
    CardStacks CardsShowing;
    CardPieces PartialCardsShowing;

    /// Once, after creation.
    void Init();
    void DetermineCardState();
    void ChangeState(CardState& state);
    void PresentCards(CardStacks stacks, CardPieces pieces, bool latest);
    void RefreshViewActiveButton();
    void RefreshPlayedButton() const;
    bool CardsIsOpen() const { return Views.CardsIsOpen && Views.CardsIsOpen(); }

    /// "2/4 of an Airlift Card"
    static std::string PiecesString(int have, const CardGame& card);
    std::string HelpText(CardIDType cardID) const;
    /// By kind, and reinforcement cards by value, each in the order the cards came.
    static std::vector<std::vector<CardInstance>> GroupCards(const std::vector<CardInstance>& cards);
    CardStacks MakeNewCardSet(const PlayerCards& cards) const;
    bool CardsArePlayable() const;
    std::string CantPlayReason() const;

    LifetimeToken Token() const { return _lifetime.Token(); }

    // ILiveCards.
    void LiveStateChanged() override;
    void TurnAdvancedOrRedo() override;
    void RefreshTeammatePlayed() override;
    bool LoadOrdersFoundCard(bool discard, CardInstanceIDType cardInstanceID) override;
    void NotifyDeletedOrder(const GameOrder& order) override;
    bool IgnoreTerritoryClicks() const override;
    bool SetTerritorySelection(TerritorySvgObjectVM& territory) override;
    void SelectionChanged() override;
    void CloseAllUI() override;

private:
    bool PlayerDropDownEnabled() const;

    bool _playerDropDownEnabled = false;
    Lifetime _lifetime;
};

}  // namespace quorvel
