#pragma once

#include "shared/model/cards/card_game.hpp"

namespace quorvel::test {

/// Every kind of card, each made of one piece and handed out whole at the start, so that a player holds one of
/// each. The bomb card alone takes four pieces, and six are handed out: one whole card and half of another.
CardGames EveryCardInHand();

}  // namespace quorvel::test
