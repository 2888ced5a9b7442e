#pragma once

#include <optional>

#include "shared/model/cards/player_cards.hpp"

namespace quorvel {

struct GameStanding;

/// Making and spending cards. A team pools its cards and pieces: they are taken from its members in the game's order
/// of players, whoever acts.
namespace CardStock {

/// Takes a whole card from the player's team. Nothing when none of them holds it.
std::optional<CardInstance> RemoveCardFromStanding(const GameZk& game, GameStanding& standing, PlayerIDType playerID,
                                                   CardInstanceIDType cardInstanceID);

void AddPieces(GameStanding& standing, CardIDType cardID, PlayerIDType playerID, int numPieces);
/// Takes pieces from the player's team. Having too few is an error, except in a game with mods.
void RemovePieces(const GameZk& game, GameStanding& standing, CardIDType cardID, PlayerIDType playerID, int numPieces);
/// Takes one whole card's worth.
void RemovePieces(const GameZk& game, GameStanding& standing, CardIDType cardID, PlayerIDType playerID);

/// A new whole card. What a Reinforcement card is worth can depend on the standing, which is null before the game has
/// one.
CardInstance CreateCardInstance(CardIDType cardID, const GameZk& game, const GameStanding* standing);

}  // namespace CardStock
}  // namespace quorvel
