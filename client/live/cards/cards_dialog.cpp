/*
 * Shows the viewer's cards in a dialog and, beside a tapped card, a smaller dialog from which it
 * is played or discarded. CardsDialog rebuilds its big views from the lists in CardsPanel and
 * gives each a callback that opens PlayCardDialog through a handle the cards dialog keeps. The
 * button handlers pass the stack to the view-model's PlayingState, and PlayCardDialog::Refresh
 * brings the buttons in line with the stack and may close both dialogs. Handles read as null once
 * their object is gone, so code that can run later tests them first.
 */
#include "client/live/cards/cards_dialog.hpp"

#include "client/live/cards/card_stack_big.hpp"
#include "client/live/cards/cards_panel.hpp"
#include "client/live/cards/received_cards_dialog.hpp"
#include "client/live/live_screen.hpp"
#include "client/ui/cards/card_render.hpp"
#include "client/ui/notifications/tooltip.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/links.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/web/links.hpp"
#include "shared/model/cards/card_game.hpp"
#include "shared/model/cards/player_cards.hpp"
#include "shared/model/game/game_player.hpp"
#include "shared/model/orders/card_plays.hpp"
#include "shared/model/orders/hand_orders.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/standing/game_standing.hpp"
#include "shared/protocol/messaging/client_platform.hpp"
#include "shared/viewmodels/live/cards/card_stack_vm.hpp"
#include "shared/viewmodels/live/cards/cards_playing_state.hpp"
#include "shared/viewmodels/live/game_links.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/live/states/building_turn_state.hpp"

namespace quorvel {

using namespace engine;

// Walks the hand and skips the cards that an order of this turn already names, so an order for a
// card outside the hand can't lower the number. With five whole cards, one played and one
// discarded, the result is 3. Without a viewing player, a standing or a hand it is 0.
int WholeCardsHeld(const LiveVM& vm) {
    const GamePlayer* us = vm.Links.Us();
    const GameStanding* standing = vm.Links.LatestStandingOpt();
    if (!us || !standing) {
        return 0;
    }
    const PlayerCards* hand = SharedUtility::GetValueOrNull(standing->Cards, us->ID());
    if (!hand) {
        return 0;
    }
    HashSet<CardInstanceIDType> used;
    if (vm.IsIn(LiveStateKind::BuildingTurn)) {
        for (const auto& row : vm.BuildingTurn().Orders()) {
            if (const auto* play = row->Order->TryAs<GameOrderPlayCard>()) {
                used.insert(play->CardInstanceID);
            } else if (const auto* discard = row->Order->TryAs<GameOrderDiscard>()) {
                used.insert(discard->CardInstanceID);
            }
        }
    }
    int held = 0;
    for (const CardInstanceIDType id : Keys(hand->WholeCards)) {
        held += used.contains(id) ? 0 : 1;
    }
    return held;
}

// The cards dialog.

void CardsDialog::Build() {
    const std::string hint =
        ZkUtility::IsTouchscreen() ? "Tap a card to play or discard it." : "Click a card to play or discard it.";
    DialogWindow("Cards", Caption(HintLabel, hint),
                 Wrap().Gap(Theme::kGroupGap).Named("CardsContainer").As(CardsContainer),
                 Actions(CancelButton("Close")))
        .Width(Theme::kMediumDialogWidth)
        .Named("CardsDialog");
    // An open play-card dialog follows its big view as the list scrolls.
    if (ScrollView* scroller = Owner().GetInChildren<ScrollView>()) {
        scroller->ValueChanged.Add([this](Vector2) { ScrollerScrolled(); });
    }
    Refresh();
}

// Runs at build and again from CardsPanel::PresentCards. Until cards have been presented it leaves
// the dialog as it is, since the lists are still empty and would read as having no cards.
void CardsDialog::Refresh() {
    if (!_cards.Presented) {
        return;
    }
    // Always fresh views: those of the last refresh are emptied out, and go only once this frame is over.
    std::vector<Node> views;
    for (const auto& stack : _cards.WholeCardsShowing) {
        CardStackBig& big = CreateView<CardStackBig>(nullptr);
        big.InitWhole(_cards, stack, [this](CardStackBig& view) { return LaunchPlayCardsDialog(view); });
        // Lets the stack's label and playable state reach this new view through CardStack; the old
        // handle pointed at a view of the last refresh.
        CardsPanel::StackOf(*stack).BigInCardsDialogOpt = big;
        views.push_back(Node(big));
    }
    for (const auto& [cardID, pieces] : _cards.PartialCards) {
        CardStackBig& big = CreateView<CardStackBig>(nullptr);
        big.InitPartial(_cards, cardID, pieces, false,
                        [this](CardStackBig& view) { return LaunchPlayCardsDialog(view); });
        views.push_back(Node(big));
    }
    const bool empty = views.empty();
    if (empty) {
        views.push_back(EmptyState("style", "No cards yet",
                                   "Cards are earned piece by piece, by capturing at least one territory a turn."));
    }
    CardRender::FillWith(*CardsContainer, views);
    HintLabel->Owner().SetActive(!empty);
    // An open play-card dialog belongs to a big view that was just replaced, so it can't stay.
    if (_playCardDialogOpt) {
        _playCardDialogOpt->Close();
    }
}

// PlaceBeside works in screen coordinates, so the play-card dialog doesn't move with the list by
// itself and is placed anew at each scroll. It stays where it is if its big view is gone.
void CardsDialog::ScrollerScrolled() {
    if (_playCardDialogOpt && _playCardDialogOpt->BigView()) {
        _playCardDialogOpt->PlaceBeside(*_playCardDialogOpt->BigView());
    }
}

void CardsDialog::Close() {
    CloseDialog();
    ClosePlayCardDialogIfOpen();
}

void CardsDialog::ClosePlayCardDialogIfOpen() {
    PlayCardDialog::CloseOpen(_playCardDialogOpt);
}

void CardsDialog::CloseIfNothingIsPlayable() {
    const auto playable = [](const std::shared_ptr<CardStackVM>& stack) { return stack->IsPlayable(); };
    // Looks at the latest hand, not at the cards showing. An empty hand also counts as nothing
    // playable, so the dialog then closes even if cards in pieces are still on view.
    if (std::ranges::none_of(_cards.WholeCardsWeHave, playable)) {
        Close();
    }
}

PlayCardDialog* CardsDialog::LaunchPlayCardsDialog(CardStackBig& cardStack) {
    return &PlayCardDialog::OpenBeside(_cards, cardStack, _playCardDialogOpt);
}

// The play-card dialog.

PlayCardDialog& PlayCardDialog::OpenBeside(CardsPanel& cards, CardStackBig& cardStack, Handle<PlayCardDialog>& open) {
    CloseOpen(open);
    Live& live = cards.Screen();
    PlayCardDialog& dialog = MakeDialog<PlayCardDialog>(live.GenericContainer(), live.Stack(), cards, cardStack);
    open = dialog;
    dialog.StartDialog();
    dialog.PlaceBeside(cardStack);
    return dialog;
}

void PlayCardDialog::CloseOpen(Handle<PlayCardDialog>& open) {
    // The handle is emptied before Close runs, so anything that Close sets off finds no open
    // dialog and can't close it a second time.
    if (const Handle<PlayCardDialog> shown = std::exchange(open, {})) {
        shown->Close();
    }
}

PlayCardDialog::PlayCardDialog(StackRef stack, CardsPanel& cards, CardStackBig& cardStack)
    : Dialog(stack), _cards(cards), _stackBig(cardStack) {
    // Not modal, because the list must still scroll while this is open; PlaceBeside chooses the
    // position instead of the dialog base.
    IsModal = false;
    SetPosition = false;
}

void PlayCardDialog::Build() {
    CardStackBig& big = *_stackBig;
    const CardType& type = CardType::GetByID(big.CardID);
    DialogWindow(std::string(type.Name), Paragraph(PlayCardLabel, ""), Caption(ReasonLabel, ""),
                 Row(LinkButton(WikiBtn, "How it works"), Spacer()),
                 Actions(DangerButton(DiscardAllBtn, "Discard all"), SecondaryButton(DiscardCardBtn, "Discard"),
                         PrimaryButton(PlayCardBtn, "Play")))
        .Width(kWidth)
        .Named("PlayCardDialog");
    if (big.StackOpt) {
        // Passing true keeps a stack that can't be played from closing the dialog while it is
        // still being built.
        Refresh(true);
        // A stack of 9 hides the button and one of 10 shows it. This is settled once, at build,
        // and Refresh doesn't change it.
        DiscardAllBtn->Owner().SetActive(big.StackOpt->Cards.size() > 9);
        PlayCardBtn->Clicked.Add([this] { PlayCardClicked(); });
        DiscardCardBtn->Clicked.Add([this] { DiscardCardClicked(); });
        DiscardAllBtn->Clicked.Add([this] { DiscardAllClicked(); });
    } else {
        PlayCardBtn->SetInteractable(false);
        DiscardCardBtn->SetInteractable(false);
        DiscardAllBtn->Owner().SetActive(false);
        ReasonLabel->SetText("Collect every piece to make a whole card that you can play.");
    }
    WikiBtn->Owner().Add<ExternalLinkButton>().Init(ZkUtility::WikiURL(type.Name));
    // Without a wiki the link is gone, and so is its row.
    WikiBtn->Owner().Parent()->SetActive(WikiBtn->Owner().IsActiveSelf());
    const CardsDialogVM& vm = *_cards.VM();
    const std::string help = vm.HelpText(big.CardID);
    std::string text = vm.Root.Links.Settings->Cards.at(big.CardID)->FriendlyDescription();
    if (!help.empty()) {
        text += "\n" + help;
    }
    PlayCardLabel->SetText(text);
    PlaceBeside(big);
}

void PlayCardDialog::PlaceBeside(const CardStackBig& on) {
    // Beside the big view, to the right where there is room and else to the left, or below it on a phone.
    const Rect at = on.Owner().RectTransform().ScreenRect();
    const Rect screen = _cards.Screen().Owner().RectTransform().ScreenRect();
    // Screen pixels for one layout unit. On a screen 1920 pixels and 960 units wide this is 2, so
    // room is (300 + 8) * 2 = 616. A big view from 952 to 1200 gets the dialog on its right,
    // starting at 1216, as 1816 < 1920. One from 1252 to 1500 would need 2116, so the dialog goes
    // to its left and ends at 1236. The max keeps a width of zero from being divided by.
    const float pixels = screen.Width / std::max(1.f, _cards.Screen().Owner().RectTransform().Width());
    const float room = (kWidth + 8) * pixels;
    if (at.XMax() + room < screen.XMax()) {
        PlaceAt({at.XMax() + 8 * pixels, at.Y + at.Height / 2}, {0.f, 0.5f});
    } else if (at.X - room > screen.X) {
        PlaceAt({at.X - 8 * pixels, at.Y + at.Height / 2}, {1.f, 0.5f});
    } else {
        PlaceAt({screen.X + screen.Width / 2, at.Y - 8 * pixels}, {0.5f, 1.f});
    }
}

// Two conditions decide the buttons: playing must be possible at this moment, and the stack itself
// must be playable. If the first fails, the buttons are greyed and the reason is shown. If the
// second fails after the buttons were live, the dialog closes, except at launch.
void PlayCardDialog::Refresh(bool launch) {
    CardStackBig* big = _stackBig.Get();
    if (!big || !big->StackOpt) {
        return;
    }
    const CardsDialogVM& vm = *_cards.VM();
    const bool canPlayNow = vm.CardsArePlayable();
    const bool playable = canPlayNow && big->StackOpt->IsPlayable();
    const std::string reason = canPlayNow ? std::string() : vm.CantPlayReason();
    ReasonLabel->SetText(reason);
    ReasonLabel->Owner().SetActive(!reason.empty());
    if (reason.empty()) {
        if (auto* tooltip = PlayCardBtn->Owner().Get<TooltipTrigger>()) {
            tooltip->Text.clear();
        }
    } else {
        Utility::SetTooltip(PlayCardBtn->Owner(), reason, -1);
    }
    // Read before the calls below overwrite it, as the button is the only record of whether the
    // stack could be played at the last refresh.
    const bool wasInteractable = PlayCardBtn->IsInteractable();
    PlayCardBtn->SetInteractable(playable);
    DiscardCardBtn->SetInteractable(playable);
    DiscardAllBtn->SetInteractable(playable);
    if (wasInteractable && !launch && !big->StackOpt->IsPlayable()) {
        Close();
        if (_cards.CardsDialogOpt) {
            _cards.CardsDialogOpt->CloseIfNothingIsPlayable();
        }
        if (_cards.ReceiveCardDialogOpt) {
            _cards.ReceiveCardDialogOpt->CloseIfNothingIsPlayable();
        }
    }
}

void PlayCardDialog::PlayCardClicked() {
    CardStackBig* big = _stackBig.Get();
    // Checked again at the click, because the big view or the right to play may have gone since
    // Refresh last set the buttons. The two discard handlers do the same.
    CardsDialogVM* vm = _cards.VM();
    if (big && big->StackOpt && vm && vm->CardsArePlayable()) {
        vm->PlayingState->PlayCard(big->StackOpt);
    }
}

void PlayCardDialog::DiscardCardClicked() {
    CardStackBig* big = _stackBig.Get();
    CardsDialogVM* vm = _cards.VM();
    if (big && big->StackOpt && vm && vm->CardsArePlayable()) {
        vm->PlayingState->Discard(big->StackOpt);
    }
}

void PlayCardDialog::DiscardAllClicked() {
    CardStackBig* big = _stackBig.Get();
    CardsDialogVM* vm = _cards.VM();
    if (big && big->StackOpt && vm && vm->CardsArePlayable()) {
        vm->PlayingState->DiscardAll(big->StackOpt);
    }
}

}  // namespace quorvel
