/*
 * Shows the cards just received, lets them be played through a play dialog beside it, and closes
 * when the pointer is released elsewhere. `Build` makes the views from the view-model created in
 * the constructor. `PlaceBesideCards` then needs a laid-out window, as it measures it, and only
 * from there on are pointer releases heard. The handle to the play dialog is shared by launching,
 * hit testing and closing.
 */
#include "client/live/cards/received_cards_dialog.hpp"

#include "client/live/cards/card_stack_big.hpp"
#include "client/live/cards/cards_dialog.hpp"
#include "client/live/cards/cards_panel.hpp"
#include "client/live/live_screen.hpp"
#include "client/platform/logging/logging.hpp"
#include "client/ui/cards/card_render.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/input_helpers.hpp"
#include "client/ui/utility/placement.hpp"
#include "shared/viewmodels/live/cards/card_stack_vm.hpp"
#include "shared/viewmodels/live/live_vm.hpp"

namespace quorvel {

using namespace engine;

ReceivedCardsDialog::ReceivedCardsDialog(StackRef stack, CardsPanel& cards, const ReceivedCards& received)
    : Dialog(stack), _cards(cards), _vm(*cards.Screen().VM(), received) {}

void ReceivedCardsDialog::Build() {
    const auto launch = [this](CardStackBig& view) { return LaunchPlayCardDialog(view); };
    std::vector<Node> views;
    // Each group is represented by its first card, which is used to find the viewer's own stack.
    // The view shows that stack, and a group whose stack is no longer found is left out.
    for (const std::vector<CardInstance>& group : CardsDialogVM::GroupCards(_vm.WholeCards)) {
        if (const auto stack = _cards.TryFindWholeCardStack(group.front())) {
            CardStackBig& big = CreateView<CardStackBig>(nullptr);
            big.InitWhole(_cards, stack, launch);
            CardsPanel::StackOf(*stack).BigInCardsReceivedDialogOpt = big;
            views.push_back(Node(big));
        }
    }
    for (const auto& [cardID, pieces] : _vm.Pieces) {
        views.push_back(Node(CreateView<CardStackBig>(nullptr).InitPartial(_cards, cardID, pieces, false, launch)));
    }
    // Counts stacks and kinds of pieces together: one stack and one kind of pieces make two views
    // and a width of 360.
    const float width = views.size() == 1 ? 300.f : views.size() == 2 ? 360.f : 460.f;
    DialogWindow(_vm.WholeCards.empty() ? "You received card pieces" : "You received cards",
                 Paragraph(TopText, _vm.TopText),
                 Caption(DescriptionLabel, _vm.CardDescription).Hidden(_vm.CardDescription.empty()),
                 CardRender::Filled(Wrap().Gap(Theme::kGroupGap).As(CardsContainer), std::move(views)),
                 Actions(PrimaryButton("Done", [this] { Close(); })))
        .Width(width)
        .Named("ReceiveCardDialog")
        .As(DialogHitbox);
}

// `ScreenRect` is in screen pixels while widths are in layout units, and `pixels` converts between
// them. For a screen 1920 pixels and 960 units wide the factor is 2; a strip ending at pixel 1500
// leaves 210 units, too few for a window of 300, so it goes above the strip.
void ReceivedCardsDialog::PlaceBesideCards() {
    const Rect at = _cards.Owner().RectTransform().ScreenRect();
    const Rect screen = _cards.Screen().Owner().RectTransform().ScreenRect();
    const float pixels = screen.Width / std::max(1.f, _cards.Screen().Owner().RectTransform().Width());
    const float room = (screen.XMax() - at.XMax()) / pixels;
    const float width = DialogHitbox->RectTransform().Width();
    Logging::Log("ReceiveCardDialog", "RightSpace={} width={}", room, width);
    if (room < width + Theme::kItemGap) {
        PlaceAt({at.X + at.Width / 2, at.YMax() + Theme::kItemGap * pixels}, {0.5f, 0.f});
    } else {
        PlaceAt({at.XMax() + Theme::kItemGap * pixels, at.Y}, {0.f, 0.f});
    }
    PmqExtenz::OnMouseUp(*this, [this] { MouseUp(); });
}

void ReceivedCardsDialog::MouseUp() {
    if (_closing) {
        return;
    }
    // The play dialog lies outside this window's hitbox, so without its own test a release on it
    // would close both.
    if ((_playCardDialogOpt && Utility::IsMouseOver(_playCardDialogOpt->Owner())) ||
        Utility::IsMouseOver(*DialogHitbox)) {
        return;
    }
    Logging::Log("ReceiveCardDialog", "MouseUp closing dialog");
    Close();
}

// One playable stack is enough to keep the dialog open. Children without a stack do not count, so
// a dialog without any stack closes too.
void ReceivedCardsDialog::CloseIfNothingIsPlayable() {
    for (const Object* child : CardsContainer->Children()) {
        const CardStackBig* big = child->Get<CardStackBig>();
        if (big && big->StackOpt && big->StackOpt->IsPlayable()) {
            return;
        }
    }
    Close();
}

// The flag is set first, so that a pointer release arriving during the closing is ignored by
// `MouseUp`.
void ReceivedCardsDialog::Close() {
    _closing = true;
    ClosePlayCardDialogIfOpen();
    CloseDialog();
}

void ReceivedCardsDialog::ClosePlayCardDialogIfOpen() {
    PlayCardDialog::CloseOpen(_playCardDialogOpt);
}

PlayCardDialog* ReceivedCardsDialog::LaunchPlayCardDialog(CardStackBig& cardStack) {
    return &PlayCardDialog::OpenBeside(_cards, cardStack, _playCardDialogOpt);
}

}  // namespace quorvel
