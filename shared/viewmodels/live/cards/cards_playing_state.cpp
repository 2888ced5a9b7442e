#include "shared/viewmodels/live/cards/cards_playing_state.hpp"

#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/breadcrumb.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/model/game/game_player.hpp"
#include "shared/model/game/game_zk.hpp"
#include "shared/model/orders/all_orders.hpp"
#include "shared/model/orders/teammate_orders.hpp"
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

constexpr std::string_view kLog = "CardsPlayingState";

std::string CountOrNull(const CardStacks& stacks, bool present) {
    return present ? std::to_string(stacks.size()) : "null";
}

}  // namespace

/// One play of a card, from the click to the order. A picker's completion finishes the play it was opened for.
struct CardsPlayingState::Play {
    std::shared_ptr<CardStackVM> Stack;
    CardInstance Card;
    PlayerIDType Player;
    bool AddOrderCalled = false;
};

CardsPlayingState::CardsPlayingState(CardsDialogVM& cards) : CardState(cards) {
    InitCards();
}

CardsPlayingState::~CardsPlayingState() = default;

void CardsPlayingState::InitCards() {
    Assert::Fatal(Root().Links.Settings != nullptr, "Cards.Root.Links is null cps");
    if (!Root().Links.Us()) {
        PlayingCards.clear();
        return;
    }
    PlayingCards = Cards.MakeNewCardSet(OurCards());
    LoggingVM::Log(kLog, "InitCards PlayingCards={}", PlayingCards.size());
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
    LoggingVM::Log(kLog, "WARNING: Skipping RecordTeammateUsed on {}", id.GetValue());
}

void CardsPlayingState::EnterState() {
    const GamePlayer* us = Root().Links.Us();
    LoggingVM::Log(kLog, "EnterState us={} PlayingCards={}", us ? us->ToString() : std::string(),
                   CountOrNull(PlayingCards, us != nullptr));
    if (us) {
        Cards.PresentCards(PlayingCards, OurCards().Pieces, true);
    }
}

void CardsPlayingState::TurnAdvancedOrRedo() {
    LoggingVM::Log(kLog, "TurnAdvancedOrRedo Cards.CurrentState={}",
                   Cards.CurrentState ? Cards.CurrentState->ToString() : std::string());
    InitCards();
    if (Cards.CurrentState == this) {
        EnterState();
    }
}

void CardsPlayingState::AddOrder(Play& play, std::shared_ptr<GameOrderPlayCard> order) {
    CardStackVM& stack = *play.Stack;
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

template <class Picker, class... Pick, class Complete>
void CardsPlayingState::Launch(Picker*& slot, const CardLauncher<Picker, Pick...>& launcher, std::shared_ptr<Play> play,
                               Complete complete) {
    const LifetimeToken alive = Cards.Token();
    auto done = alive.Bind([play, complete = std::move(complete)](Pick... pick) { complete(*play, pick...); });
    Action closed = alive.Bind([&slot] { slot = nullptr; });
    slot = launcher(std::function<void(Pick...)>(std::move(done)), std::move(closed));
}

PlayCardExternalReturn CardsPlayingState::PlayCard(const std::shared_ptr<CardStackVM>& stack) {
    const CardInstance* first = stack->TryFirstAvailableCard();
    if (!first) {
        return PlayCardExternalReturn::CouldNotPlay;
    }
    const auto play = std::make_shared<Play>(
        Play{.Stack = stack, .Card = *first, .Player = Root().Links.RequireUs().ID(), .AddOrderCalled = false});
    const CardInstanceIDType id = play->Card.ID;
    const PlayerIDType us = play->Player;
    MapRenderVM& map = Root().MapRender;
    const auto flash = [&map](TerritoryIDType territory) {
        if (map.Territories().contains(territory)) {
            map.Flash(map.Territory(territory));
        }
    };
    const CardsDialogViews& views = Cards.Views;

    switch (CardType::KindOf(play->Card.CardID)) {
        using enum CardKind;
        case Reinforcement:
            AddOrder(*play, std::make_shared<GameOrderPlayCardReinforcement>(id, us));
            if (Root().BuildingTurn().IsInitialized()) {
                Root().BuildingTurn().NotifyIncomeChanged();
            }
            break;
        case OrderPriority: AddOrder(*play, std::make_shared<GameOrderPlayCardOrderPriority>(id, us)); break;
        case OrderDelay: AddOrder(*play, std::make_shared<GameOrderPlayCardOrderDelay>(id, us)); break;
        case Spy:
            CloseSpyDialogIfOpen();
            Launch(SpyDialog, views.LaunchSpyDialog, play, [this](Play& p, PlayerIDType target) {
                AddOrder(p, std::make_shared<GameOrderPlayCardSpy>(p.Card.ID, p.Player, target));
            });
            break;
        case EmergencyBlockade:
            CloseEmergencyBlockadeDialogIfOpen();
            Launch(EmergencyBlockadeDialog, views.LaunchAbandonDialog, play, [this, flash](Play& p, TerritoryIDType t) {
                AddOrder(p, std::make_shared<GameOrderPlayCardAbandon>(p.Card.ID, p.Player, t));
                flash(t);
            });
            break;
        case Airlift:
            CloseAirliftIfOpen();
            Launch(AirliftDialog, views.LaunchAirliftDialog, play,
                   [this, flash](Play& p, TerritoryIDType from, TerritoryIDType to, Armies armies) {
                       AddOrder(p, std::make_shared<GameOrderPlayCardAirlift>(p.Card.ID, p.Player, from, to, armies));
                       flash(from);
                       flash(to);
                   });
            break;
        case Gift:
            CloseGiftDialogIfOpen();
            Launch(GiftDialog, views.LaunchGiftDialog, play,
                   [this, flash](Play& p, TerritoryIDType territory, PlayerIDType to) {
                       AddOrder(p, std::make_shared<GameOrderPlayCardGift>(p.Card.ID, p.Player, territory, to));
                       flash(territory);
                   });
            break;
        case Diplomacy:
            CloseDiplomacyDialogIfOpen();
            Launch(DiplomacyDialog, views.LaunchDiplomacyDialog, play,
                   [this](Play& p, PlayerIDType one, PlayerIDType two) {
                       AddOrder(p, std::make_shared<GameOrderPlayCardDiplomacy>(p.Card.ID, p.Player, one, two));
                   });
            break;
        case Sanctions:
            CloseSanctionsDialogIfOpen();
            Launch(SanctionsDialog, views.LaunchSanctionsDialog, play, [this](Play& p, PlayerIDType target) {
                AddOrder(p, std::make_shared<GameOrderPlayCardSanctions>(p.Card.ID, p.Player, target));
            });
            break;
        case Reconnaissance:
            CloseReconDialogIfOpen();
            Launch(ReconDialog, views.LaunchReconDialog, play, [this, flash](Play& p, TerritoryIDType t) {
                AddOrder(p, std::make_shared<GameOrderPlayCardReconnaissance>(p.Card.ID, p.Player, t));
                flash(t);
            });
            break;
        case Surveillance:
            CloseSurveillanceDialogIfOpen();
            Launch(SurveillanceDialog, views.LaunchSurveillanceDialog, play, [this](Play& p, BonusIDType bonus) {
                AddOrder(p, std::make_shared<GameOrderPlayCardSurveillance>(p.Card.ID, p.Player, bonus));
            });
            break;
        case Blockade:
            CloseBlockadeDialogIfOpen();
            Launch(BlockadeDialog, views.LaunchBlockadeDialog, play, [this, flash](Play& p, TerritoryIDType t) {
                AddOrder(p, std::make_shared<GameOrderPlayCardBlockade>(p.Card.ID, p.Player, t));
                flash(t);
            });
            break;
        case Bomb:
            CloseBombDialogIfOpen();
            Launch(BombDialog, views.LaunchBombDialog, play, [this, flash](Play& p, TerritoryIDType t) {
                AddOrder(p, std::make_shared<GameOrderPlayCardBomb>(p.Card.ID, p.Player, t));
                flash(t);
            });
            break;
    }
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
    if (order.Is<GameOrderPlayCardReinforcement>()) {
        Root().BuildingTurn().NotifyIncomeChanged();
    }
}

void CardsPlayingState::RemoveDeletedOrder(const GameOrder& order) {
    const auto id = GetCardInstanceID(order);
    if (!id) {
        return;
    }
    const bool discard = order.Is<GameOrderDiscard>();
    for (const auto& stack : PlayingCards) {
        if (discard ? stack->RemoveDiscardedOrderIfPresent(*id) : stack->RemovePlayedOrderIfPresent(*id)) {
            return;
        }
    }
}

bool CardsPlayingState::IgnoreTerritoryClicks() const {
    return EmergencyBlockadeDialog || GiftDialog || AirliftDialog || ReconDialog || SurveillanceDialog ||
           BlockadeDialog || BombDialog;
}

bool CardsPlayingState::SetTerritorySelection(TerritorySvgObjectVM& territory) {
    if (EmergencyBlockadeDialog) {
        return EmergencyBlockadeDialog->SetTerritorySelection(territory);
    }
    if (GiftDialog) {
        return GiftDialog->SetTerritorySelection(territory);
    }
    if (AirliftDialog) {
        return AirliftDialog->SetTerritorySelection(territory);
    }
    if (ReconDialog) {
        return ReconDialog->SetTerritorySelection(territory);
    }
    if (SurveillanceDialog) {
        return SurveillanceDialog->SetTerritorySelection(territory);
    }
    if (BlockadeDialog) {
        return BlockadeDialog->SetTerritorySelection(territory);
    }
    if (BombDialog) {
        return BombDialog->SetTerritorySelection(territory);
    }
    return false;
}

void CardsPlayingState::SelectionChanged() {
    // A picker's callback may close another picker, so each slot is read as it is reached.
    if (EmergencyBlockadeDialog) {
        EmergencyBlockadeDialog->SelectionChanged(false);
    }
    if (AirliftDialog) {
        AirliftDialog->SelectionChanged();
    }
    if (GiftDialog) {
        GiftDialog->SelectionChanged();
    }
    if (ReconDialog) {
        ReconDialog->SelectionChanged(false);
    }
    if (SurveillanceDialog) {
        SurveillanceDialog->SelectionChanged();
    }
    if (BlockadeDialog) {
        BlockadeDialog->SelectionChanged(false);
    }
    if (BombDialog) {
        BombDialog->SelectionChanged(false);
    }
}

namespace {

/// Closes the picker through its panel, which empties the slot as it goes.
template <class Picker>
void CloseIfOpen(Picker*& slot, std::string_view notClosed) {
    if (!slot) {
        return;
    }
    const Action close = slot->Close;
    close();
    Assert::Fatal(slot == nullptr, notClosed);
}

}  // namespace

void CardsPlayingState::CloseSpyDialogIfOpen() {
    CloseIfOpen(SpyDialog, "SpyDialog did not close");
}

void CardsPlayingState::CloseEmergencyBlockadeDialogIfOpen() {
    CloseIfOpen(EmergencyBlockadeDialog, "AbandonDialog did not close");
}

void CardsPlayingState::CloseAirliftIfOpen() {
    CloseIfOpen(AirliftDialog, "AirliftDialog did not close");
}

void CardsPlayingState::CloseGiftDialogIfOpen() {
    CloseIfOpen(GiftDialog, "GiftDialog did not close");
}

void CardsPlayingState::CloseReconDialogIfOpen() {
    CloseIfOpen(ReconDialog, "ReconDialog did not close");
}

void CardsPlayingState::CloseSurveillanceDialogIfOpen() {
    CloseIfOpen(SurveillanceDialog, "SurveillanceDialog did not close");
}

void CardsPlayingState::CloseBlockadeDialogIfOpen() {
    CloseIfOpen(BlockadeDialog, "BlockadeDialog did not close");
}

void CardsPlayingState::CloseSanctionsDialogIfOpen() {
    CloseIfOpen(SanctionsDialog, "SanctionsDialog did not close");
}

void CardsPlayingState::CloseDiplomacyDialogIfOpen() {
    CloseIfOpen(DiplomacyDialog, "DiplomacyDialog did not close");
}

void CardsPlayingState::CloseBombDialogIfOpen() {
    CloseIfOpen(BombDialog, "BombDialog did not close");
}

void CardsPlayingState::CloseAllUI() {
    CloseSpyDialogIfOpen();
    CloseEmergencyBlockadeDialogIfOpen();
    CloseAirliftIfOpen();
    CloseGiftDialogIfOpen();
    CloseReconDialogIfOpen();
    CloseSurveillanceDialogIfOpen();
    CloseBlockadeDialogIfOpen();
    CloseSanctionsDialogIfOpen();
    CloseDiplomacyDialogIfOpen();
    CloseBombDialogIfOpen();
}

}  // namespace quorvel
