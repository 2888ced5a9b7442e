/*
 * Applies to a standing the orders that bring cards into a hand, take them out of it or end an
 * active card, and builds the receive order for mods. A receive order counts the pieces of its
 * whole cards among its pieces, so applying it adds pieces first and then trades them for whole
 * cards. Discards and fogged plays share one removal through `CardStock`, while a wear-off touches
 * just the standing's list of active cards.
 */
#include "shared/model/orders/hand_orders.hpp"

#include <algorithm>

#include "shared/foundation/collections/equality.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/model/cards/card_game.hpp"
#include "shared/model/mods/script_error.hpp"
#include "shared/model/orders/card_plays.hpp"
#include "shared/model/orders/card_stock.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/standing/game_standing.hpp"

namespace quorvel {
namespace {

// Looks before it reads, so that a mod naming a card outside the game gets a script error instead
// of a failed lookup.
int PiecesPerCardForMod(const GameSettings& settings, CardIDType cardID) {
    if (!settings.Cards.contains(cardID)) {
        throw ScriptError(fmt::format("GameOrderReceiveCard was passed card {} which is not in the game", cardID));
    }
    return settings.Cards.at(cardID)->NumPieces;
}

}  // namespace

std::shared_ptr<GameOrderReceiveCard> GameOrderReceiveCard::CreateForMod(const GameSettings& settings,
                                                                         PlayerIDType playerID,
                                                                         std::vector<CardInstance> instancesCreated,
                                                                         Dictionary<CardIDType, int> pieces) {
    // Spare pieces are checked before the whole cards are folded in. With 4 pieces to a card, 3
    // spare ones pass here, while the total with one whole card, 7, would be refused.
    for (const auto& [cardID, count] : pieces) {
        const int piecesPerCard = PiecesPerCardForMod(settings, cardID);
        if (count < 0) {
            throw ScriptError("Pieces cannot be negative");
        }
        if (count >= piecesPerCard) {
            throw ScriptError(fmt::format(
                "GameOrderReceiveCard was passed {} pieces of card {}, but it's only divided into {} pieces", count,
                cardID, piecesPerCard));
        }
    }
    // Two whole cards of 4 pieces on top of 3 spare ones make 3 + 4 + 4 = 11, which
    // `ApplySpecific` later turns back into two cards and 3 pieces.
    for (const CardInstance& card : instancesCreated) {
        int& count = pieces[card.CardID];
        count = SaturatingAdd(count, PiecesPerCardForMod(settings, card.CardID));
    }
    return std::make_shared<GameOrderReceiveCard>(playerID, std::move(pieces), std::move(instancesCreated));
}

void GameOrderReceiveCard::ApplySpecific(const GameZk& game, GameStanding& standing, int) const {
    PlayerCards& hand = standing.CardsOf(PlayerID);
    // The pieces must go in first, since each whole card below is paid for out of them.
    for (const auto& [cardID, count] : CardIDs) {
        CardStock::AddPieces(standing, cardID, PlayerID, count);
    }
    for (const CardInstance& card : InstancesCreated) {
        CardStock::RemovePieces(game, standing, card.CardID, PlayerID);
        hand.AddWholeCard(card);
    }
}

void GameOrderDiscard::ApplySpecific(const GameZk& game, GameStanding& standing, int) const {
    CardStock::RemoveCardFromStanding(game, standing, PlayerID, CardInstanceID);
}

void GameOrderPlayCardFogged::ApplySpecific(const GameZk& game, GameStanding& standing, int) const {
    CardStock::RemoveCardFromStanding(game, standing, PlayerID, CardInstanceID);
}

ActiveCardWoreOff::ActiveCardWoreOff(std::shared_ptr<const GameOrderPlayCard> card)
    : ListedOrder(kKind), Card(std::move(card)) {
    // The next line reads the player through the pointer.
    Assert::Fatal(Card, "Card is null");
    PlayerID = Card->PlayerID;
}

void ActiveCardWoreOff::ApplySpecific(const GameZk&, GameStanding& standing, int) const {
    // Matches by instance ID, not by pointer, so a separate copy of the same play still finds its
    // entry. With no match the standing is left as it was.
    const auto active = std::ranges::find(standing.ActiveCards, Card->CardInstanceID,
                                          [](const ActiveCard& each) { return each.Card->CardInstanceID; });
    if (active == standing.ActiveCards.end()) {
        throw std::runtime_error("Wear-off card not found");
    }
    standing.ActiveCards.erase(active);
}

}  // namespace quorvel
