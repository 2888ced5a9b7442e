/*
 * Shows two read-only dialogs over the live screen, one for the active cards and one for the cards
 * another player or team holds. Each static `Open` checks that the game is loaded before the
 * dialog is made, since `Build` reads the view-model without further checks. Both read the
 * standing being displayed, not necessarily the latest. The active cards are drawn once, while the
 * players' dialog listens for changes and redraws its card area through `ShowCards`.
 */
#include "client/live/cards/other_cards_dialogs.hpp"

#include "client/live/cards/card_stack_big.hpp"
#include "client/live/cards/cards_panel.hpp"
#include "client/live/live_screen.hpp"
#include "client/ui/cards/card_render.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/colors.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/model/game/game_player.hpp"
#include "shared/model/game/game_zk.hpp"
#include "shared/model/orders/card_plays.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/standing/game_standing.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/live/standing_manager.hpp"

namespace quorvel {

using namespace engine;

void ActiveCardsDialog::Open(StackRef stack, LiveVM& live) {
    if (live.IsLoaded()) {
        ShowSoleDialog<ActiveCardsDialog>(GenericContainerOf(stack), stack, live);
    }
}

// The rows are made from the standing displayed at this moment. Nothing is subscribed to here, so
// an open dialog keeps its rows when the displayed turn changes.
void ActiveCardsDialog::Build() {
    const GameStanding& standing = _live.Standing().DisplayingStanding();
    std::vector<Node> rows;
    for (const ActiveCard& card : standing.ActiveCards) {
        const std::string text = card.Card->FriendlyDescription(_live.Links.GameDetails(), &standing);
        ImageRef image;
        rows.push_back(
            Row(Picture(image, CardRender::GetCardImage(card.Card->CardID())).Size(Theme::kRowPictureSize),
                Paragraph(RichTextUtility::Literal(fmt::format("{} (Expires turn {})", text,
                                                               card.ExpiresAfterTurnForDisplay(*_live.Links.Settings))))
                    .Grow())
                .Gap(Theme::kTightGap)
                .Named("HorizontalGroup"));
        // `image` is bound while the row above is being built, so it can be used only after that.
        image->SetPlaceholder(std::nullopt);
    }
    if (rows.empty()) {
        rows.push_back(Paragraph("No cards are active").Named("NoCardsText"));
    }
    DialogWindow("Active cards", CardRender::Filled(Column().Gap(Theme::kGroupGap).As(Container), std::move(rows)),
                 Actions(PrimaryButton("Close", [this] { CloseDialog(); })))
        .Width(Theme::kDialogWidth)
        .Named("ActiveCardsDialog");
}

// The stack must be showing the live screen that belongs to `live`, and that screen's strip must
// already have its view-model, because `ShowCards` makes the stacks through it. If any of this is
// lacking, nothing opens.
void ViewAnotherPlayersCardsDialog::Open(StackRef stack, LiveVM& live) {
    Object& container = GenericContainerOf(stack);
    Live* screen = container.Get<Live>();
    if (!screen || screen->VM() != &live || !live.IsLoaded() || !screen->CardsStrip || !screen->CardsStrip->VM()) {
        return;
    }
    ShowSoleDialog<ViewAnotherPlayersCardsDialog>(container, stack, *screen->CardsStrip);
}

// Makes one row for each team that has members. A team of one is shown as that player; a larger
// team lists its name and then its members, one to a line.
void ViewAnotherPlayersCardsDialog::Build() {
    LiveVM& root = *_cards.Screen().VM();
    // It follows the turn that is shown.
    root.Standing().NewStanding.Add(Owner().Token(), [this](const GameStanding&) { ShowCards(); });
    root.Standing().CardChange.Add(Owner().Token(), [this] { ShowCards(); });
    const GameZk& game = root.Links.GameDetails();
    std::vector<Node> buttons;
    for (const std::vector<const GamePlayer*>& team : game.GetTeams()) {
        if (team.empty()) {
            continue;
        }
        // This member's ID is what a tap passes to `SwitchPlayer`, so a team's cards are asked for
        // through its first member.
        const GamePlayer& first = *team.front();
        std::string text;
        std::string showing;
        std::string name;
        const GamePlayer* colored = &first;
        if (team.size() == 1) {
            text = RichTextUtility::Literal(first.DisplayName());
            // Without a player of our own the comparison falls back to a default ID. The last test
            // of `Us()` then keeps a player with that same ID from being labelled as us.
            showing = first.ID() == (root.Links.Us() ? root.Links.Us()->ID() : PlayerIDType()) && root.Links.Us()
                          ? "Your cards"
                          : text + "'s cards";
            name = fmt::format("Player_{}", first.ID().GetValue());
        } else {
            const std::string teamName = GamePlayer::TeamName(first.Team);
            text = RichTextUtility::Literal(" - " + teamName + " - ");
            for (const GamePlayer* member : team) {
                text += "\n" + RichTextUtility::Literal(member->DisplayName());
                // The row takes the colour of the member with the highest level, and a member
                // without a `Player` counts as 0. The comparison is strict, so with levels 3, 7
                // and 7 the second member is chosen and the third does not replace it.
                const auto level = [](const GamePlayer* player) { return player->Player ? player->Player->Level : 0; };
                if (level(member) > level(colored)) {
                    colored = member;
                }
            }
            showing = RichTextUtility::Literal(teamName) + "'s cards";
            name = fmt::format("Team_{}", first.Team.GetValue());
        }
        Utility::ColorOrGameColor color;
        if (colored->Color) {
            color = *colored->Color;
        }
        PanelRef square;
        const Node swatch = Swatch(square).Size(Theme::kSwatchSize);
        color.Apply(*square);
        buttons.push_back(Row(swatch, Paragraph(text).Grow())
                              .Gap(Theme::kItemGap)
                              .Padding(Insets{.Left = 0, .Right = 0, .Top = 3, .Bottom = 3})
                              .OnClick([this, showing, id = first.ID()] {
                                  // `ShowingLabel` is bound only when the window is built below.
                                  // That works because the member is read at the tap, while the
                                  // text and the ID are captured by value as the loop's locals are
                                  // gone by then.
                                  ShowingLabel->SetText(showing);
                                  SwitchPlayer(id);
                              })
                              .Named(name));
    }
    DialogWindow("Other players' cards",
                 CardRender::Filled(Column().Gap(Theme::kItemGap).As(PlayersOrTeamsContainer), std::move(buttons)),
                 Subheading(ShowingLabel, "Choose a player to see their cards"),
                 Wrap().Gap(Theme::kGroupGap).As(CardsContainer), Actions(PrimaryButton("Close", [this] { Close(); })))
        .Width(Theme::kMediumDialogWidth)
        .Named("ViewAnotherPlayersCardsDialog");
}

// The choice is remembered so that later changes of turn or cards redraw the same holder.
void ViewAnotherPlayersCardsDialog::SwitchPlayer(PlayerIDType playerID) {
    _currentlyShowingOpt = playerID;
    ShowCards();
}

// Clears the area before anything else, so that each early return leaves no cards of the previous
// holder or turn behind. Until a row is tapped there is no choice and the area stays empty.
void ViewAnotherPlayersCardsDialog::ShowCards() {
    ReplaceChildren(*CardsContainer, {});
    CardsDialogVM* vm = _cards.VM();
    if (!_currentlyShowingOpt || !vm) {
        return;
    }
    LiveVM& root = vm->Root;
    const PlayerCards cards =
        root.Links.GameDetails().CountCards(*_currentlyShowingOpt, root.Standing().DisplayingStanding());
    if (cards.IsEmpty()) {
        ReplaceChildren(*CardsContainer, Paragraph("No cards").Named("NoCardsLabel"));
        return;
    }
    std::vector<Node> views;
    // These stacks are grouped afresh from the counted cards, not looked up among the viewer's own
    // as the dialog of received cards does.
    for (const auto& stack : vm->MakeNewCardSet(cards)) {
        views.push_back(Node(CreateView<CardStackBig>(nullptr).InitWholeForViewOnly(_cards, stack)));
    }
    // Pieces follow the whole cards, one view for each kind, and are given an empty launch
    // callback.
    for (const auto& [cardID, pieces] : cards.Pieces) {
        views.push_back(Node(CreateView<CardStackBig>(nullptr).InitPartial(_cards, cardID, pieces, true, {})));
    }
    CardRender::FillWith(*CardsContainer, views);
}

}  // namespace quorvel
