#include "client/live/cards/received_cards_dialog.hpp"

#include "client/live/cards/card_render.hpp"
#include "client/ui/screen_kit.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/model/cards/card_type.hpp"
#include "shared/model/orders/hand_orders.hpp"

namespace quorvel {

using namespace engine;

void ReceivedCardsDialog::Build() {
    Dictionary<CardIDType, int> pieces;
    std::vector<CardInstance> whole;
    for (const auto& order : _received) {
        for (const auto& [cardID, count] : order->CardIDs) {
            SharedUtility::AddTo(pieces, cardID, count);
        }
        whole.insert(whole.end(), order->InstancesCreated.begin(), order->InstancesCreated.end());
    }
    const Node cards = Wrap().Gap(Theme::kGap);
    for (const CardInstance& card : whole) {
        CardRender::CardFace(card.CardID, 98,
                             card.Armies ? std::optional(fmt::format("+{}", *card.Armies)) : std::nullopt)
            .AddTo(cards.Get());
    }
    const Node lines = Column().Gap(Theme::kGapSmall);
    for (const auto& [cardID, count] : pieces) {
        Row(CardRender::CardFace(cardID, 39),
            Line(fmt::format("{} {} of the {}", count, count == 1 ? "piece" : "pieces", CardType::GetByID(cardID).Name))
                .Share())
            .AddTo(lines.Get());
    }
    DialogWindow(whole.empty() ? "You received card pieces" : "You received cards", cards.Hidden(whole.empty()), lines,
                 Actions(PrimaryButton("Done", [this] { Close(); })))
        .Width(440)
        .Named("ReceiveCardDialog");
}

}  // namespace quorvel
