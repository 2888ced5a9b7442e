/*
 * Picks awards out of PointsEarned by the kind of metadata they carry, giving the first match as a
 * pointer into that vector or the matches as a new one.
 */
#include "shared/protocol/games/end_game_records.hpp"

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/collections/sequences.hpp"

namespace quorvel {

const PointsAwarded* EndGameWindowData::PointAwardFromGameWinOpt() const {
    return SharedUtility::FirstOrNull(PointsEarned, &PointsAwarded::Find<PointsAwardedMetadataFromPlayer>);
}

std::vector<PointsAwarded> EndGameWindowData::AchievementsEarned() const {
    return SharedUtility::Where(PointsEarned, &PointsAwarded::Find<PointsAwardedMetadataAchievement>);
}

}  // namespace quorvel
