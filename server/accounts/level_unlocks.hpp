#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "shared/protocol/players/player_flags.hpp"
#include "shared/protocol/progress/level_unlockable.hpp"

// Which level opens which setting of a new game. A newcomer starts with the plain game; the cards come first, then
// the settings that change how a game plays, so that a player meets each after having played a few games.

namespace quorvel {
struct Player;
}

namespace quorvel::server {

/// One setting that a level opens, and the account's right that opens it.
struct LevelUnlock {
    int Level = 0;
    PlayerFlags Flag{};
    std::string_view Name;
    std::string_view Description;
    LevelUnlockableImage Image = LevelUnlockableImage::None;
};

/// Every setting that a level opens, by level.
std::span<const LevelUnlock> LevelUnlocks();
/// The settings that every signed-in player may use from the start, which no level opens; their `Level` is 0.
std::span<const LevelUnlock> OpenToEveryone();

/// What reaching `level` opens, as its notice tells it and as it is granted.
std::vector<LevelUnlockable> UnlockedAtLevel(int level);

/// Grants the player every right of a level that they have reached and lack, as for an account that reached its
/// level before the level opened something. Answers whether it granted any.
bool GrantUnlocksDue(Player& player);
/// Whether `GrantUnlocksDue` would grant anything.
bool UnlocksDue(const Player& player);

}  // namespace quorvel::server
