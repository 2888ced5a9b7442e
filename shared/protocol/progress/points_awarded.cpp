#include "shared/protocol/progress/points_awarded.hpp"

#include <fmt/format.h>

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/collections/sequences.hpp"

namespace quorvel {
namespace {

std::string Describe(const PointsAwardedMetadata& reason) {
    if (const auto* game = std::get_if<PointsAwardedMetadataGame>(&reason)) {
        return fmt::format("GameID={}", game->GameID);
    }
    if (const auto* earned = std::get_if<PointsAwardedMetadataAchievement>(&reason)) {
        return "Achievement=" + ToString(earned->Achievement);
    }
    if (const auto* level = std::get_if<PointsAwardedMetadataSinglePlayerLevel>(&reason)) {
        return fmt::format("Level {}", level->LevelID);
    }
    return "PointsAwardedMetadata";
}

}  // namespace

void PointsAwardedMetadataGame::Fields(BinaryIO& io) {
    io(GameID, Multiplier, NumWinners);
}

void PointsAwardedMetadataTournament::Fields(BinaryIO& io) {
    io(NumWinners, TournamentID);
}

void PointsAwardedMetadataFromPlayer::Fields(BinaryIO& io) {
    io(DiminishedFactor, NumPoints, PlayerID, PlayerName);
}

void PointsAwardedMetadataPenalty::Fields(BinaryIO& io) {
    io(Multiplier);
}

void PointsAwardedMetadataLadder::Fields(BinaryIO& io) {
    io(Rank, SeasonID);
}

void PointsAwardedMetadataAchievement::Fields(BinaryIO& io) {
    io(Achievement);
}

void PointsAwardedMetadataSinglePlayerLevel::Fields(BinaryIO& io) {
    io(LevelID);
}

void PointsAwarded::Fields(BinaryIO& io) {
    io(Date, GameID, ID, Metadata, NumPoints, PlayerID);
}

std::string PointsAwarded::ToString() const {
    return fmt::format("NumPoints={}, metadata={}", NumPoints,
                       fmt::join(SharedUtility::Select(Metadata, Describe), ","));
}

}  // namespace quorvel
