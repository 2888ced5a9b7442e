/*
 * Shows one stack of whole cards, or the pieces of an unfinished card, as a tappable tile with a
 * name and a status line. Build creates the labels and the container that the Init methods write
 * to, so it has to run before them, and one Init method then decides what the tile holds. Whole
 * stacks pass through SetPlayable, which redraws the faces and the badge over them. Taps end in
 * Clicked, which either opens the play-card dialog or, on a quick second tap, plays the stack
 * directly.
 */
#include "client/live/cards/card_stack_big.hpp"

#include "client/live/cards/cards_dialog.hpp"
#include "client/live/cards/cards_panel.hpp"
#include "client/live/live_screen.hpp"
#include "client/ui/cards/card_render.hpp"
#include "client/ui/dialogs/dialog.hpp"
#include "client/ui/navigation/shell_hooks.hpp"
#include "client/ui/screen_kit.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/model/cards/card_game.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/viewmodels/live/cards/card_stack_vm.hpp"
#include "shared/viewmodels/live/cards/cards_playing_state.hpp"
#include "shared/viewmodels/live/live_vm.hpp"

namespace quorvel {

using namespace engine;

void CardStackBig::Build() {
    Content(Column(Overlay().Named("CardRenderContainer").Size(kWidth, kFaceHeight + 16).As(CardRenderContainer),
                   Paragraph(NameLabel, "").FontSize(Theme::kCaptionType.Size).Centered().MaxLines(3),
                   Caption(StatusLabel, "").Centered())
                .Gap(Theme::kItemGap)
                .Padding(Theme::kItemGap)
                .Width(kWidth + 2 * Theme::kItemGap)
                .Radius(Theme::kControlRadius)
                .Clickable(Btn))
        .Named("CardStackBig");
    // The tap ticks only when it opens the play-card dialog: the second tap of a double tap plays a card in
    // silence. The view answers its taps itself, without the screen's click gate, but for a closing dialog
    // (`Clicked`).
    Btn->IsSilent = true;
    Btn->SkipsClickGate = true;
    Btn->Clicked.Add([this] { Clicked(); });
}

// The stack must hold at least one card, since the first one gives the id of the tile.
CardStackBig& CardStackBig::InitWhole(CardsPanel& parent, std::shared_ptr<CardStackVM> stack,
                                      LaunchPlayCardDialog launch) {
    _parent = &parent;
    // Read before the move on the next line, which leaves the parameter empty.
    CardID = stack->Cards.front().CardID;
    StackOpt = std::move(stack);
    _launchPlayCardDialog = std::move(launch);
    SetLabel(StackOpt->MainLabel);
    SetPlayable(StackOpt->PlayableMessage, StackOpt->IsPlayable());
    return *this;
}

// StackOpt stays unset for pieces, so ShowCards returns at once and a tap skips the double-tap
// test and goes straight to the launcher.
CardStackBig& CardStackBig::InitPartial(CardsPanel& parent, CardIDType cardID, int numPieces, bool viewOnly,
                                        LaunchPlayCardDialog launch) {
    _parent = &parent;
    _launchPlayCardDialog = std::move(launch);
    CardID = cardID;
    NumPieces = numPieces;
    _viewOnly = viewOnly;
    const CardGame& card = *parent.Screen().VM()->Links.Settings->Cards.at(cardID);
    ReplaceChildren(*CardRenderContainer, PartialCard(card, numPieces, kFaceHeight).Pinned({0.5f, 0.5f}));
    SetLabel(CardsDialogVM::PiecesString(numPieces, card));
    StatusLabel->SetText("");
    return *this;
}

CardStackBig& CardStackBig::InitWholeForViewOnly(CardsPanel& parent, std::shared_ptr<CardStackVM> cards) {
    _parent = &parent;
    // Set before SetPlayable runs: it keeps the badge text empty, so the faces stay untinted even
    // though the stack is passed as not playable. It also makes Clicked ignore taps.
    _viewOnly = true;
    CardID = cards->Cards.front().CardID;
    StackOpt = std::move(cards);
    SetLabel(StackOpt->MainLabel);
    SetPlayable("", false);
    return *this;
}

void CardStackBig::SetLabel(const std::string& label) {
    NameLabel->SetText(label);
}

// Rebuilds the whole container, badge included, so PlayedLabel refers to a new, empty label after
// each call.
void CardStackBig::ShowCards(bool greyed) {
    if (!StackOpt) {
        return;
    }
    const int count = static_cast<int>(StackOpt->Cards.size());
    // Fanned out from the top left to the bottom right, the last drawn over the others.
    const float spread = count >= 3 ? 7.f : count == 2 ? 3.5f : 0.f;
    std::vector<Node> faces;
    // NumCardsToShow must not exceed the number of cards, as it bounds the index into them.
    for (int index = 0; index < StackOpt->NumCardsToShow; ++index) {
        // With three or more cards the offsets run -7, 0, 7 for the first three faces; with two
        // they are -3.5 and 3.5; a single card sits in the centre.
        const float offset = count >= 3   ? spread * static_cast<float>(index - 1)
                             : count == 2 ? (index == 0 ? -spread : spread)
                                          : 0.f;
        faces.push_back(
            CardRender::WholeCardFace(StackOpt->Cards[index], kFaceHeight - 8, greyed ? CardRender::kUsedTint : kWhite)
                .Pinned({0.5f, 0.5f}, {offset, -offset}));
    }
    std::vector<Node> children = std::move(faces);
    children.push_back(Badge({PlayedLabel, ""}).Pinned({0.5f, 0.5f}).Named("PlayedLabel"));
    CardRender::FillWith(*CardRenderContainer, children);
}

void CardStackBig::SetPlayable(const std::string& statusLabel, bool playable) {
    StatusLabel->SetText(statusLabel);
    // A dialog opened from this tile is refreshed along with it, so both follow the same change.
    if (_playCardDialogOpt) {
        _playCardDialogOpt->Refresh(false);
    }
    std::string played;
    if (!_viewOnly && StackOpt) {
        const std::size_t count = StackOpt->Cards.size();
        // A badge needs the entire stack in one state: three played cards out of three give
        // "Played", while two played and one discarded give no badge and no grey tint.
        if (StackOpt->Played().size() == count) {
            played = "Played";
        } else if (StackOpt->Discarded().size() == count) {
            played = "Discarded";
        } else if (StackOpt->TeammatePlayed().size() == count) {
            played = "Teammate\nPlayed";
        }
    }
    // Must come before the label is written, because it replaces the label with an empty one.
    ShowCards(!playable && !played.empty());
    if (PlayedLabel) {
        PlayedLabel->SetText(played);
        // Hides the badge around the text as well, so that no empty badge lies over a stack that
        // can still be played.
        PlayedLabel->Owner().Parent()->SetActive(!playable && !played.empty());
    }
}

void CardStackBig::Clicked() {
    if (_viewOnly || !_parent) {
        return;
    }
    // Nothing opens or is played from a list that is closing.
    if (const auto* dialog = Owner().GetInParents<Dialog>(); dialog && dialog->IsClosing()) {
        return;
    }
    CardsDialogVM* cards = _parent->VM();
    if (StackOpt && cards) {
        // A monotonic clock keeps the interval between taps right when the system time is changed.
        const TimeSpan now = TimeZk::Monotonic();
        if (_lastClickDate && cards->CardsArePlayable() && StackOpt->IsPlayable() &&
            (now - *_lastClickDate).TotalSeconds() < kDoubleClickSeconds) {
            // Forgetting the tap makes a third quick tap count as the first of a new pair instead
            // of playing again.
            _lastClickDate.reset();
            cards->PlayingState->PlayCard(StackOpt);
            return;
        }
        // A tap that is too late, or made while the stack can't be played, becomes the new first
        // tap and goes on to open the dialog.
        _lastClickDate = now;
    }
    if (_launchPlayCardDialog) {
        _playCardDialogOpt = _launchPlayCardDialog(*this);
        Shell().ButtonTick.Raise("CardStackBig");
    }
}

}  // namespace quorvel
