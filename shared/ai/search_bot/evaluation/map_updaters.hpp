#pragma once

#include "shared/ai/search_bot/map/bot_map.hpp"

namespace quorvel::Veduridevev {

/// Remembers on last turn's map what the opponents were seen to deploy.
namespace LastVisibleMapUpdater {
void StoreOpponentDeployment(BotMain& state);
}

/// Guesses, for each opponent territory, a likely and a cautious deployment.
namespace OpponentDeploymentGuesser {
void GuessOpponentDeployment(BotMain& state, PlayerIDType opponentID);
bool HasDeploymentReasonDisapeared(const BotTerritory& lvmTerritory, const BotTerritory& vmTerritory);
int GetBoundOpponentDeployment(BotMain& state, PlayerIDType opponentID, const BotTerritory& opponentTerritory);
int GetOpponentNeededDeployment(BotMain& state, const BotTerritory& opponentTerritory);
}  // namespace OpponentDeploymentGuesser

/// Plays the committed moves out on a fresh copy of the visible map.
namespace MapUpdater {
/// Marks the move's target as ours on the working map when the committed attacks on it take it.
void UpdateMap(BotMain& state, const BotOrderAttackTransfer& attackTransferMove);
/// Replaces the working map.
void UpdateMap(BotMain& state);
}  // namespace MapUpdater

namespace ExpansionMapUpdater {
/// Replaces the expansion map: the neutrals that the planned attacks take count as ours.
void UpdateExpansionMap(BotMain& state);
}  // namespace ExpansionMapUpdater

}  // namespace quorvel::Veduridevev
