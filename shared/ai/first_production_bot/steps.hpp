#pragma once

#include "shared/ai/first_production_bot/take_playing_turn.hpp"

// The steps of a turn, in the order in which they run. Each spends from what the earlier ones left.
namespace quorvel::Prod1 {

/// Plays every Reinforcement card, and discards others down to the limit.
void PlayCards(const Seat& bot, TakePlayingTurnContainer& turn);
/// Moves the commander away from the enemy, with all its armies.
void CommandersMovement(const Seat& bot, TakePlayingTurnContainer& turn);
/// Takes over teammates' shares of bonuses that pay nobody while they are split.
void ResolveTeamBonuses(const Seat& bot, TakePlayingTurnContainer& turn);

/// Attacks the neutrals that weigh more than this, heaviest first, until one costs too much.
void Expand(const Seat& bot, TakePlayingTurnContainer& turn, int minWeight);
/// Scatters half of the armies along the front, and attacks with the other half.
void DefendAttack(const Seat& bot, TakePlayingTurnContainer& turn);

void DeployRemainingLockedArmies(const Seat& bot, TakePlayingTurnContainer& turn);
/// All on one territory near a front.
void DeployRemainingFreeArmies(const Seat& bot, TakePlayingTurnContainer& turn);
/// Sends the armies of inland territories a step towards the nearest border.
void MoveLandlockedUp(const Seat& bot, TakePlayingTurnContainer& turn);
/// Adds the armies that would stay behind to one of the moves that leave their territory.
void UtilizeSpareArmies(TakePlayingTurnContainer& turn);

}  // namespace quorvel::Prod1
