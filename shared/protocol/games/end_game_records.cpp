#include "shared/protocol/games/end_game_records.hpp"

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/collections/sequences.hpp"

namespace quorvel {

void EndGameWindowData::Fields(BinaryIO& io) {
    io(CanSpinWheel, CoinsEarned, LeaderboardOpt, MyMapRating, NumQuickmatchVotes, NumSpentQuickmatchVotes,
       PointsEarned, QuickmatchRatingChangesOpt, QuickmatchWins, QuickmatchWinsToNextTemplate);
}

const PointsAwarded* EndGameWindowData::PointAwardFromGameWinOpt() const {
    return SharedUtility::FirstOrNull(PointsEarned, &PointsAwarded::Find<PointsAwardedMetadataFromPlayer>);
}

std::vector<PointsAwarded> EndGameWindowData::AchievementsEarned() const {
    return SharedUtility::Where(PointsEarned, &PointsAwarded::Find<PointsAwardedMetadataAchievement>);
}

void EndGameWindowDataSPE::Fields(BinaryIO& io) {
    io(IsLevel, LevelResultsOpt, MyMapRating);
}

}  // namespace quorvel
