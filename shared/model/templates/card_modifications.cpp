/*
 * Applies a level's card changes to the first standing of a game. For each kind of card it finds
 * the team member who holds the cards, then either adds pieces and turns full sets into whole
 * cards, or takes pieces and breaks whole cards when loose ones run out. The price of a card in
 * pieces comes from the game's own settings.
 */
#include "shared/model/templates/card_modifications.hpp"

#include <algorithm>

#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/model/cards/card_game.hpp"
#include "shared/model/game/game_zk.hpp"
#include "shared/model/orders/card_stock.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/standing/game_standing.hpp"
#include "shared/model/templates/single_player_level_data.hpp"

namespace quorvel {
namespace {

/// Levels are downloaded from strangers, and every whole card takes memory.
constexpr int kMaxCardsGiven = 10'000;

/// One member holds all the cards of a team.
PlayerCards* FindHolder(const GameZk& game, const GamePlayer& player, GameStanding& standing) {
    // Members with empty hands are passed over, and a second one with cards throws. If nobody has
    // any, the player's own entry is returned, which may be null.
    PlayerCards* holder = nullptr;
    for (const auto& [id, other] : game.Players) {
        PlayerCards* cards = SharedUtility::GetValueOrNull(standing.Cards, id);
        if (player.IsTeammate(other.Team) && cards && !cards->IsEmpty()) {
            if (holder) {
                throw InvalidOperationException("Multiple players on a team have cards");
            }
            holder = cards;
        }
    }
    return holder ? holder : SharedUtility::GetValueOrNull(standing.Cards, player.ID());
}

void GivePieces(PlayerCards& holder, const GameZk& game, CardIDType cardID, int piecesPerCard, int amount) {
    const int pieces = SaturatingAdd(SharedUtility::ValueOrZero(holder.Pieces, cardID), amount);
    // With 3 pieces held, 6 added and 4 to a card, 9 pieces make 2 cards and leave 1. A price
    // below one makes no cards, which also avoids dividing by zero.
    const int wholeCards = piecesPerCard >= 1 ? std::max(pieces, 0) / piecesPerCard : 0;
    // Checked before the holder is touched, so a refused gift changes nothing for this kind of
    // card.
    if (wholeCards > kMaxCardsGiven) {
        throw UserConsumeableException("This level gives a player too many cards.");
    }
    holder.Pieces[cardID] = pieces - wholeCards * piecesPerCard;
    for (int i = 0; i < wholeCards; ++i) {
        holder.AddWholeCard(CardStock::CreateCardInstance(cardID, game, nullptr));
    }
}

void TakePieces(PlayerCards& holder, CardIDType cardID, int piecesPerCard, int amount) {
    // `amount` is what is still owed; each call lowers it, down to zero at the least.
    const auto takeLoosePieces = [&] {
        if (int* pieces = SharedUtility::GetValueOrNull(holder.Pieces, cardID); pieces && *pieces > 0) {
            const int taken = std::min(*pieces, amount);
            *pieces -= taken;
            amount -= taken;
        }
    };
    takeLoosePieces();
    // The predicate also does the paying, so it must run once per card. Owing 3 with 1 loose piece
    // and cards of 4: the loose piece leaves 2 owed, one card is broken, 2 of its pieces pay and 2
    // stay loose. Further cards are kept, since nothing is owed any more.
    SharedUtility::RemoveWhere(holder.WholeCards, [&](const auto& entry) {
        const bool isBrokenUp = amount > 0 && entry.second.CardID == cardID;
        if (isBrokenUp) {
            // A broken card yields at least one piece, even when its price is below one.
            holder.Pieces[cardID] += std::max(piecesPerCard, 1);
            takeLoosePieces();
        }
        return isBrokenUp;
    });
}

}  // namespace

void ApplyCardModification(const SinglePlayerLevelCardModification& modification, const GameZk& game,
                           PlayerIDType playerID, GameStanding& standing) {
    const GamePlayer& player = game.Players.at(playerID);
    Assert::Fatal(game.NumberOfLogicalTurns() == 0, "Game already advanced");
    for (const auto& [cardID, pieces] : modification.InitialPieces) {
        const auto* card = SharedUtility::GetValueOrNull(game.LinkedSettings().Cards, cardID);
        if (pieces == 0 || !card) {
            continue;
        }
        // Looked up anew for each kind, since an earlier one may have given the team its first
        // cards or taken its last.
        PlayerCards* holder = FindHolder(game, player, standing);
        if (pieces > 0) {
            // A gift needs an entry to go into, so one is obtained from the standing; taking from
            // a missing entry is simply skipped.
            GivePieces(holder ? *holder : standing.CardsOf(playerID), game, cardID, (*card)->NumPieces, pieces);
        } else if (holder) {
            // Saturating, because the lowest int has no positive counterpart.
            TakePieces(*holder, cardID, (*card)->NumPieces, SaturatingSubtract(0, pieces));
        }
    }
}

}  // namespace quorvel
