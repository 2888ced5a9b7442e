#pragma once

#include "shared/ai/search_bot/move/moves.hpp"

/// Transfers of idle armies between the bot's own territories.
namespace quorvel::Veduridevev::TransferMovesChooser {

/// Idle stacks of the border onto the most valuable neighbouring front territory.
MovesPtr CalculateJoinStackMoves(BotMain& state);
/// Idle armies of the interior one step towards the nearest front.
MovesPtr CalculateTransferMoves2(BotMain& state);
TerritoryRefs GetOwnedNeighborsAfterExpansion(BotMain& state, const BotTerritory& ourTerritory);
BotTerritory* GetCloserTerritory(BotTerritory* territory1, BotTerritory* territory2);
int GetAdjustedDistance(const BotTerritory& territory);

}  // namespace quorvel::Veduridevev::TransferMovesChooser
