#pragma once

#include <memory>
#include <optional>

#include "server/store/store.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/protocol/levels/level_records.hpp"

namespace quorvel {
class GameTemplate;
}

namespace quorvel::server {

/// What all players together have done on one level.
struct LevelStats {
    int Attempts = 0;
    int Wins = 0;
    int Likes = 0;
    /// The player who won it in the fewest turns, first of those who did.
    std::optional<LevelResults> Record;
};

LevelStats StatsOf(Transaction& db, TemplateIDType level);

/// A level as lists show it to the viewer, who may be signed out.
LevelInfo LevelInfoOf(Transaction& db, const GameTemplate& level, std::optional<PlayerIDType> viewer);

/// A player beside what they did; nothing for an account that is gone.
std::optional<PlayerInfo2> PlayerLine(Transaction& db, PlayerIDType player);

/// A level that players have made and published, which anyone may play.
bool IsPublicLevel(const GameTemplate& gameTemplate);
bool IsCommunityLevel(const GameTemplate& gameTemplate);

/// The level whose results a player may record: a built-in level, or someone else's published one. Throws
/// `ServerException(GameTemplateKeyNotFound)` for no such level, `(CannotSaveLevelResultsOnNonPublicTemplate)` for one
/// that is not public and `(CannotRecordSPEForYourOwnLevel)` for the player's own.
std::shared_ptr<const GameTemplate> RecordableLevel(Transaction& db, PlayerIDType player, TemplateIDType level);

}  // namespace quorvel::server
