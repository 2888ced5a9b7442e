#include "client/live/cards/cards_dialog.hpp"

#include "client/live/cards/card_render.hpp"
#include "client/ui/screen_kit.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/model/cards/card_type.hpp"
#include "shared/model/cards/player_cards.hpp"
#include "shared/model/game/game_player.hpp"
#include "shared/model/standing/game_standing.hpp"
#include "shared/viewmodels/live/game_links.hpp"
#include "shared/viewmodels/live/live_vm.hpp"

namespace quorvel {

using namespace engine;

namespace {

constexpr float kFaceHeight = 98;

const PlayerCards* HandOf(const LiveVM& vm) {
    const GamePlayer* us = vm.Links.Us();
    const GameStanding* standing = vm.Links.LatestStandingOpt();
    if (!us || !standing) {
        return nullptr;
    }
    return SharedUtility::GetValueOrNull(standing->Cards, us->ID());
}

Node WholeCard(const CardInstance& card) {
    const CardType& type = CardType::GetByID(card.CardID);
    std::optional<std::string> text;
    if (card.Armies) {
        text = fmt::format("+{}", *card.Armies);
    }
    return Column(CardRender::CardFace(card.CardID, kFaceHeight, text), Caption(std::string(type.Name)).Centered())
        .Gap(Theme::kGapSmall)
        .Width(96);
}

}  // namespace

int WholeCardsHeld(const LiveVM& vm) {
    const PlayerCards* hand = HandOf(vm);
    return hand ? static_cast<int>(hand->WholeCards.size()) : 0;
}

void CardsDialog::Build() {
    const PlayerCards* hand = HandOf(_vm);
    const GameSettings& settings = *_vm.Links.Settings;
    const Node whole = Wrap().Gap(Theme::kGap);
    if (hand) {
        for (const CardInstance& card : Values(hand->WholeCards)) {
            WholeCard(card).AddTo(whole.Get());
        }
    }
    const Node progress = Column().Gap(Theme::kGapSmall);
    for (const auto& [cardID, card] : settings.Cards) {
        const int pieces = hand ? SharedUtility::ValueOrZero(hand->Pieces, cardID) : 0;
        Row(CardRender::CardFace(cardID, 39), Line(std::string(CardType::GetByID(cardID).Name)).Share(),
            Caption(fmt::format("{} of {} pieces", pieces, card->NumPieces)))
            .AddTo(progress.Get());
    }
    const bool holdsAny = hand && !hand->WholeCards.empty();
    DialogWindow("Cards",
                 holdsAny ? Node(whole)
                          : EmptyState("style", "No whole cards yet",
                                       "Cards are earned piece by piece, by capturing at least one territory a turn."),
                 Section("Pieces", progress), Actions(CancelButton("Close")))
        .Width(520)
        .Named("CardsDialog");
}

}  // namespace quorvel
