#pragma once

#include "server/accounts/accounts.hpp"
#include "server/games/hosted/hosted_game.hpp"
#include "server/store/store.hpp"
#include "shared/protocol/achievements/achievement_enum.hpp"
#include "shared/protocol/games/end_game_records.hpp"
#include "shared/protocol/players/profile.hpp"

// What the end of a game gives its players: points for each opponent beaten, the coin prize, a line of their ranked
// record, and the achievements that it earned them.

namespace quorvel::server {

class Coins;

/// Gives what a finished game gives, once: the first save of the finished game settles it in the same
/// transaction, and every later save finds it settled. Nothing happens for a game still played.
void SettleGameEnd(Transaction& db, Coins& coins, const HostedGame& game);

/// Earns the human players of a game that has just played a turn the achievements of what they hold at its end
/// (armies in all, a stack, and most of their territories densely held) and of its moves (small territories taken
/// with as few armies, and large attacks held off).
void AwardTurnAchievements(Transaction& db, const HostedGame& game);

/// Marks each account booted since the game was loaded as due for the surrender tutorial, which starts at its next
/// sign-in: the turn it was booted in, whether the game is played in real time, and its boots so far.
void MarkBootedForSurrenderTutorial(Transaction& db, HostedGame& game);

/// Notes that `invited` came to the game through an invitation that `inviter` sent to their address before they had
/// an account, and earns the inviter the achievements of how many they have brought. An account that somebody
/// brought already keeps its inviter.
void NoteBroughtBy(Transaction& db, PlayerIDType invited, PlayerIDType inviter);

/// Earns the player the achievement, once, with the points of its reward (none for a trophy), and tells them of it;
/// false when they had it already. The account is saved by the caller.
bool EarnAchievement(Transaction& db, Account& account, AchievementEnum achievement, std::optional<GameIDType> game);
/// Takes back a trophy that the player was given: its flag, and its notice if they have not seen it yet. False when
/// they did not hold it. A trophy gave no points, so there are none to take back. The account is saved by the caller.
bool TakeBackTrophy(Transaction& db, Account& account, AchievementEnum trophy);

/// What the end-of-game window shows the reader of what the game gave them.
EndGameWindowData EndOfGameFor(Transaction& db, GameIDType game, PlayerIDType reader);

/// The games that the player finished and how often they were booted, as the profile shows them, with their
/// quick-match ratings: boots are counted over all games and, as a share, over the latest hundred.
void AddPlayStatistics(Transaction& db, PlayerIDType player, FullProfileData& profile);

/// Sends the reads of `AddPlayStatistics` and `RankedRecordJson` ahead (`Transaction::Ahead`).
void ReadPlayStatisticsAhead(Transaction& db, PlayerIDType player);

/// The ranked record that a profile shows, as the profile's JSON: a row for each shape of game played.
std::string RankedRecordJson(Transaction& db, PlayerIDType player);

}  // namespace quorvel::server
