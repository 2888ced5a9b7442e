/*
 * Makes the order that gives a player the card pieces of one turn and any whole cards they
 * complete. DetermineCardsToGet picks the pieces, and CreateCardAward adds them to those already
 * counted for the player to see which cards are now full. The order carries both the new pieces
 * and the completed cards.
 */
#include "shared/authority/turn/card_awards.hpp"

#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/model/cards/card_game.hpp"
#include "shared/model/orders/card_stock.hpp"
#include "shared/model/orders/hand_orders.hpp"
#include "shared/model/settings/game_settings.hpp"

namespace quorvel {
namespace {

using namespace SharedUtility;

/// Each card's guaranteed pieces, and the rest drawn by weight.
Dictionary<CardIDType, int> DetermineCardsToGet(const GameSettings& settings) {
    auto cards = Select(Values(settings.Cards), [](const ClonePtr<CardGame>& card) { return &*card; });
    RandomUtility::RandomizeOrder(cards);

    Dictionary<CardIDType, int> pieces;
    int toDraw = settings.NumberOfCardsToReceiveEachTurn;
    for (const CardGame* card : cards) {
        if (card->MinimumPiecesPerTurn > 0) {
            Assert::Fatal(card->MinimumPiecesPerTurn <= toDraw, "More card pieces are guaranteed than a turn gives");
            pieces[card->ID] = card->MinimumPiecesPerTurn;
            // Guaranteed pieces use up the turn's total: with 5 a turn and cards that guarantee 1
            // and 2, 2 are left to draw by weight.
            toDraw -= card->MinimumPiecesPerTurn;
        }
    }
    for (; toDraw > 0; --toDraw) {
        // The same card can be drawn again, also on top of its guaranteed pieces.
        ++pieces[RandomUtility::WeightedRandom(cards, &CardGame::Weight)->ID];
    }
    return pieces;
}

}  // namespace

OrderPtr CreateCardAward(PlayerIDType playerID, const GameZk& game, const GameStanding& standing) {
    const GameSettings& settings = game.LinkedSettings();
    Dictionary<CardIDType, int> drawn = DetermineCardsToGet(settings);

    Dictionary<CardIDType, int> teamPieces = game.CountCards(playerID, standing).Pieces;
    for (const auto& [cardID, count] : drawn) {
        AddTo(teamPieces, cardID, count);
    }
    std::vector<CardInstance> completed;
    for (const auto& [cardID, count] : teamPieces) {
        const int piecesPerCard = settings.Cards.at(cardID)->NumPieces;
        // One pass for each whole card: 4 pieces held and 3 drawn make 7, which at 3 a card
        // completes 2 and leaves 1. The test for a positive size keeps a card of 0 pieces from
        // looping forever.
        for (int left = count; piecesPerCard > 0 && left >= piecesPerCard; left -= piecesPerCard) {
            completed.push_back(CardStock::CreateCardInstance(cardID, game, &standing));
        }
    }
    return std::make_shared<GameOrderReceiveCard>(playerID, std::move(drawn), std::move(completed));
}

}  // namespace quorvel
