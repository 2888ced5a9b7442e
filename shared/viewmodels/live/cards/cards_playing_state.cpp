/*
 * Turns clicks on card stacks into orders of the turn being built, and keeps the marks on the
 * stacks in step with that turn. A play marks its card first and then inserts the order, and the
 * mark is taken back when the turn refuses it; discards work the same way. Cards without a target
 * finish inside PlayCard, while the others open a picker and finish later in its callback. The row
 * types of CardPlays choose the path at compile time. The open pickers sit in one tuple of slots,
 * which map clicks, selection changes and closing go through.
 */
#include "shared/viewmodels/live/cards/cards_playing_state.hpp"

#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/breadcrumb.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/model/game/game_player.hpp"
#include "shared/model/game/game_zk.hpp"
#include "shared/model/orders/all_orders.hpp"
#include "shared/model/orders/card_kinds.hpp"
#include "shared/model/orders/teammate_orders.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/viewmodels/facades/feedback.hpp"
#include "shared/viewmodels/live/cards/card_stack_vm.hpp"
#include "shared/viewmodels/live/cards/specific/card_pickers.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/live/orders_list/planned_orders.hpp"
#include "shared/viewmodels/live/states/building_turn_state.hpp"
#include "shared/viewmodels/map/map_objects.hpp"
#include "shared/viewmodels/map/map_render_vm.hpp"

namespace quorvel {
namespace {

constexpr std::string_view kCardsPlayingStateLog = "CardsPlayingState";

std::string CountOrNull(const CardStacks& stacks, bool present) {
    return present ? std::to_string(stacks.size()) : "null";
}

template <class... Kinds, class... Plays>
constexpr bool SameKinds(CardKindTable<Kinds...>, CardPlayTable<Plays...>) {
    // The lengths are compared first because a fold over two packs of different lengths does not
    // compile; this way a missing row ends in the message of the assertion below.
    if constexpr (sizeof...(Kinds) != sizeof...(Plays)) {
        return false;
    } else {
        return (std::is_same_v<typename Kinds::PlayClass, typename Plays::PlayClass> && ...);
    }
}
static_assert(SameKinds(CardKinds{}, CardPlays{}), "Every kind of card is played on screen, in the order of its id");

/// Calls `visit(picker)` for each open picker, in the order of the table, and stops at the first that answers true.
template <class Visit>
bool AnyOpen(CardPlays::Pickers& pickers, Visit visit) {
    // The pack binds to the slots themselves, not to copies, so a slot that an earlier visit
    // emptied is seen as null and skipped.
    return std::apply([&](auto*&... open) { return ((open != nullptr && visit(*open)) || ...); }, pickers);
}

template <class Picker>
concept TakesTerritories = requires(Picker& picker, TerritorySvgObjectVM& territory) {
    { picker.SetTerritorySelection(territory) } -> std::same_as<bool>;
};

/// Closes the picker through its panel, which empties the slot as it goes.
template <class Picker>
void CloseIfOpen(Picker*& slot) {
    if (!slot) {
        return;
    }
    // Closing may destroy the picker, which its panel owns, so the callback is copied out and
    // called from the copy.
    const Action close = slot->Close;
    close();
    // The panel has to run its closed callback before close returns; otherwise the slot would keep
    // pointing at a picker that may be gone.
    Assert::Fatal(slot == nullptr, "The panel of {} did not close", typeid(Picker).name());
}

void FlashIfTerritory(MapRenderVM& map, TerritoryIDType territory) {
    if (map.Territories().contains(territory)) {
        map.Flash(map.Territory(territory));
    }
}

// Takes the picks that are not territories, such as a player or an army count, and does nothing.
// An airlift's pick of two territories and armies thus flashes twice.
void FlashIfTerritory(MapRenderVM&, const auto&) {}

/// A play that adds to the turn's income, so that the armies left to deploy follow it as it is made or deleted.
bool ChangesIncome(const GameOrder& order) {
    // The empty table value only lets the lambda deduce the rows. An order matches when a row
    // marked as changing income has its kind, here the reinforcement row alone.
    return [&]<class... Rows>(CardPlayTable<Rows...>) {
        return ((Rows::kChangesIncome && order.Kind() == Rows::PlayClass::kKind) || ...);
    }(CardPlays{});
}

}  // namespace

/// One play of a card, from the click to the order. A picker's completion finishes the play it was opened for.
struct CardsPlayingState::Play {
    // Shared, so that the stack outlives a rebuild of PlayingCards while a picker still waits.
    std::shared_ptr<CardStackVM> Stack;
    CardInstance Card;
    PlayerIDType Player;
    bool AddOrderCalled = false;
};

CardsPlayingState::CardsPlayingState(CardsDialogVM& cards) : CardState(cards) {
    InitCards();
}

CardsPlayingState::~CardsPlayingState() = default;

// Builds new stacks from the latest standing, which drops the marks on the old ones; those of
// teammates are then put back from their shared orders. Without a seat it returns before OurCards,
// which requires a viewer.
void CardsPlayingState::InitCards() {
    Assert::Fatal(Root().Links.Settings != nullptr, "Cards.Root.Links is null cps");
    if (!Root().Links.Us()) {
        PlayingCards.clear();
        return;
    }
    PlayingCards = Cards.MakeNewCardSet(OurCards());
    LoggingVM::Log(kCardsPlayingStateLog, "InitCards PlayingCards={}", PlayingCards.size());
    RefreshTeammatePlayed();
}

PlayerCards CardsPlayingState::OurCards() const {
    const GameLinks& links = Root().Links;
    const GamePlayer* us = links.Us();
    Assert::Fatal(us != nullptr, "Root.Links.Us is null");
    Assert::Fatal(links.Latest.has_value(), "Root.Links.Latest is null");
    if (!links.Latest->LatestStanding) {
        return PlayerCards{.ID = us->ID()};
    }
    return links.GameDetails().CountCards(us->ID(), *links.Latest->LatestStanding);
}

void CardsPlayingState::RefreshTeammatePlayed() {
    Breadcrumb::Set("RefreshTeammatePlayed() 1");
    // Marks are cleared before they are recorded again, so a card whose order a teammate withdrew
    // becomes free, and repeated calls give the same result.
    for (const auto& stack : PlayingCards) {
        Assert::Fatal(stack != nullptr, "stack is null");
        stack->ClearTeammatePlayed();
    }
    const auto& latest = Root().Links.Latest;
    if (!latest || !latest->TeammatesOrders) {
        return;
    }
    Breadcrumb::Set("RefreshTeammatePlayed() 2");
    for (const TeammateOrders& orders : Values(*latest->TeammatesOrders)) {
        Breadcrumb::Set("RefreshTeammatePlayed() 2.IL");
        if (!orders.Orders) {
            continue;
        }
        for (const OrderPtr& order : *orders.Orders) {
            Assert::Fatal(order != nullptr, "order is null");
            Breadcrumb::Set("RefreshTeammatePlayed() is1");
            if (const auto card = GetCardInstanceID(*order)) {
                Breadcrumb::Set("RefreshTeammatePlayed() is2");
                RecordTeammateUsed(*card);
            }
            Breadcrumb::Set("RefreshTeammatePlayed() is3");
        }
    }
    Breadcrumb::Set("RefreshTeammatePlayed() done");
}

void CardsPlayingState::RecordTeammateUsed(CardInstanceIDType id) {
    for (const auto& stack : PlayingCards) {
        for (const CardInstance& card : stack->Cards) {
            if (card.ID == id) {
                stack->RecordTeammatePlayed(card);
                return;
            }
        }
    }
    LoggingVM::Log(kCardsPlayingStateLog, "WARNING: Skipping RecordTeammateUsed on {}", id.GetValue());
}

void CardsPlayingState::EnterState() {
    const GamePlayer* us = Root().Links.Us();
    LoggingVM::Log(kCardsPlayingStateLog, "EnterState us={} PlayingCards={}", us ? us->ToString() : std::string(),
                   CountOrNull(PlayingCards, us != nullptr));
    if (us) {
        Cards.PresentCards(PlayingCards, OurCards().Pieces, true);
    }
}

void CardsPlayingState::TurnAdvancedOrRedo() {
    LoggingVM::Log(kCardsPlayingStateLog, "TurnAdvancedOrRedo Cards.CurrentState={}",
                   Cards.CurrentState ? Cards.CurrentState->ToString() : std::string());
    // The stacks are rebuilt even while another state is on screen, so that they are current when
    // this one is entered.
    InitCards();
    if (Cards.CurrentState == this) {
        EnterState();
    }
}

void CardsPlayingState::AddOrder(Play& play, std::shared_ptr<GameOrderPlayCard> order) {
    CardStackVM& stack = *play.Stack;
    // The play holds a copy of the card, so the stack's own is found by ID. If it is gone or the
    // stack refuses the mark, no order is inserted.
    const auto card = std::ranges::find(stack.Cards, play.Card.ID, &CardInstance::ID);
    if (card == stack.Cards.end() || !stack.Play(*card, false)) {
        return;
    }
    Cards.RefreshPlayedButton();
    if (!Root().BuildingTurn().InsertOrder(std::move(order), true)) {
        // Refused, the card was never used: it goes back to the hand.
        stack.RemovePlayedOrderIfPresent(play.Card.ID);
        Cards.RefreshPlayedButton();
        return;
    }
    AudioVM::Play(AudioVM::Sound::PlayCard);
    play.AddOrderCalled = true;
}

template <class Order, bool Income>
void CardsPlayingState::PlayAs(PlayedAtOnce<Order, Income>, const std::shared_ptr<Play>& play) {
    AddOrder(*play, std::make_shared<Order>(play->Card.ID, play->Player));
    if (Income && Root().BuildingTurn().IsInitialized()) {
        Root().BuildingTurn().NotifyIncomeChanged();
    }
}

template <class Order, class Picker, class... Pick>
void CardsPlayingState::PlayAs(PlayedThrough<Order, Picker, Pick...>, const std::shared_ptr<Play>& play) {
    Picker*& slot = Open<Picker>();
    // An earlier picker of this kind is closed first: its closed callback empties the same slot,
    // and if it ran later it would wipe out the new picker.
    CloseIfOpen(slot);
    const LifetimeToken alive = Cards.Token();
    MapRenderVM& map = Root().MapRender;
    // Both callbacks reach into this state, which the dialog owns, so they are bound to the
    // dialog's lifetime token. The pick is copied into the order, not moved, because the flash
    // reads it afterwards.
    auto done = alive.Bind([this, play, &map](Pick... pick) {
        AddOrder(*play, std::make_shared<Order>(play->Card.ID, play->Player, pick...));
        (FlashIfTerritory(map, pick), ...);
    });
    // The slot is itself a reference, so the capture refers to the tuple's member and stays valid
    // after this method returns.
    Action closed = alive.Bind([&slot] { slot = nullptr; });
    slot = Cards.Views.LauncherOf<Picker>()(std::function<void(Pick...)>(std::move(done)), std::move(closed));
}

PlayCardExternalReturn CardsPlayingState::PlayCard(const std::shared_ptr<CardStackVM>& stack) {
    const CardInstance* first = stack->TryFirstAvailableCard();
    if (!first) {
        return PlayCardExternalReturn::CouldNotPlay;
    }
    const auto play = std::make_shared<Play>(
        Play{.Stack = stack, .Card = *first, .Player = Root().Links.RequireUs().ID(), .AddOrderCalled = false});
    // The table is in the order of the cards' ids, from 1.
    const int kind = static_cast<int>(CardType::KindOf(play->Card.CardID));
    // Counts the rows from 1 and calls PlayAs for the one whose number equals the kind: kind 2
    // skips the first row and lands on the spy's, whose type selects the overload that opens a
    // picker.
    [&]<class... Rows>(CardPlayTable<Rows...>) {
        int id = 0;
        ((++id == kind ? PlayAs(Rows{}, play) : void()), ...);
    }(CardPlays{});
    return play->AddOrderCalled ? PlayCardExternalReturn::Played : PlayCardExternalReturn::PlayedPendingAdditionalUI;
}

bool CardsPlayingState::InsertDiscard(CardStackVM& stack, const CardInstance& card) {
    Cards.RefreshPlayedButton();
    const PlayerIDType us = Root().Links.RequireUs().ID();
    if (Root().BuildingTurn().InsertOrder(std::make_shared<GameOrderDiscard>(us, card.ID), true)) {
        return true;
    }
    // Refused, the card was never discarded: it goes back to the hand.
    stack.RemoveDiscardedOrderIfPresent(card.ID);
    Cards.RefreshPlayedButton();
    return false;
}

void CardsPlayingState::Discard(const std::shared_ptr<CardStackVM>& stack) {
    const CardInstance* card = stack->TryFirstAvailableCard();
    if (!card || !stack->Discard(*card, false)) {
        return;
    }
    if (InsertDiscard(*stack, *card)) {
        AudioVM::Play(AudioVM::Sound::Discard);
    }
}

void CardsPlayingState::DiscardAll(const std::shared_ptr<CardStackVM>& stack) {
    // Takes the first free card anew on each pass. A refused discard must end the loop: its card
    // is back in the hand and would be taken again without end.
    while (const CardInstance* card = stack->TryFirstAvailableCard()) {
        if (!stack->Discard(*card, true) || !InsertDiscard(*stack, *card)) {
            break;
        }
    }
    AudioVM::Play(AudioVM::Sound::Discard);
}

bool CardsPlayingState::LoadOrdersFoundCard(bool discard, CardInstanceIDType id) {
    for (const auto& stack : PlayingCards) {
        for (const CardInstance& card : stack->Cards) {
            if (card.ID != id) {
                continue;
            }
            // Only marks the card; unlike PlayCard and Discard it inserts no order. The search
            // ends at this card even when the stack refuses the mark.
            if (!(discard ? stack->Discard(card, true) : stack->Play(card, true))) {
                return false;
            }
            Cards.RefreshPlayedButton();
            return true;
        }
    }
    return false;
}

void CardsPlayingState::NotifyDeletedOrder(const GameOrder& order) {
    RemoveDeletedOrder(order);
    Cards.RefreshPlayedButton();
    if (ChangesIncome(order)) {
        Root().BuildingTurn().NotifyIncomeChanged();
    }
}

void CardsPlayingState::RemoveDeletedOrder(const GameOrder& order) {
    const auto id = GetCardInstanceID(order);
    if (!id) {
        return;
    }
    // Played and discarded cards are undone by different calls, so the kind of the order decides
    // which one the stacks are asked.
    const bool discard = order.Is<GameOrderDiscard>();
    for (const auto& stack : PlayingCards) {
        if (discard ? stack->RemoveDiscardedOrderIfPresent(*id) : stack->RemovePlayedOrderIfPresent(*id)) {
            return;
        }
    }
}

bool CardsPlayingState::IgnoreTerritoryClicks() const {
    // AnyOpen wants slots it may change, which a const method cannot give, so it gets a copy; the
    // pointers serve only to tell which pickers are open.
    CardPlays::Pickers open = Pickers;
    return AnyOpen(open, []<class Picker>(Picker&) { return TakesTerritories<Picker>; });
}

bool CardsPlayingState::SetTerritorySelection(TerritorySvgObjectVM& territory) {
    // Of the panels that pick on the map, the gift's comes second, before the airlift's: a teammate's territory is
    // marked for an airlift only while no gift is being chosen, since nothing of a teammate's can be given away.
    if (GiftVM* gift = Open<GiftVM>(); gift && !Open<PickAbandonSpotVM>()) {
        return gift->SetTerritorySelection(territory);
    }
    bool taken = false;
    // The first open picker that takes territories gets the click and ends the walk, whatever it
    // answers: with recon and bomb both open, recon gets it.
    AnyOpen(Pickers, [&]<class Picker>(Picker& picker) {
        if constexpr (TakesTerritories<Picker>) {
            taken = picker.SetTerritorySelection(territory);
            return true;
        }
        return false;
    });
    return taken;
}

void CardsPlayingState::SelectionChanged() {
    // A picker's callback may close another picker, so each slot is read as it is reached.
    AnyOpen(Pickers, []<class Picker>(Picker& picker) {
        // A territory picker takes a flag that tells its opening call from a real change, hence
        // false. Pickers with neither form are left alone.
        if constexpr (std::derived_from<Picker, TerritoryPickerVM>) {
            picker.SelectionChanged(false);
        } else if constexpr (requires { picker.SelectionChanged(); }) {
            picker.SelectionChanged();
        }
        return false;
    });
}

void CardsPlayingState::CloseAllUI() {
    std::apply([](auto*&... open) { (CloseIfOpen(open), ...); }, Pickers);
}

}  // namespace quorvel
