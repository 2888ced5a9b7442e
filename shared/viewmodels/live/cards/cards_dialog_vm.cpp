/*
 * Drives the cards dialog through three states: playing, spectating and viewing history.
 * DetermineCardState chooses one from the live state and from whether the user is a player, and
 * ChangeState enters it. States hand their stacks to PresentCards, which keeps them and passes
 * them to the view, while requests from the rest of the turn go to the playing state. Init has to
 * run before the first LiveStateChanged, because it creates the states. Most view callbacks are
 * optional and are tested before use.
 */
#include "shared/viewmodels/live/cards/cards_dialog_vm.hpp"

#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/model/cards/card_game.hpp"
#include "shared/model/game/game_player.hpp"
#include "shared/model/game/game_zk.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/viewmodels/live/cards/card_stack_vm.hpp"
#include "shared/viewmodels/live/cards/cards_playing_state.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/live/standing_manager.hpp"
#include "shared/viewmodels/live/states/building_turn_state.hpp"

namespace quorvel {

CardsDialogVM::CardsDialogVM(LiveVM& root, CardsDialogViews views) : Root(root), Views(std::move(views)) {}

// Defined here, where the included headers make the state classes complete, as unique_ptr needs in
// order to delete them.
CardsDialogVM::~CardsDialogVM() = default;

bool CardsDialogVM::PlayerDropDownEnabled() const {
    // Other players' cards may be looked at when the settings do not hide them, and in any case
    // once the game is finished.
    return Root.Links.IsFinished() || !Root.Links.Settings->CardHoldingsAndReceivesFogged;
}

void CardsDialogVM::Init() {
    _playerDropDownEnabled = PlayerDropDownEnabled();
    if (Views.SetPlayerDropDownEnabled) {
        Views.SetPlayerDropDownEnabled(_playerDropDownEnabled);
    }
    // All three must exist before DetermineCardState, which dereferences whichever it picks.
    PlayingState = std::make_unique<CardsPlayingState>(*this);
    SpectateState = std::make_unique<CardsSpectatingState>(*this);
    ViewingHistoryState = std::make_unique<CardsViewingHistoryState>(*this);
    DetermineCardState();
    RefreshViewActiveButton();
}

void CardsDialogVM::DetermineCardState() {
    // History is tested first, so a player who looks at an old turn gets the history state and not
    // the playing one.
    if (Root.IsIn(LiveStateKind::History)) {
        ChangeState(*ViewingHistoryState);
    } else if (Root.Links.Us()) {
        ChangeState(*PlayingState);
    } else {
        ChangeState(*SpectateState);
    }
}

void CardsDialogVM::ChangeState(CardState& state) {
    LoggingVM::Log("CardsDialogVM", "Changing state from {} to {}", CurrentState ? CurrentState->ToString() : "",
                   state.ToString());
    // Choosing the current state again does not enter it a second time, so LiveStateChanged can be
    // called freely.
    if (CurrentState == &state) {
        return;
    }
    // Set before EnterState because the history state's Rebuild does nothing unless it is already
    // the current state. The view is told last, when the new state has been entered.
    CurrentState = &state;
    state.EnterState();
    if (Views.StateChanged) {
        Views.StateChanged();
    }
}

void CardsDialogVM::LiveStateChanged() {
    // Worked out again because the answer changes when the game finishes, which lifts the fog on
    // cards.
    _playerDropDownEnabled = PlayerDropDownEnabled();
    if (Views.SetPlayerDropDownEnabled) {
        Views.SetPlayerDropDownEnabled(_playerDropDownEnabled);
    }
    RefreshPlayedButton();
    DetermineCardState();
}

void CardsDialogVM::TurnAdvancedOrRedo() {
    if (PlayingState) {
        PlayingState->TurnAdvancedOrRedo();
    }
}

void CardsDialogVM::PresentCards(CardStacks stacks, CardPieces pieces, bool latest) {
    // Stored before the view is called, since the view is given the members themselves. Empty
    // arguments clear what was showing.
    CardsShowing = std::move(stacks);
    PartialCardsShowing = std::move(pieces);
    if (Views.PresentCards) {
        Views.PresentCards(CardsShowing, PartialCardsShowing, latest);
    }
}

void CardsDialogVM::RefreshViewActiveButton() {
    // The button is of use only if at least one kind of card in this game's settings stays among
    // the active orders after it is played.
    const auto lasting = [](const auto& entry) { return entry.second->IsStoredInActiveOrders(); };
    if (Views.SetViewActiveEnabled) {
        Views.SetViewActiveEnabled(std::ranges::any_of(Root.Links.Settings->Cards, lasting));
    }
}

void CardsDialogVM::RefreshPlayedButton() const {
    if (Views.RefreshPlayedButton) {
        Views.RefreshPlayedButton();
    }
}

std::string CardsDialogVM::PiecesString(int have, const CardGame& card) {
    const std::string_view name = CardType::GetByID(card.ID).Name;
    // Decides by the first letter alone: 3 pieces of a five-piece "Bomb Card" read "3/5 of a Bomb
    // Card", while "Emergency Blockade Card" takes "an". The empty test comes first because
    // front() needs a character.
    const bool vowel = !name.empty() && std::string_view("aeiouAEIOU").find(name.front()) != std::string_view::npos;
    return fmt::format("{}/{} of {} {}", have, card.NumPieces, vowel ? "an" : "a", name);
}

std::string CardsDialogVM::HelpText(CardIDType cardID) const {
    const CardGame& card = *Root.Links.Settings->Cards.at(cardID);
    switch (CardType::KindOf(cardID)) {
        using enum CardKind;
        case Reinforcement: return "Play reinforcement cards before you start deploying.";
        case EmergencyBlockade:
            return "Emergency blockade cards will get played after deployments, but before any attacks happen.";
        case Sanctions:
            // The hint appears only below zero; at zero or above the text is empty. The cast is to
            // a reference, so a card of another class would throw instead of giving null.
            return dynamic_cast<const CardGameSanctions&>(card).Percentage < 0
                       ? "Since the sanctions card percentage is negative, you should play this card on yourself or a "
                         "teammate."
                       : "";
        case Blockade:
            return "Blockade cards get played at the end of your turn.  Ensure you play it on a territory you will "
                   "control after attacks have completed.";
        case Bomb: return "Will happen after deployments, but before attacks.";
        default: return "";
    }
}

// Splits by kind and then by armies, with 0 for cards that have none. Two reinforcement cards of 5
// armies, one of 8 and a bomb card give three stacks: both fives together, the eight, and the
// bomb.
std::vector<std::vector<CardInstance>> CardsDialogVM::GroupCards(const std::vector<CardInstance>& cards) {
    Dictionary<CardIDType, Dictionary<int, std::vector<CardInstance>>> groups;
    for (const CardInstance& card : cards) {
        groups[card.CardID][card.Armies.value_or(0)].push_back(card);
    }
    std::vector<CardIDType> kinds = SharedUtility::ToVector(Keys(groups));
    // Puts the kinds in order of their ID, so that their sequence on screen does not depend on how
    // the cards were held.
    std::ranges::stable_sort(kinds, {}, &CardIDType::GetValue);
    std::vector<std::vector<CardInstance>> stacks;
    for (const CardIDType kind : kinds) {
        for (auto& stack : Values(groups.at(kind))) {
            stacks.push_back(std::move(stack));
        }
    }
    return stacks;
}

CardStacks CardsDialogVM::MakeNewCardSet(const PlayerCards& cards) const {
    // Unlike the other view callbacks this one is required, as there is no stack to return without
    // it.
    Assert::Fatal(static_cast<bool>(Views.CreateStack), "_createStack is null 2");
    CardStacks stacks;
    // Only whole cards become stacks; callers pass the pieces to PresentCards separately.
    for (std::vector<CardInstance>& group : GroupCards(SharedUtility::ToVector(Values(cards.WholeCards)))) {
        stacks.push_back(Views.CreateStack(std::move(group)));
    }
    return stacks;
}

bool CardsDialogVM::CardsArePlayable() const {
    // Both are needed: the turn is being built, and the dialog is in its playing state. The phase
    // is asked for only after that.
    if (!Root.IsIn(LiveStateKind::BuildingTurn) || CurrentState != PlayingState.get()) {
        return false;
    }
    // No cards can be played while territories are being distributed, although the turn is being
    // built then too.
    return !Root.BuildingTurn().Distributing.IsCurrent();
}

std::string CardsDialogVM::CantPlayReason() const {
    // Ask only after CardsArePlayable has said no. Cases without a text of their own, such as the
    // distribution phase, end at the general sentence.
    Assert::Fatal(!CardsArePlayable(), "Playable");
    if (Root.IsIn(LiveStateKind::History)) {
        return "You must exit history before you can play cards";
    }
    if (Root.IsIn(LiveStateKind::WatchingLatestTurn)) {
        return "You must finish watching the previous turn before you can play cards";
    }
    if (Root.IsIn(LiveStateKind::ViewingTeammateOrders)) {
        return "You must finish viewing your teammate's orders before you can play cards";
    }
    return "You cannot play cards right now.";
}

// What the building state asks of the cards goes to the playing state, which exists from `Init` on.

void CardsDialogVM::RefreshTeammatePlayed() {
    // Spectators are left out, since without a player of their own they have no teammates to
    // follow.
    if (PlayingState && Root.Links.Us()) {
        PlayingState->RefreshTeammatePlayed();
    }
}

bool CardsDialogVM::LoadOrdersFoundCard(bool discard, CardInstanceIDType cardInstanceID) {
    return PlayingState && PlayingState->LoadOrdersFoundCard(discard, cardInstanceID);
}

void CardsDialogVM::NotifyDeletedOrder(const GameOrder& order) {
    if (PlayingState) {
        PlayingState->NotifyDeletedOrder(order);
    }
}

bool CardsDialogVM::IgnoreTerritoryClicks() const {
    return PlayingState && PlayingState->IgnoreTerritoryClicks();
}

bool CardsDialogVM::SetTerritorySelection(TerritorySvgObjectVM& territory) {
    return PlayingState && PlayingState->SetTerritorySelection(territory);
}

void CardsDialogVM::SelectionChanged() {
    if (PlayingState) {
        PlayingState->SelectionChanged();
    }
}

void CardsDialogVM::CloseAllUI() {
    if (PlayingState) {
        PlayingState->CloseAllUI();
    }
}

// The states without play.

void CardsSpectatingState::EnterState() {
    // Showing nothing clears the cards that an earlier state may have left on screen.
    Cards.PresentCards({}, {}, false);
}

void CardsViewingHistoryState::EnterState() {
    // Subscribes on the first entry only; doing so each time would rebuild once more per event
    // after every visit to history. The handlers stay in place after the state is left, and
    // Rebuild ignores them then.
    if (!_myInitialized) {
        _myInitialized = true;
        StandingManager& standing = Cards.Root.Standing();
        standing.CardChange.Add(Cards, [this] { Rebuild(); });
        standing.NewStanding.Add(Cards, [this](const GameStanding&) { Rebuild(); });
    }
    Rebuild();
}

void CardsViewingHistoryState::Rebuild() {
    // Events also arrive while another state is current or the dialog is closed, and rebuilding
    // then would overwrite that state's cards or do needless work.
    if (Cards.CurrentState != this || !Cards.CardsIsOpen()) {
        return;
    }
    const GamePlayer* us = Cards.Root.Links.Us();
    // A user without a seat in the game has no cards to count, so the dialog is emptied.
    if (!us || !us->PlayerID) {
        Cards.PresentCards({}, {}, false);
        return;
    }
    // Counts against the standing on display, not the latest one, so the dialog shows what the
    // player held at the turn being viewed.
    const PlayerCards held =
        Cards.Root.Links.GameDetails().CountCards(us->ID(), Cards.Root.Standing().DisplayingStanding());
    Cards.PresentCards(Cards.MakeNewCardSet(held), held.Pieces, false);
}

}  // namespace quorvel
