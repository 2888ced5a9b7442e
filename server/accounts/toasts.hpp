#pragma once

#include <optional>
#include <vector>

#include "server/store/store.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/protocol/achievements/achievement_enum.hpp"
#include "shared/protocol/progress/toasts.hpp"

// The short notices that tell a player what they were given (points, a new level) until the player has seen them.

namespace quorvel::server {

struct ServerOptions;

void AddToast(Transaction& db, PlayerIDType player, std::optional<GameIDType> game, const ToastData& data);
/// The notices of the levels from `first` to `last`, each with the settings and the public maps of players that it
/// unlocks; none when
/// `first` is past `last`. The maps that ship with the server join them as they are sent.
std::vector<ToastDataLevelUp> LevelsReached(Transaction& db, int first, int last);

/// The unseen toasts, oldest first, with the player's level, points and coins as they stand.
quorvel::Toasts UnseenToasts(const ServerOptions& options, Transaction& db, PlayerIDType player);
/// The same while some wait, else nothing: for the replies that bring a player's notices along as they come, such as
/// a game's latest turn after the game has ended.
std::optional<quorvel::Toasts> WaitingToasts(const ServerOptions& options, Transaction& db, PlayerIDType player);

/// Forgets those of `ids` that are the player's own.
void AcknowledgeToasts(Transaction& db, PlayerIDType player, const std::vector<std::int64_t>& ids);
/// Forgets the player's unseen notices of an achievement that they no longer hold.
void ForgetAchievementToasts(Transaction& db, PlayerIDType player, AchievementEnum achievement);

}  // namespace quorvel::server
