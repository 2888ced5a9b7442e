#include "tests/support/model/card_builders.hpp"

#include "shared/model/cards/card_game.hpp"

namespace quorvel::test {

CardGames EveryCardInHand() {
    CardGames cards;
    const auto add = [&cards](auto card) {
        // The id is read first: the right-hand side of an assignment is evaluated before its left.
        const CardIDType id = card.ID;
        cards[id] = ClonePtr<CardGame>(std::move(card));
    };
    add(CardGameReinforcement(1, 0, 1, 1, ReinforcementCardMode::Fixed, 0, 5));
    add(CardGameSpy(1, 0, 1, 1, 1, true));
    add(CardGameAbandon(1, 0, 1, 1, 3));
    add(CardGameOrderPriority(1, 0, 1, 1));
    add(CardGameOrderDelay(1, 0, 1, 1));
    add(CardGameAirlift(1, 0, 1, 1));
    add(CardGameGift(1, 0, 1, 1));
    add(CardGameDiplomacy(1, 0, 1, 1, 1));
    add(CardGameSanctions(1, 0, 1, 1, 1, 0.5));
    add(CardGameReconnaissance(1, 0, 1, 1, 1));
    add(CardGameSurveillance(1, 0, 1, 1, 1));
    add(CardGameBlockade(1, 0, 1, 1, 3));
    add(CardGameBomb(4, 0, 1, 6));
    return cards;
}

}  // namespace quorvel::test
