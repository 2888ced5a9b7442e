#pragma once

#include "shared/foundation/core/clone_ptr.hpp"
#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/ids.hpp"

namespace quorvel {

/// The settings of one kind of card in one game, declared without the kinds: a record that only carries a game's
/// cards needs no more, and its includers are not rebuilt when a kind of card changes. `card_game.hpp` has the kinds.
class CardGame;

/// The kinds of card in play; one without an entry is not.
using CardGames = Dictionary<CardIDType, ClonePtr<CardGame>>;

}  // namespace quorvel
