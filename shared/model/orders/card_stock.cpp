/*
 * Moves card pieces and whole cards in and out of a standing, and works out what a new card is
 * worth. Both kinds of removal walk the hands that HandsOfTeam collects, which are pointers into
 * the standing, so edits land there directly. Adding pieces touches only the named player's own
 * hand. Creating a card stores it nowhere: the caller has to put the returned instance into a
 * hand.
 */
#include "shared/model/orders/card_stock.hpp"

#include <algorithm>

#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/model/cards/card_game.hpp"
#include "shared/model/cards/card_type.hpp"
#include "shared/model/game/game_zk.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/standing/game_standing.hpp"

namespace quorvel::CardStock {
namespace {

// The pointers stay usable only while no entry of standing.Cards is removed. Members without an
// entry there are skipped.
std::vector<PlayerCards*> HandsOfTeam(const GameZk& game, GameStanding& standing, PlayerIDType playerID) {
    std::vector<PlayerCards*> hands;
    for (const PlayerIDType member : Keys(game.Players)) {
        PlayerCards* hand = SharedUtility::GetValueOrNull(standing.Cards, member);
        if (hand && game.AreTeammates(member, playerID)) {
            hands.push_back(hand);
        }
    }
    return hands;
}

/// Before the territories are handed out, each player counts as holding one.
int TerritoriesHeld(const GameZk& game, const GameStanding* standing) {
    if (!standing) {
        return SharedUtility::Count(game.PlayingPlayers());
    }
    // Counts the territories of all players together, not those of one player.
    return SharedUtility::CountWhere(Values(standing->Territories), std::not_fn(&TerritoryStanding::IsNeutral));
}

int ReinforcementArmies(const GameZk& game, const GameStanding* standing) {
    const auto& card = game.LinkedSettings().GetCard<CardGameReinforcement>();
    const auto shareOf = [&](int basis) {
        // With a percentage of 0.5 and a basis of 5, the 2.5 armies become 2, because halves go
        // toward zero.
        return SharedUtility::Round(card.ProgressivePercentage * basis, Halves::TowardZero);
    };
    switch (card.Mode) {
        case ReinforcementCardMode::Fixed: return card.FixedArmies;
        case ReinforcementCardMode::ProgressiveByNumberOfTerritories: return shareOf(TerritoriesHeld(game, standing));
        case ReinforcementCardMode::ProgressiveByTurnNumber: return standing ? shareOf(game.TurnNumber()) : 0;
    }
    throw std::runtime_error("Need handler");
}

}  // namespace

std::optional<CardInstance> RemoveCardFromStanding(const GameZk& game, GameStanding& standing, PlayerIDType playerID,
                                                   CardInstanceIDType cardInstanceID) {
    for (PlayerCards* hand : HandsOfTeam(game, standing, playerID)) {
        if (hand->WholeCards.contains(cardInstanceID)) {
            return SharedUtility::GetAndRemove(hand->WholeCards, cardInstanceID);
        }
    }
    return std::nullopt;
}

void RemovePieces(const GameZk& game, GameStanding& standing, CardIDType cardID, PlayerIDType playerID, int numPieces) {
    Assert::Fatal(numPieces >= 0);
    // A negative count would make std::min below return a negative amount and so raise what is
    // still to be taken. Every hand in the standing is checked, not only the team's.
    for (const PlayerCards& hand : Values(standing.Cards)) {
        Assert::Fatal(SharedUtility::ValueOrZero(hand.Pieces, cardID) >= 0, "Card pieces went negative");
    }

    int stillToTake = numPieces;
    for (PlayerCards* hand : HandsOfTeam(game, standing, playerID)) {
        if (int* held = SharedUtility::GetValueOrNull(hand->Pieces, cardID)) {
            // To take 5 from hands of 3 and 4, the first gives 3 and the second 2, leaving 0 and
            // 2.
            const int taken = std::min(stillToTake, *held);
            *held -= taken;
            stillToTake -= taken;
        }
    }
    // The team's hands are already at zero when this is reached. With mods, the shortfall is
    // simply dropped.
    if (stillToTake > 0 && !game.LinkedSettings().HasMods()) {
        throw std::runtime_error(fmt::format("numPiecesToTake = {} numPiecesToTakeArg={} game={} cardID={} playerID={}",
                                             stillToTake, numPieces, game.ID, cardID, playerID));
    }
}

void RemovePieces(const GameZk& game, GameStanding& standing, CardIDType cardID, PlayerIDType playerID) {
    RemovePieces(game, standing, cardID, playerID, game.LinkedSettings().Cards.at(cardID)->NumPieces);
}

void AddPieces(GameStanding& standing, CardIDType cardID, PlayerIDType playerID, int numPieces) {
    int& held = standing.CardsOf(playerID).Pieces[cardID];
    // The sum stops at the limits of int instead of overflowing.
    held = SaturatingAdd(held, numPieces);
}

CardInstance CreateCardInstance(CardIDType cardID, const GameZk& game, const GameStanding* standing) {
    if (cardID != CardType::Reinforcement.CardID) {
        return NoParameterCardInstance::Create(cardID);
    }
    // A share that rounds to 0, or a turn-based card made before there is a standing, is still
    // worth 1 army.
    return ReinforcementCardInstance::Create(std::max(1, ReinforcementArmies(game, standing)));
}

}  // namespace quorvel::CardStock
